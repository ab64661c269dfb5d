// The Rerudoza program: module initialisation, the program's entry, module finalisation.
#include "audio/decoder/AudioDecoderRegistration.h"
#include "audio/renderer/CrossfadingRenderer.h"
#include "codecs/video/VideoDecoderRegistration.h"
#include "demux/formats/DemuxFormats.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/startup/Application.h"
#include "foundation/startup/ProgramMain.h"
#include "foundation/utils/ZuvUtils.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "outside/pproc/PProcModules.h"
#include "capture/TPWriteFilter.h"
#include "pipeline/acmvcm/CodecFakeFilter.h"
#include "pipeline/filterinfo/GraphBuilderDialogs.h"
#include "pipeline/mapper/RegistrationHooks.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "platform/shell/KnownFolders.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/PlayerWindows.h"
#include "sources/async/AsyncReaderRegistration.h"
#include "sources/renderers/SpecialRenderers.h"

int main(int argc, char** argv) {
  CatchQuitSignalsEarly();
  // The processor-capability flags are set before any of these (foundation/graphics).
  InitializeZuvRegistry();
  InitializeZuvUtils();
  InitialiseWindowMessages();
  RegisterShellModule();
  InitializeOptionVariables();
  RegisterDirectShowPlatform();
  RegisterDemuxFormats();
  RegisterPProcModules();
  RegisterAudioLibraryModules();
  RegisterVideoDecoder();
  RegisterAudioDecoder();
  RegisterCrossfadingRenderer();
  RegisterSpecialRenderers();
  RegisterAsyncReaders();
  RegisterCaptureFilters();
  RegisterAcmVcmFilters();
  InstallGraphBuilderDialogs();
  InstallFilterHooks();

  int code = 0;
  {
    TPlayerWindows windows;
    code = ProgramMain(argc, argv, windows);
  }

  UninstallFilterHooks();
  FinalizeOptionVariables();
  FinalizeMessageTexts();  // frees the command vocabulary too
  FinalizeSettingsStore();
  FinaliseWindowMessages();
  FinalizeZuvUtils();
  FinalizeZuvRegistry();  // writes the portable ZuvCfg.ini
  FinalizeDataFolder();
  return code;
}
