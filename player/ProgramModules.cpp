/*
 * Runs the program's start-up and shut-down lists as two plain functions that keep no state of
 * their own. The first brings up the base layers, then registers libraries, decoders, sources and
 * capture filters, and installs the hooks last. The second finishes pending output, removes the
 * hooks and then takes the base layers down in the reverse of their start order. The Register
 * calls have no counterpart in the second list, so a module that needs cleaning up must get its
 * own line there.
 */
#include "outside/vfw/VfwManager.h"
#include "player/ProgramModules.h"
#include "sources/disc/DiscReaders.h"
#include "platform/dshow/bda/TuningObjects.h"
#include "platform/dshow/mpeg2demux/Mpeg2Demultiplexer.h"
#include "platform/dshow/capture/CaptureGraphBuilder.h"
#include "outside/realengine/RealEngine.h"
#include "outside/mplayer/MPlayerModule.h"
#include "platform/dshow/capture/InfTee.h"
#include "platform/dshow/capture/NetworkProvider.h"
#include "platform/dshow/dvd/DvdNavigator.h"
#include "platform/dshow/renderers/FramePictureWriter.h"
#include "player/ui/skin/BuiltInSkin.h"
#include "audio/decoder/AudioDecoderRegistration.h"
#include "audio/renderer/CrossfadingRenderer.h"
#include "codecs/video/VideoDecoderRegistration.h"
#include "demux/formats/DemuxFormats.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/utils/ZuvUtils.h"
#include "outside/acm/AcmApi.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "outside/videolibs/VideoLibraryModules.h"
#include "outside/wmdmo/WmaDecoderDmo.h"
#include "outside/wmdmo/WmvDecoderDmo.h"
#include "outside/lame/LameEncApi.h"
#include "outside/pproc/PProcModules.h"
#include "pipeline/diagnostics/FileInfo.h"
#include "outside/quicktime/QuickTimeModules.h"
#include "outside/real/RealModules.h"
#include "sources/ac3dts/Ac3DtsSource.h"
#include "sources/asf/AsfReaderFilter.h"
#include "sources/avi/AviMediaSource.h"
#include "sources/bass/MP3Decoder.h"
#include "sources/bass/MP3Filter.h"
#include "sources/flc/FlcSource.h"
#include "sources/shoutcast/ShoutcastSource.h"
#include "sources/switchers/StreamSwitcher.h"
#include "outside/subutils/SubUtilsModule.h"
#include "subtitles/filters/CaptionRenderFilter.h"
#include "capture/TPWriteFilter.h"
#include "pipeline/acmvcm/CodecFakeFilter.h"
#include "pipeline/filterinfo/GraphBuilderDialogs.h"
#include "pipeline/mapper/RegistrationHooks.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "platform/gfx/Direct2D.h"
#include "platform/gfx/PrivateFonts.h"
#include "platform/shell/KnownFolders.h"
#include "platform/win32/messages/WindowMessages.h"
#include "sources/async/AsyncReaderRegistration.h"
#include "sources/url/UrlFileReader.h"
#include "sources/archive/ContainerReaders.h"
#include "foundation/zip/UnrarApi.h"
#include "sources/renderers/SpecialRenderers.h"
#include "platform/dshow/mf/DeviceManager.h"
#include "platform/gfx/D3DX9.h"
#include "platform/gfx/Direct3D8.h"
#include "platform/gfx/DirectDraw.h"

// The list has no branch and looks at no result, so a step that fails without throwing does not
// stop the ones after it.
void InitialiseProgramModules() {
  // The processor-capability flags are set before any of these (foundation/graphics).
  InitializeZuvRegistry();
  InitializeZuvUtils();
  InitialiseWindowMessages();
  RegisterShellModule();
  RegisterPrivateFontModule();
  RegisterDirect2DModule();
  RegisterShaderCompilerModule();
  RegisterMediaFoundationModules();
  RegisterDirect3D8Module();
  RegisterDirectDrawModule();
  // Comes up after the registry, the utilities and the window messages, and goes down before them.
  // Moving it here means moving its counterpart in FinaliseProgramModules too.
  InitializeOptionVariables();
  // Stands ahead of the filter families, from the demuxers down to the capture filters, which are
  // registered on the lines below.
  RegisterDirectShowPlatform();
  RegisterDemuxFormats();
  RegisterPProcModules();
  RegisterSubUtilsModule();
  RegisterAudioLibraryModules();
  RegisterVideoLibraryModules();
  RegisterRealVideoModules();
  RegisterRealAudioModules();
  RegisterQuickTimeModules();
  RegisterRealEngineModule();
  RegisterMPlayerModule();
  RegisterWmaDecoderDmo();
  RegisterWmvDecoderDmo();
  RegisterAcmModule();
  RegisterVfwModule();
  RegisterLameEncModule();
  RegisterVideoDecoder();
  RegisterAudioDecoder();
  RegisterCrossfadingRenderer();
  RegisterSpecialRenderers();
  RegisterSubtitleFilters();
  RegisterAsyncReaders();
  RegisterUrlReader();
  RegisterAc3DtsSources();
  RegisterFlcSource();
  RegisterBassSources();
  RegisterShoutcastSource();
  RegisterAviSource();
  RegisterAsfReader();
  RegisterStreamSwitchers();
  RegisterContainerReaders();
  RegisterDiscReaders();
  RegisterDvdNavigator();
  RegisterBdaTuningClasses();
  RegisterMpeg2Demultiplexer();
  RegisterInfTee();
  RegisterCaptureGraphBuilder();
  RegisterNetworkProviders();
  RegisterUnrarModule();
  RegisterBuiltInSkin();
  RegisterCaptureFilters();
  RegisterAcmVcmFilters();
  InstallGraphBuilderDialogs();
  // Last in and, of the paired steps, first out: the hooks are present only while the whole list
  // above is up.
  InstallFilterHooks();
}

void FinaliseProgramModules() {
  // The frame log's last pictures are in their files before the program ends.
  FlushFramePictures();
  // CreateMainForm can have a media report read ahead, so these reads are brought to an end while
  // the layers below still exist.
  FinishMediaInfoReads();
  UninstallFilterHooks();
  ReleaseBassLibrary();
  // The option variables go before the settings store, the window messages and the utilities,
  // mirroring the start.
  FinalizeOptionVariables();
  FinalizeMessageTexts();  // frees the command vocabulary too
  FinalizeSettingsStore();
  FinaliseWindowMessages();
  FinalizeZuvUtils();
  // Because the file is written at this step, a setting changed later would not reach it.
  FinalizeZuvRegistry();  // writes the portable ZuvCfg.ini
  // Has no counterpart in the start list; it stays last, after the ini file has been written.
  FinalizeDataFolder();
}
