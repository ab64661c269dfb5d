// The decoders: the internal video and audio decoders (or the LAV modules), one choice per codec
// family between a fixed filter, the system's preferred filter and an entry of the user's
// external list, the AC-3 re-encoder, the AVI-to-AC-3/DTS transform and the audio stream
// switcher. The splitters take their places in between.
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/policy/PolicyCall.h"
#include "platform/dshow/MediaGuids.h"

namespace policy {

namespace {

// Two decoder classes used by this file alone. The GUID literals become constants at compile time,
// so a malformed one cannot fail late, while a graph is being built.
constexpr GUID CLSID_Mpeg2DecFilter = "{39F498AF-1A09-4275-B193-673B0BA3D478}"_guid;
constexpr GUID CLSID_MSMpeg3Decoder = "{38BE3000-DBF4-11D0-860E-00A024CFEF6D}"_guid;
const QString Mpeg2DecDll = QStringLiteral("Mpeg2DecFilter.ax");

// True when either capture-side member of the window is set. The WDM options can then drop the
// internal decoders, unless ForceInternalCodecs overrules them.
bool hostsCaptureGraph(const TCall& c) { return c.window.FNetworkProvider || c.window.FWDMGraphBuilder; }

// Scheme A: the fixed registered decoder, the default filter, then external entries.
void schemeA(TCall& c, int value, const GUID& fixed, DWORD bit) {
  // Values 0 and 1 are taken, so the external list starts at 2: a value of 4 asks for entry 2 of
  // the kind that bit selects. The fixed filter gets F(0) whatever the codec mode, while an
  // external entry drops to Low when UseCodecMode is not 1.
  if (value == 0) c.Registered(fixed, F(0));
  else if (value == 1) c.DefaultFilter();
  else c.External(value - 2, bit, c.ExtLow());
}
// Scheme C: the default filter, then external entries from 0.
TBaseGraphFilter* schemeC(TCall& c, int value, DWORD bit) {
  // Here only 0 is taken, so a value of 3 asks for external entry 2. The added filter is returned
  // so that the caller can look at its class; null means the default filter was chosen or the list
  // had no such entry.
  if (value == 0) {
    c.DefaultFilter();
    return nullptr;
  }
  return c.External(value - 1, bit, c.ExtLow());
}
// Scheme D: nothing, the default filter, then external entries.
void schemeD(TCall& c, int value, DWORD bit) {
  // A value of 0 or less adds nothing and leaves the family to the other candidates. A value of 2
  // is external entry 0.
  if (value == 1) c.DefaultFilter();
  else if (value >= 2) c.External(value - 2, bit, c.ExtLow());
}

void internalDecoders(TCall& c) {
  // 1. The catch-all video decoder.
  c.list.Clear();
  // GUID_NULL is the DirectShow wildcard, so this pair matches any type. The candidates down to
  // the next Clear share this one list.
  c.Pair(GUID_NULL, GUID_NULL);
  // Added whatever the options say, at the low tier, so a graph still has a video decoder to fall
  // back on when no forced one is present or fits.
  c.BuiltIn(CLSID_ZuvVideoCodec, FilterNamePrefix + QStringLiteral(" Video Codec(low merit)"), Low);
  // 2. The internal video decoder.
  if (!(hostsCaptureGraph(c) && WDMNotUseIntVCodec && !c.ForceInternalCodecs)) {
    // LAV needs only kind 0, but the own decoder also needs UseCodecMode 1 and a file that is not
    // a DVD. Any other combination leaves just the low-merit entry above.
    if (UseVideoCodecKind == 0)
      c.Dll(CLSID_LAVVideo, LAVVideoDll, QStringLiteral("Zuv Built-in LAV Video Codec"), F(10));
    else if (UseVideoCodecKind == 1 && UseCodecMode == 1 && !c.IsDVD)
      c.BuiltIn(CLSID_ZuvVideoCodec, FilterNamePrefix + QStringLiteral(" Video Codec"), F(10));
    // A DVD gets this whichever kind is chosen. With kind 0 the same module is then present twice,
    // and F(100) outranks F(10).
    if (c.IsDVD) c.Dll(CLSID_LAVVideo, LAVVideoDll, FilterNamePrefix + QStringLiteral(" Built-in LAV Video Codec for DVD"), F(100));
  }
  // The list belongs to the call and Pair only appends, so without this the next group would
  // inherit these types.
  c.list.Clear();
  // 3. The catch-all audio sink.
  c.Pair(GUID_NULL, GUID_NULL);
  c.BuiltIn(CLSID_NullAudioRenderer, QStringLiteral("NULL Audio Codec"), Low);
  // 4. The internal audio decoder.
  if (!(hostsCaptureGraph(c) && WDMNotUseIntACodec && !c.ForceInternalCodecs)) {
    if (UseAudioCodecKind == 0)
      c.Dll(CLSID_LAVAudio, LAVAudioDll, QStringLiteral("Zuv Built-in LAV Audio Codec"), F(10));
    else if (UseAudioCodecKind == 1 && UseCodecMode == 1 && !c.IsDVD)
      c.BuiltIn(CLSID_ZuvAudioCodec, FilterNamePrefix + QStringLiteral(" Audio Codec"), F(10));
    if (c.IsDVD) c.Dll(CLSID_LAVAudio, LAVAudioDll, FilterNamePrefix + QStringLiteral(" Built-in LAV Audio Codec for DVD"), F(100));
  }
  c.list.Clear();
  // 5. The AC-3 re-encoder for the digital output.
  if (AudioOutputMode == 2 && AudioAC3ReEncode) {
    // The list is filled before the codec mode is tested, so the Clear below stands outside that
    // test: with UseCodecMode other than 1 nothing is added, yet the pairs must still go.
    c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
    c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_IEEE_FLOAT);
    c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3_SPDIF);
    c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_RAW_SPORT);
    c.Pair(MEDIATYPE_Audio, FourCCGuid(0x241));
    c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_DRM_Audio);
    if (UseCodecMode == 1) c.BuiltIn(CLSID_ZuvAudioCodec2, FilterNamePrefix + QStringLiteral(" AC3 Compressor"), F(1));
    c.list.Clear();
  }
}

void mpegVideoDecoders(TCall& c, int edm, int mpeg2Choice) {
  // 7. MPEG-1 video.
  if (!c.IsDVD) {
    c.Kind(0);
    // Three fixed choices come first, so the external entries start at 3: a value of 5 asks for
    // entry 2 of kind bit 0x1.
    switch (ExtCodecMPEG1Video) {
      case 0: c.Registered(CLSID_CMpegVideoCodec, F(0)); break;
      case 1:
        c.Dll(CLSID_Mpeg2DecFilter, Mpeg2DecDll, c.ExtLowName(QStringLiteral("Pellard MPEG Video Deocder for MPEG1")),
              c.ExtLow());
        break;
      case 2: c.DefaultFilter(); break;
      default: c.External(ExtCodecMPEG1Video - 3, 0x1, c.ExtLow()); break;
    }
    c.list.Clear();
  }
  // 8. The splitter for other containers.
  AddSplitterCandidates(c, 3);
  // 9. MPEG-2 video.
  if (c.IsDVD) {
    // Step 7 is skipped for a DVD, so its list has to hold both kinds. The second call passes
    // false to append; with the default it would wipe kind 0.
    c.Kind(0);
    c.Kind(1, false);
  } else {
    c.Kind(1);
  }
  // Modes 3 and above replace the user's MPEG-2 choice: mpeg2Choice is read only in the last
  // branch.
  if (edm == 3) {
    c.Registered("{8ACD52ED-9C2D-4008-9129-DCE955D86065}"_guid, F(0));
    c.Registered("{9BC1B781-85E3-11D2-98D0-0080C84E9C39}"_guid, F(0));
    c.Registered("{5CAE8739-5CAA-4484-A06A-A84CF88EC039}"_guid, F(0));
  } else if (edm >= 4) {
    c.Registered("{0246CA20-776D-11D2-8010-00104B9B8592}"_guid, F(0));
  } else {
    const QString name = QStringLiteral("Pellard MPEG Video Deocder for MPEG2");
    // A safety net just above Low, present for any choice while the codec mode is 1. With choice 0
    // the module is added a second time at F(0), and that entry ranks first.
    if (UseCodecMode == 1) c.Dll(CLSID_Mpeg2DecFilter, Mpeg2DecDll, name, Low + 1);
    if (mpeg2Choice == 0) c.Dll(CLSID_Mpeg2DecFilter, Mpeg2DecDll, c.ExtLowName(name), c.ExtLow());
    else if (mpeg2Choice == 1) c.DefaultFilter();
    else c.External(mpeg2Choice - 2, 0x2, c.ExtLow());
  }
  c.list.Clear();
}

void videoFamilies(TCall& c) {
  // 10. FourCC video families.
  const struct {
    // The bit is always 1 shifted left by the kind, for example kind 12 with 0x1000 and kind 20
    // with 0x100000. A new row must keep the two in step, because the kind picks the media types
    // and the bit picks the external entries.
    int kind;
    const std::int32_t* option;
    DWORD bit;
  } families[] = {{12, &ExtXvidVideo, 0x1000},   {13, &ExtDivX3Video, 0x2000}, {14, &ExtDivX4Video, 0x4000},
                  {15, &ExtDivX5Video, 0x8000},  {20, &ExtH264Video, 0x100000}, {22, &ExtAVC1Video, 0x400000},
                  {21, &ExtWVC1Video, 0x200000}};
  for (const auto& f : families) {
    c.Kind(f.kind);
    schemeD(c, *f.option, f.bit);
    c.list.Clear();
  }
  // 11. HEVC.
  c.Pair(MEDIATYPE_Video, FourCCGuid("HVC1"));
  c.Pair(MEDIATYPE_Video, FourCCGuid("HEVC"));
  c.Pair(MEDIATYPE_Stream, GUID_NULL);
  // Numbered unlike scheme D: 0 already means the default filter, 1 is external entry 0, and a
  // negative value adds nothing.
  if (ExtHEVCVideo == 0) c.DefaultFilter();
  else if (ExtHEVCVideo > 0) c.External(ExtHEVCVideo - 1, 0x8000000, c.ExtLow());
  c.list.Clear();
  // 12. JPEG 2000.
  for (const char* f : {"mjp2", "MJ2C", "LJ2C", "LJ2K", "IPJ2"}) c.Pair(MEDIATYPE_Video, FourCCGuid(MAKEFOURCC(f[0], f[1], f[2], f[3])));
  // This family has no option of its own; only the system's preferred filter is offered.
  c.DefaultFilter();
  c.list.Clear();
}

void audioFamilies(TCall& c, int edm) {
  // 13, 14. MP3 and MPEG-1 audio.
  if (!c.IsDVD) {
    c.Kind(2);
    schemeA(c, ExtCodecMP3Audio, CLSID_MSMpeg3Decoder, 0x4);
    c.list.Clear();
    c.Kind(3);
    schemeA(c, ExtCodecMPEG1Audio, CLSID_CMpegAudioCodec, 0x8);
    c.list.Clear();
  }
  // 15. MPEG-2 audio, AC-3, DTS, LPCM.
  const struct {
    int kind;
    // Holds the value itself, since a DVD reads different option variables from a file; the video
    // table can keep pointers because it has one variable per row.
    std::int32_t value;
    DWORD bit;
  } families[] = {{4, c.IsDVD ? DVDAudioMP2Decoder : ExtCodecMPEG2Audio, 0x10},
                  {5, c.IsDVD ? DVDAudioAC3Decoder : ExtCodecAC3, 0x20},
                  {6, c.IsDVD ? DVDAudioDTSDecoder : ExtCodecDTS, 0x40},
                  {18, c.IsDVD ? DVDAudioLPCMDecoder : ExtCodecLPCM, 0x40000}};
  for (const auto& f : families) {
    c.Kind(f.kind);
    // In modes 3 and above the same registered decoders serve all four families, and the value in
    // the table is not used.
    if (edm == 3) {
      c.Registered("{284DC28A-4A7D-442C-BC2E-D7480556E4D8}"_guid, F(0));
      c.Registered("{9BC1B780-85E3-11D2-98D0-0080C84E9C39}"_guid, F(0));
    } else if (edm >= 4) {
      c.Registered("{7E2E0DC1-31FD-11D2-9C21-00104B3801F6}"_guid, F(0));
    } else {
      TBaseGraphFilter* ext = schemeC(c, f.value, f.bit);
      // These AC-3 decoders take AC-3 and DTS from AVI only through the transform.
      if (f.kind == 5 && ext &&
          (ext->FClsID == "{7E2E0DC1-31FD-11D2-9C21-00104B3801F6}"_guid ||
           ext->FClsID == "{9BC1B780-85E3-11D2-98D0-0080C84E9C39}"_guid ||
           ext->FClsID == "{284DC28A-4A7D-442C-BC2E-D7480556E4D8}"_guid))
        AddAviDtsAc3Transform(c, F(1));
    }
    // Needed for the paths that add no transform; AddAviDtsAc3Transform has already emptied the
    // list itself.
    c.list.Clear();
  }
  // 16. AAC and Vorbis.
  c.Kind(10);
  schemeD(c, ExtAACSound, 0x400);
  c.list.Clear();
  c.Kind(11);
  schemeD(c, ExtVorbisSound, 0x800);
  c.list.Clear();
}

void streamSwitcher(TCall& c) {
  // 17. The audio stream switcher.
  c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3_SPDIF);
  c.Pair(MEDIATYPE_Audio, MEDIASUBTYPE_IEEE_FLOAT);
  const QString copyName = FilterNamePrefix + QStringLiteral(" Stream Switcher(Copy Transform)");
  // Selectors 1 and 3 name an outside module, so the built-in copy switcher stands one step behind
  // at F(9) in case the module cannot be used. A value outside 0 to 3 adds no switcher.
  switch (AudioStreamSelector) {
    case 0: c.BuiltIn(CLSID_StreamSwitcherCopy, copyName, F(10)); break;
    case 1:
      c.Dll(CLSID_AudioSwitcher, QStringLiteral("audioswitcher.ax"), QStringLiteral("Pellard Stream Switcher"), F(10));
      c.BuiltIn(CLSID_StreamSwitcherCopy, copyName, F(9));
      break;
    case 2:
      c.BuiltIn(CLSID_SwitcherInPlace, FilterNamePrefix + QStringLiteral(" Stream Switcher(Inplace Transform)"), F(10));
      break;
    case 3:
      c.Dll(CLSID_MorganSwitcher, QStringLiteral("mmSwitch.ax"), QStringLiteral("Morgan Stream Switcher"), F(10));
      c.BuiltIn(CLSID_StreamSwitcherCopy, copyName, F(9));
      break;
    default: break;
  }
  c.list.Clear();
  // Keeps an installed Morgan switcher from joining in when another one was selected. Selector 3
  // must be left out, or the demotion would compete with its own F(10) entry.
  if (AudioStreamSelector >= 0 && AudioStreamSelector <= 2) c.Registered(CLSID_MorganSwitcher, DoNotUse);
}

}  // namespace

void ApplyExternalDecoderMode(TCall& c) {
  // Mode 1 stores true in all six options, mode 2 and above stores false, and mode 0 or less
  // leaves the user's values alone. Only the store is written here, not the option variables.
  const int edm = c.window.ExternalDecoderMode;
  if (edm < 1 || !SettingsStore) return;
  for (const char16_t* name : {u"UseVideoCodecDVD", u"UseAudioCodecDVD", u"CodecMPEG", u"CodecA52", u"CodecDTS", u"CodecMPG2"})
    SettingsStore->WriteBool(QString::fromUtf16(name), edm == 1);
}

void AddAviDtsAc3Transform(TCall& c, LONGLONG merit) {
  // Zero asks for the standard place, one step above registry merit 0x680000. audioFamilies passes
  // F(1) instead, which puts the transform ahead of an external AC-3 decoder at F(0).
  if (merit == 0) merit = M(0x680000) + 1;
  // The shared list is emptied on entry and on exit, so a caller must not expect its own types to
  // survive this call.
  c.list.Clear();
  c.Pair(MEDIATYPE_Audio, FourCCGuid(0x2000));
  c.Pair(MEDIATYPE_Audio, FourCCGuid(0x2001));
  // The merit counts only in this branch; with the option off or another codec mode the transform
  // is still offered, but at Low.
  if (UseAVI2DTSAC3 && UseCodecMode == 1)
    c.BuiltIn(CLSID_AVI2DTSTransform, FilterNamePrefix + QStringLiteral(" AVI<->AC3/DTS Transform"), merit);
  else
    c.BuiltIn(CLSID_AVI2DTSTransform, FilterNamePrefix + QStringLiteral(" AVI<->AC3/DTS Transform(low merit)"), Low);
  c.list.Clear();
}

// Splitter parts 1 and 2 are placed here and part 3 inside mpegVideoDecoders. The steps hand over
// through the shared list, so each one has to leave it empty for the next.
void AddDecoderCandidates(TCall& c) {
  const int edm = c.window.ExternalDecoderMode;
  internalDecoders(c);
  AddSplitterCandidates(c, 1);
  AddAviDtsAc3Transform(c, 0);
  AddSplitterCandidates(c, 2);
  mpegVideoDecoders(c, edm, c.IsDVD ? DVDVideoDecoder : ExtCodecMPEG2Video);
  videoFamilies(c);
  audioFamilies(c, edm);
  streamSwitcher(c);
}

}  // namespace policy
