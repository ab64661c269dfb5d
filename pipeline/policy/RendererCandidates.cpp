// Where audio, video and text end: the own and the system DirectSound renderer, the null
// outputs, the video renderer family, closed captions and the subtitle renderers; and the
// registered filters pushed below every other choice.
#include <QFileInfo>
#include "foundation/options/OptionVariables.h"
#include "foundation/utils/ZuvUtils.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/policy/PolicyCall.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/dshow/MediaGuids.h"

namespace policy {

namespace {

// Appends to the list without clearing it, so the caller starts with an empty list and clears it
// afterwards.
void audioSet(TCall& c) {
  c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_IEEE_FLOAT);
  c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3_SPDIF);
  c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_RAW_SPORT);
  c.Pair(MEDIATYPE_Audio, FourCCGuid(0x241));
  c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_DRM_Audio);
}

const GUID kSubtitleSubtypes[] = {"{87C0B230-03A8-4FDF-8010-B27A5848200D}"_guid, "{3020560F-255A-4DDC-806E-6C5CC6DCD70A}"_guid,
                                  "{326444F7-686F-47FF-A4B2-C8C96307B4C2}"_guid, "{B753B29A-0A96-45BE-985F-68351D9CAB90}"_guid,
                                  "{F7239E31-9599-4E43-8DD5-FBAF75CF37F1}"_guid, "{04EBA53E-9330-436C-9133-553EC87031DC}"_guid};

bool fileExists(const QString& name) { return QFileInfo(name).isFile(); }

}  // namespace

void AddRendererCandidates(TCall& c) {
  // A. The own DirectSound renderer.
  c.builder->FWMAAudioMulti = WMAMultiAudio;
  // With AudioUseFileExist on, the own renderer is offered only for a file found on disk; an
  // address fails the isFile test and goes without it.
  if (AudioUseSelfRender && (fileExists(c.FileName) || !AudioUseFileExist)) {
    audioSet(c);
    c.BuiltIn(CLSID_CrossfadingDirectSoundRenderer, FilterNamePrefix + QStringLiteral(" DirectSound Renderer"), c.ARMerit);
    c.list.Clear();
  }
  // B. The audio output device.
  int dev = c.IsDVD ? DVDAudioDevice : 0;
  // A DVD has its own device setting, and 0 there means that the general one applies.
  if (dev == 0) dev = AudioOutDevice_1;
  if (dev == 0) {
    c.builder->FUseWaveOutSPDIF = UseWaveOutSPDIF;
    c.builder->FUseDecoderRender = UseDecoderRender;
  } else if (TSystemFilterList* devices = c.window.FAudioRenList) {
    // The two null outputs are numbered right after the real devices: with 5 devices, 6 is the
    // uncompressed one and 7 the other. Values 1 to 5 add nothing at this point.
    const int n = devices->Count();
    if (dev == n + 1 || dev == n + 2) {
      c.Pair(MEDIATYPE_Audio, GUID_NULL);
      if (dev == n + 1)
        c.BuiltIn(CLSID_NullUAudioRenderer, FilterNamePrefix + QStringLiteral(" Null Audio Renderer(Uncomp)"), F(110));
      else
        c.BuiltIn(CLSID_NullAudioRenderer, FilterNamePrefix + QStringLiteral(" Null Audio Renderer"), F(110));
      c.list.Clear();
    }
  }
  // C. The system DirectSound renderer.
  if (UseSmartConnect) {
    // One step below the own renderer's merit, so the system renderer serves as the fallback when
    // both are present.
    auto* f = new TRegGraphFilter(CLSID_DSoundRender, c.ARMerit - 1);
    audioSet(c);
    f->AddGuid(&c.list);
    c.builder->AddFilter(f);
    c.list.Clear();
  }
  // D. The video renderer.
  c.vdev = c.IsDVD ? DVDVideoDevice : 0;
  if (c.vdev == 0) c.vdev = VideoRenderDevice;
  if (c.vdev == 0x12 || c.vdev == 0x13) {
    c.Pair(MEDIATYPE_Video, GUID_NULL);
    if (c.vdev == 0x12)
      c.BuiltIn(CLSID_NullUVideoRenderer, FilterNamePrefix + QStringLiteral(" Null Video Renderer(Uncomp)"), F(110));
    else
      c.BuiltIn(CLSID_NullVideoRenderer, FilterNamePrefix + QStringLiteral(" Null Video Renderer"), F(110));
    c.list.Clear();
  } else if (RemoveCaptionFilter) {
    // At F(8) this renderer ranks behind the second one at F(10). Device 1 takes the overlay
    // mixer, 5 the VMR-9, and any other value the VMR-7.
    c.Renderer(CLSID_VideoRenderer, F(8));
    const GUID& second = c.vdev == 1   ? CLSID_OverlayMixer
                         : c.vdev == 5 ? CLSID_VideoMixingRenderer9
                                       : CLSID_VideoMixingRenderer;
    c.Renderer(second, F(10));
  }
}

void AddCaptionCandidates(TCall& c) {
  // E. Closed captions.
  if (c.window.FWDMGraphBuilder || CaptionCCToSub <= 0) return;
  // Reached only outside a WDM graph and with a positive option. Value 1 shows captions through
  // the own renderer; a higher value uses a system decoder.
  c.builder->FUse_CC = true;
  if (CaptionCCToSub == 1) {
    c.Pair(MEDIATYPE_AUXLine21Data, MEDIASUBTYPE_Line21_GOPPacket);
    c.Pair(MEDIATYPE_AUXLine21Data, MEDIASUBTYPE_Line21_BytePair);
    c.Pair(MEDIATYPE_AUXLine21Data, MEDIASUBTYPE_Line21_VBIRawData);
    c.BuiltIn(CLSID_CCRendererFilter, FilterNamePrefix + QStringLiteral(" Closed Caption Renderer"), F(210));
    c.list.Clear();
  } else {
    // Devices up to 2, including 0, take Line21Decoder2, the rest Line21Decoder. The type list is
    // empty here.
    c.Registered(c.vdev <= 2 ? CLSID_Line21Decoder2 : CLSID_Line21Decoder, F(1));
  }
}

void AddDemotedAndSubtitleCandidates(TCall& c) {
  // F. Filters kept below every other choice.
  if (RemoveCaptionFilter) {
    // DoNotUse is one registry step below Low, so even the low-merit fallbacks come before these
    // filters.
    c.Registered("{93A22E7A-5091-45EF-BA61-6DA26156A5D0}"_guid, DoNotUse);
    c.Registered("{9D2935C7-3D8B-4EF6-B0D1-C14064698794}"_guid, DoNotUse);
  }
  c.Registered("{CB51EFC1-40D6-11D3-B265-00A0C9A3A56F}"_guid, DoNotUse);
  c.Registered("{CB51EFC2-40D6-11D3-B265-00A0C9A3A56F}"_guid, DoNotUse);
  c.Registered("{71BFDE63-92D7-11D3-B681-525405DE3592}"_guid, DoNotUse);
  // G. Subtitle streams.
  c.Pair(MEDIATYPE_Text, GUID_NULL);
  // Only the listed subtitle subtypes are claimed, so an unknown one is left to the null renderer
  // below.
  for (const GUID& s : kSubtitleSubtypes) c.Pair(MEDIATYPE_Subtitle, s);
  c.BuiltIn(CLSID_CaptionRenderFilter, FilterNamePrefix + QStringLiteral(" Caption Renderer"), F(0));
  c.list.Clear();
  c.Pair(MEDIATYPE_Text, GUID_NULL);
  c.Pair(MEDIATYPE_ScriptCommand, GUID_NULL);
  c.Pair(MEDIATYPE_Subtitle, GUID_NULL);
  // A null major type matches the subpicture format under any major type, so the stream is caught
  // however the splitter labels it.
  c.Pair(GUID_NULL, MEDIASUBTYPE_DVD_SUBPICTURE);
  c.Pair(GUID_NULL, "{7B57308F-5154-4C36-B903-52FE76E184FC}"_guid);
  c.Pair(GUID_NULL, "{DA5B82EE-6BD2-426F-BF1E-30112DA78AE1}"_guid);
  // The list is wider than the caption renderer's but the merit is only Low: a text stream the
  // forced renderer does not take can still end here.
  c.BuiltIn(CLSID_NullTextRenderer, FilterNamePrefix + QStringLiteral(" Null Caption Renderer"), Low);
  c.list.Clear();
}

}  // namespace policy
