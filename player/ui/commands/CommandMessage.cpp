// The command message 0x8C2: posted it runs a command later; sent it also answers queries and
// takes settings, and other programs reach it through WM_COPYDATA 22000.
#include <QtEndian>
#include <cstring>
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "player/session/TVGraphParts.h"
#include "player/ui/commands/CommandRecords.h"
#include "subtitles/SmiAnalysis.h"

namespace {

constexpr DWORD CopyDataCommand = 22000;

// The short name of an audio input format, as the stream-format record carries it.
QString AudioFormatName(const AM_MEDIA_TYPE& mt) {
  // Checked before the tag below, because these formats are known by their whole subtype or format
  // type, not by a wave format tag.
  if (mt.subtype == MEDIASUBTYPE_DOLBY_AC3) return QStringLiteral("ac3");
  if (mt.subtype == MEDIASUBTYPE_DTS) return QStringLiteral("dts");
  if (mt.formattype == FORMAT_VorbisFormat || mt.formattype == FORMAT_VorbisFormat2) return QStringLiteral("ogg");
  // A subtype made from a wave format tag has that tag in the first field of its GUID. A tag not
  // listed gives an empty name.
  const std::uint32_t tag = mt.subtype.Data1;
  switch (tag) {
    case 0x0055: return QStringLiteral("mp3");
    case 0x0050: return QStringLiteral("mp2");
    case 0x2000: return QStringLiteral("ac3");
    case 0x2001: return QStringLiteral("dts");
    case 0x00FF:
    case 0x1600:
    case 0x1610:
    case 0x4134:  // "AAC4" style tags of mp4 streams
    case 0x6134: return QStringLiteral("aac");
    case 0x0160:
    case 0x0161:
    case 0x0162:
    case 0x0163: return QStringLiteral("wma");
    case 0x0001:
    case 0x0003: return QStringLiteral("lpcm");
    default: return {};
  }
}

}  // namespace

// Every command whose parameter is not a plain number. The panel switches once took the panel's
// address; they take its place now, so a message of another program cannot name memory.
TCommandParam CommandParamOf(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 569:
    case 576:
    case 577:
    case 578:
    case 579: return TCommandParam::PanelPlace;
    case 0x220005:  // answers an interface's address
    case 0x22000A:  // picture values, written at lParam
    case 0x22000B:  // picture values, read from lParam
    case 0x22000D:  // the subtitle style record, written
    case 0x22000E:  // the subtitle style record, read
    case 0x220010:  // the equaliser, written
    case 0x220011:  // the equaliser, read
    case 0x220013:  // the stream formats, written
    case 0x220100: return TCommandParam::Address;
    case 0x220008:  // a subtitle class name's address; negative numbers ask for counts
      // Cut to 32 bits first, so that -2 sent as 0xFFFFFFFE without sign extension still counts as
      // negative and not as an address.
      return std::int32_t(lParam) >= 0 ? TCommandParam::Address : TCommandParam::Value;
    default: return TCommandParam::Value;
  }
}

// Copies the style of the main caption, element 0 of each option, into the caller's record.
// Clearing it first leaves zeros behind the names and in any padding.
void FillSubtitleStyleRecord(TSubtitleStyleRecord& r) {
  std::memset(&r, 0, sizeof r);
  r.DrawMode = CaptionDrawMode;
  r.RenderMode = CaptionRenderMode;
  auto copyName = [](char16_t* into, const QString& text) {
    // At most 99 UTF-16 units, which leaves the hundredth for the closing zero: a name of 120
    // units is cut to 99.
    const int n = std::min<int>(int(text.size()), 99);
    std::memcpy(into, text.utf16(), std::size_t(n) * 2);
    into[n] = 0;
  };
  copyName(r.FontNameMain, CaptionFontNameMain[0]);
  copyName(r.FontNameSub, CaptionFontNameSub[0]);
  r.LineNum = CaptionLineNum[0];
  r.Charset = CaptionCharset[0];
  r.ChWidth = CaptionChWidth[0];
  r.ChHeight = CaptionChHeight[0];
  r.PrimColor = CaptionPrimColor[0];
  r.PrimTrans = CaptionPrimTrans[0];
  r.Bkgnd = CaptionBkgnd[0];
  r.BakColor = CaptionBakColor[0];
  r.BakTrans = CaptionBakTrans[0];
  r.Outline = CaptionOutline[0];
  r.OutlineColor = CaptionOutlineColor[0];
  r.OutlineTrans = CaptionOutlineTrans[0];
  r.OutlineDepth = CaptionOutlineDepth[0];
  r.Shadow = CaptionShadow[0];
  r.ShadowColor = CaptionShadowColor[0];
  r.ShadowTrans = CaptionShadowTrans[0];
  r.ShadowDepth = CaptionShadowDepth[0];
  r.Bold = CaptionBold[0];
  r.Underline = CaptionUnderline[0];
  r.Italian = CaptionItalian[0];
  r.GBlur = CaptionGBlur[0];
}

// The way back from FillSubtitleStyleRecord: sets the variables first, then stores them by option
// name, since WriteOptionElement is given no value and must find it set.
void ApplySubtitleStyleRecord(const TSubtitleStyleRecord& r, TOptionAreaKey&) {
  auto text = [](const char16_t* p) {
    int n = 0;
    while (n < 100 && p[n]) ++n;
    return QString::fromUtf16(p, n);
  };
  CaptionDrawMode = r.DrawMode;
  CaptionRenderMode = r.RenderMode;
  CaptionFontNameMain[0] = text(r.FontNameMain);
  CaptionFontNameSub[0] = text(r.FontNameSub);
  CaptionLineNum[0] = r.LineNum;
  CaptionCharset[0] = r.Charset;
  CaptionChWidth[0] = r.ChWidth;
  CaptionChHeight[0] = r.ChHeight;
  CaptionPrimColor[0] = r.PrimColor;
  CaptionPrimTrans[0] = r.PrimTrans;
  // Only the low byte of a switch counts, here and for the other switches below: 0x101 is on,
  // 0x100 is off.
  CaptionBkgnd[0] = (r.Bkgnd & 0xFF) != 0;
  CaptionBakColor[0] = r.BakColor;
  CaptionBakTrans[0] = r.BakTrans;
  CaptionOutline[0] = (r.Outline & 0xFF) != 0;
  CaptionOutlineColor[0] = r.OutlineColor;
  CaptionOutlineTrans[0] = r.OutlineTrans;
  CaptionOutlineDepth[0] = r.OutlineDepth;
  CaptionShadow[0] = (r.Shadow & 0xFF) != 0;
  CaptionShadowColor[0] = r.ShadowColor;
  CaptionShadowTrans[0] = r.ShadowTrans;
  CaptionShadowDepth[0] = r.ShadowDepth;
  CaptionBold[0] = (r.Bold & 0xFF) != 0;
  CaptionUnderline[0] = (r.Underline & 0xFF) != 0;
  CaptionItalian[0] = (r.Italian & 0xFF) != 0;
  CaptionGBlur[0] = r.GBlur;
  // Must name each variable set above. One left out would change for this run but not be stored.
  for (const char16_t* name :
       {u"CaptionDrawMode", u"CaptionRenderMode", u"CaptionFontNameMain", u"CaptionFontNameSub", u"CaptionLineNum",
        u"CaptionCharset", u"CaptionChWidth", u"CaptionChHeight", u"CaptionPrimColor", u"CaptionPrimTrans",
        u"CaptionBkgnd", u"CaptionBakColor", u"CaptionBakTrans", u"CaptionOutline", u"CaptionOutlineColor",
        u"CaptionOutlineTrans", u"CaptionOutlineDepth", u"CaptionShadow", u"CaptionShadowColor",
        u"CaptionShadowTrans", u"CaptionShadowDepth", u"CaptionBold", u"CaptionUnderline", u"CaptionItalian",
        u"CaptionGBlur"}) {
    if (const TOptionInfo* info = FindOption(QString::fromUtf16(name))) WriteOptionElement(*info, 0);
  }
}

// Describes the connected video and audio input pins. The record is cleared first, so a missing or
// unconnected pin leaves its part zero. The bitrate and channel count passed in take precedence
// over the pin's own when they are above 0.
void FillStreamFormatRecord(TStreamFormatRecord& r, IPin* videoIn, IPin* audioIn, int audioBitrate, int audioChannels) {
  std::memset(&r, 0, sizeof r);
  AM_MEDIA_TYPE mt{};
  if (videoIn && SUCCEEDED(videoIn->ConnectionMediaType(&mt))) {
    // Where the BITMAPINFOHEADER starts: 48 bytes into a VIDEOINFOHEADER, 72 into a
    // VIDEOINFOHEADER2. The MPEG-1 and MPEG-2 formats begin with these same structures. An offset
    // of 0 marks a format that is not read.
    std::size_t offset = 0;
    if (mt.formattype == FORMAT_VideoInfo || mt.formattype == FORMAT_MPEGVideo) offset = 48;
    else if (mt.formattype == FORMAT_VideoInfo2 || mt.formattype == FORMAT_MPEG2Video) offset = 72;
    // The format block must reach to the end of the bitmap header, or the copy would read beyond
    // it.
    if (offset && mt.pbFormat && mt.cbFormat >= offset + sizeof r.Video) {
      std::memcpy(&r.Video, mt.pbFormat + offset, sizeof r.Video);
      if (mt.formattype == FORMAT_MPEGVideo) r.Video.biCompression = FourCC("MPG1");
      if (mt.formattype == FORMAT_MPEG2Video) r.Video.biCompression = FourCC("MPG2");
    }
    FreeMediaType(mt);
  }
  // Starts empty again, since the video type's format block has just been freed.
  mt = AM_MEDIA_TYPE{};
  if (!audioIn || FAILED(audioIn->ConnectionMediaType(&mt))) return;
  const BYTE* f = mt.pbFormat;
  if (mt.formattype == FORMAT_WaveFormatEx && f && mt.cbFormat >= 18) {
    // 18 bytes are the packed WAVEFORMATEX with its cbSize field, without the extra data that may
    // follow.
    std::memcpy(&r.Audio, f, 18);
  } else if (mt.formattype == FORMAT_VorbisFormat && f && mt.cbFormat >= 16) {
    r.Audio.wFormatTag = 0x674F;
    r.Audio.nChannels = qFromLittleEndian<std::uint16_t>(f + 0);
    r.Audio.nSamplesPerSec = qFromLittleEndian<std::uint32_t>(f + 4);
    // The Vorbis header gives the average in bits per second, the record wants bytes: 128000
    // becomes 16000.
    r.Audio.nAvgBytesPerSec = qFromLittleEndian<std::uint32_t>(f + 12) / 8;
  } else if (mt.formattype == FORMAT_VorbisFormat2 && f && mt.cbFormat >= 12) {
    r.Audio.wFormatTag = 0x6750;
    r.Audio.nChannels = std::uint16_t(qFromLittleEndian<std::uint32_t>(f + 0));
    r.Audio.nSamplesPerSec = qFromLittleEndian<std::uint32_t>(f + 4);
    r.Audio.wBitsPerSample = std::uint16_t(qFromLittleEndian<std::uint32_t>(f + 8));
  }
  // The bitrate comes in thousands of bits: 192 gives 192 * 1000 / 8 = 24000 bytes per second.
  if (audioBitrate > 0) r.Audio.nAvgBytesPerSec = std::uint32_t(audioBitrate * 1000 / 8);
  if (audioChannels > 0) r.Audio.nChannels = std::uint16_t(audioChannels);
  const QString name = AudioFormatName(mt);
  // Two bytes for each UTF-16 unit. No closing zero is copied; it is there from the clearing at
  // the start.
  std::memcpy(r.AudioName, name.utf16(), std::size_t(std::min<int>(int(name.size()), 50)) * 2);
  // Freed last, because f points into this block and AudioFormatName reads the type.
  FreeMediaType(mt);
}

// Takes a command from WM_COPYDATA: two 32-bit numbers, the command and its parameter. Other data
// ids and blocks under 8 bytes are answered with 0.
LRESULT TMainForm::CopyDataMessage(WPARAM, LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (!data || data->dwData != CopyDataCommand || data->cbData < 8 || !data->lpData) return 0;
  std::int32_t values[2];
  // Copied out because the block need not be aligned for 32-bit reads.
  std::memcpy(values, data->lpData, sizeof values);
  // The two numbers come from another program: nothing that reads or writes a record runs.
  if (IsPointerCommandQuery(WPARAM(std::uint32_t(values[0])), LPARAM(values[1]))) return 0;
  // The command is widened without its sign and the parameter with it, so a parameter of -1 is
  // still -1 in CommandMessage.
  return CommandMessage(WPARAM(std::uint32_t(values[0])), LPARAM(values[1]), true);
}

// Each message first runs as a command through ProcessSkinButtionMsg, and the switch then supplies
// the answer for the query and setting numbers. Plain commands reach the default and answer 0.
LRESULT TMainForm::CommandMessage(WPARAM wParam, LPARAM lParam, bool fromOtherProcess) {
  if (fromOtherProcess && IsPointerCommandQuery(wParam, lParam)) return 0;
  // The button clicked last belongs to this process's own messages only.
  ProcessSkinButtionMsg(int(wParam), std::intptr_t(lParam), fromOtherProcess ? nullptr : FOldSkinCtrl);
  // Used up by this one message; otherwise a later message that no button sent would open its menu
  // under this button.
  FOldSkinCtrl = nullptr;
  switch (wParam) {
    case 0x210000:
    case 0x210001: return 0;  // DVD menus need a DVD navigator, which this player has not
    case 0x210002: return -1;
    case 0x220000:
      // The order decides the answer: a DVD device comes before a tuner graph, and that before an
      // ordinary graph. An ordinary graph with neither a video window nor a video transform gives
      // 3, another gives 4, and none gives 0.
      if (FSession.FOpenDVDDevice) return 1;
      if (FSession.FWDMGraphBuilder) return 2;
      if (FSession.FMediaGraphBuilder && !FSession.FMediaVideoWindow && !FSession.FMediaVideoTrans) return 3;
      return FSession.FMediaGraphBuilder ? 4 : 0;
    case 0x220001: return MenuLoopActive ? 1 : 0;
    case 0x220002: {
      if (!FSession.FMediaControl) return 0;
      OAFilterState state = 0;
      if (FAILED(FSession.FMediaControl->GetState(0, &state)) && state == 0) return 1;
      // Moved up by one so that 0 can mean that nothing is open: stopped is 1, paused 2 and
      // running 3. The zero timeout above asks without waiting for a state change to finish.
      return LRESULT(state) + 1;
    }
    case 0x220003:
      // A value outside 0..100 changes nothing, so sending -1 just asks for the level.
      if (lParam >= 0 && lParam <= 100) FSession.SetVolumeLevel(int(lParam));
      return VolumeLevel;
    case 0x220004:
      // A parameter other than 0 asks for the pitch, in the units that 0x220007 sets: 12 is kept
      // as 120 and read back as 12. With 0 the answer is the playback rate in percent, 150 for
      // 1.5.
      if (lParam != 0) return AudioPitch / 10;
      if (FSession.FMediaSeeking) {
        double rate = 0;
        if (SUCCEEDED(FSession.FMediaSeeking->GetRate(&rate))) return LRESULT(rate * 100);
      }
      return 0;
    case 0x220005: {
      switch (lParam) {
        // Get() adds no reference, so the caller must not release the pointer, and it has meaning
        // in this process only.
        case 2: return reinterpret_cast<LRESULT>(FSession.FMediaGraphBuilder.Get());
        case 3: return reinterpret_cast<LRESULT>(FSession.FIdleGraphBuilder.Get());
        case 5: return reinterpret_cast<LRESULT>(FSession.FAudioStreamSelect.Get());
        default: return 0;  // no DVD interfaces, no overlay handle
      }
    }
    case 0x220006:
      // The parameter is in percent: 50 sets a rate of 0.5.
      if (FSession.FMediaSeeking) FSession.FMediaSeeking->SetRate(double(lParam) / 100.0);
      return 0;
    case 0x220007: AudioPitch = int(lParam) * 10; return 0;
    case 0x220008: {
      TSmiAnalysis* smi = GetSmiAnalysis(-1, false);
      if (!smi) return 0;
      // -2 asks for the class in use, with -1 as the answer when all languages are shown at once.
      // Other negative numbers ask for the count, and the rest ask for a name by its index.
      if (lParam == -2) return CaptionPutAllLang && smi->FCaptionMode == 0 ? -1 : smi->FClassIndex;
      if (lParam < 0) return smi->ClassCount();
      if (lParam >= smi->ClassCount()) return 0;
      // Kept in a member because the answer is the address of its characters, which must outlive
      // this call. The next name query replaces it.
      FSubtitleClassNameReply = smi->GetClassNames(int(lParam));
      return reinterpret_cast<LRESULT>(FSubtitleClassNameReply.utf16());
    }
    case 0x220009: {
      // Another program's number: only a language the subtitle has.
      TSmiAnalysis* smi = GetSmiAnalysis(-1, false);
      if (smi && lParam >= 0 && lParam < smi->ClassCount()) SelectSubtitleClass(int(lParam));
      return 0;
    }
    case 0x22000A: {
      if (!lParam) return 0;
      TOptionAreaKey key;
      if (!key.Open()) return 0;
      auto* p = reinterpret_cast<std::int32_t*>(lParam);
      // Fills five 32-bit numbers from the stored options, not from the variables in memory. A
      // value never stored reads as its default: 128, 0, 100, 0 and 64.
      p[0] = key.Integer(QStringLiteral("LumGain"), 128);
      p[1] = key.Integer(QStringLiteral("LumOffset"), 0);
      p[2] = key.Integer(QStringLiteral("GammaCorrection"), 100);
      p[3] = key.Integer(QStringLiteral("HUE"), 0);
      p[4] = key.Integer(QStringLiteral("Saturation"), 64);
      return 0;
    }
    case 0x22000B: {
      if (!lParam) return 0;
      TOptionAreaKey key;
      // Opened before anything is set, so if the area cannot be opened, the variables and the
      // store both stay as they were. The five numbers are in the order that 0x22000A writes.
      if (!key.Open(true)) return 0;
      const auto* p = reinterpret_cast<const std::int32_t*>(lParam);
      LumGain = p[0];
      LumOffset = p[1];
      GammaCorrection = p[2];
      HUE = p[3];
      Saturation = p[4];
      PictureProperty = true;
      key.WriteInteger(QStringLiteral("LumGain"), p[0]);
      key.WriteInteger(QStringLiteral("LumOffset"), p[1]);
      key.WriteInteger(QStringLiteral("GammaCorrection"), p[2]);
      key.WriteInteger(QStringLiteral("HUE"), p[3]);
      key.WriteInteger(QStringLiteral("Saturation"), p[4]);
      key.WriteBool(QStringLiteral("PictureProperty"), true);
      return 0;
    }
    case 0x22000C:
      FSession.FSamiSyncPos = int(lParam);
      // Called after the new sync position is set, so that the caption is redrawn with it.
      RefreshCaption(false);
      return lParam;
    case 0x22000D:
      if (lParam) FillSubtitleStyleRecord(*reinterpret_cast<TSubtitleStyleRecord*>(lParam));
      return 0;
    case 0x22000E: {
      if (!lParam) return 0;
      {
        TOptionAreaKey key;
        if (key.Open(true)) ApplySubtitleStyleRecord(*reinterpret_cast<const TSubtitleStyleRecord*>(lParam), key);
      }
      RefreshCaption(false);
      return 0;
    }
    case 0x22000F: StartAudioVisualization(); return 0;
    case 0x220010: {
      auto* p = reinterpret_cast<std::int32_t*>(lParam);
      // Eleven numbers: the on switch, then ten bands. A band loses its fraction on the way out,
      // so 2.7 is sent as 2.
      p[0] = UseEqulizer ? 1 : 0;
      for (int i = 0; i < 10; ++i) p[i + 1] = std::int32_t(EqualizerBands[i]);
      return 0;
    }
    case 0x220011: {
      const auto* p = reinterpret_cast<const std::int32_t*>(lParam);
      // Reads the layout that 0x220010 writes, again by the low byte of the switch. The bands must
      // be in place before ApplyEqualizerBands is called.
      UseEqulizer = (p[0] & 0xFF) != 0;
      for (int i = 0; i < 10; ++i) EqualizerBands[i] = float(p[i + 1]);
      ApplyEqualizerBands();
      return 0;
    }
    case 0x220012:
      // The DVD decoder override: graph building reads it at every open.
      FSession.ExternalDecoderMode = int(lParam);
      return 0;
    case 0x220013:
      FillStreamFormatRecord(*reinterpret_cast<TStreamFormatRecord*>(lParam), FSession.FVideoCodecInPin.Get(),
                             FSession.FAudioCodecInPin.Get(), FSession.FAudioBitrate, FSession.FAudioNumCh);
      return 0;
    // Without a record the answer is E_FAIL and not 0, since 0 as an HRESULT would mean success.
    case 0x220100: return lParam ? LRESULT(FSession.RenderPinList(*reinterpret_cast<const TRenderPinRecord*>(lParam))) : LRESULT(E_FAIL);
    case 0x220200: LoadAllOptions(); return 0;
    default: return 0;
  }
}
