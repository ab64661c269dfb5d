// The audio format the codec labels show: from the disc navigator, a decoder known by its class
// id, or the decoder's input type.
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/dshow/MediaType.h"
#include "audio/decoder/FFAudioCodec.h"
#include "player/MainForm.h"
#include "sources/winamp/WinampPlugins.h"

namespace {

// One row says what to show when a filter of this class is in the graph. The "unchanged" marks let
// a row set just the tag or just the name and keep what the labels held before.
struct TKnownDecoder {
  GUID clsid;
  int kind;          // -1: unchanged
  const char* name;  // nullptr: unchanged
  int tag;           // -1: unchanged
};

const TKnownDecoder KnownDecoders[] = {
    {"{422A3AF6-0B1D-42CB-AAF9-7DFD8EB2FCEF}"_guid, 1, "mp3", 0x55},
    {"{8716F38B-AB4B-4E78-BB64-47031773DBAE}"_guid, 6, "ogg", 0x674f},
    {"{7168FF20-FFBD-41C8-92A8-8EB49ED3AE91}"_guid, -1, nullptr, 0xf1ac},
    {"{B286B0F5-B9CD-42F5-9F9A-46FAEC943069}"_guid, -1, nullptr, 0x3111},
    {"{2F453446-DA5E-4551-AEB4-34F961A02D3B}"_guid, -1, nullptr, 0x3222},
    {"{74E53F2E-157D-4F5F-BA2D-9ED68B7E8C9E}"_guid, -1, nullptr, 0x5756},
    {"{6227AD6B-2F9E-4CC4-979B-95651FDFE80B}"_guid, -1, "OFR", -1},
    {"{0D56B589-D514-49B4-8628-210B4ED7F2E9}"_guid, -1, "SPX", -1},
};

}  // namespace

// The session's stored pin comes first, then the first input pin of the program's own codec; with
// neither the result is empty, which callers must check.
ComPtr<IPin> TMainForm::AudioDecoderInputPin() {
  if (FSession.FAudioCodecInPin) return FSession.FAudioCodecInPin;
  if (TFFAudioCodec* codec = FSession.GetZuvAudioCodec()) return GetPinByDirection(PINDIR_INPUT, 0, codec);
  return {};
}

// Sources are asked in a fixed order: Winamp plug-in, disc navigator, known decoder, then the
// decoder's input type. The first that answers ends the method. If none does, the three fields
// keep their old values.
void TMainForm::RefreshAudioCodecInfo() {
  // An empty name is not a null one: set(0, "", -1) clears the name but keeps the tag. Tags are
  // stored as hexadecimal text without a prefix, so 0x2000 becomes "2000".
  auto set = [this](int kind, const char* name, int tag) {
    if (kind >= 0) FSession.FAudioCodecNumType = kind;
    if (name) FSession.FAudioCodecStrType = QString::fromLatin1(name);
    if (tag >= 0) FSession.FAudioCodecTagStr = QString::number(tag, 16);
  };
  // A Winamp input plug-in shows no graph: its file's extension names the sound.
  if (ActiveWinampInSource) {
    const QString upper = FSession.FCurrentMediaFile.toUpper();
    if (upper.contains(QStringLiteral(".OGG"))) set(6, "ogg", 0x674f);
    else if (upper.contains(QStringLiteral(".MP3"))) set(1, "mp3", 0x55);
    else if (upper.contains(QStringLiteral(".AAC"))) set(8, "aac", 0xaac0);
    else set(0, "", -1);
    return;
  }
  if (FSession.FDvdInfo2) {
    ULONG available = 0, current = 0;
    DVD_AudioAttributes audio{};
    // Both calls must succeed; otherwise control falls through to the graph search below.
    if (SUCCEEDED(FSession.FDvdInfo2->GetCurrentAudio(&available, &current)) &&
        SUCCEEDED(FSession.FDvdInfo2->GetAudioAttributes(current, &audio))) {
      switch (audio.AudioFormat) {
        case 0: set(3, "ac3", 0x2000); break;
        case 1:
        case 2: set(1, "mp1", 0x50); break;
        case 3:
        case 4: set(2, "mp2", 0x50); break;
        case 5: set(7, "lpcm", 1); break;
        case 6: set(4, "dts", 8); break;
        case 7:
        case 8: set(0, "", -1); break;
        // A format outside the list changes nothing, yet still counts as answered.
        default: break;
      }
      return;
    }
  }
  if (!FSession.FMediaGraphBuilder) return;
  // Table order decides when several of these filters are in the graph.
  for (const TKnownDecoder& d : KnownDecoders)
    if (FindFilterByCLSID(FSession.FMediaGraphBuilder.Get(), d.clsid)) return set(d.kind, d.name, d.tag);
  ComPtr<IPin> pin = AudioDecoderInputPin();
  AM_MEDIA_TYPE mt{};
  // An unconnected pin has no media type, so this fails and the labels stay.
  if (!pin || FAILED(pin->ConnectionMediaType(&mt))) return;
  int kind = 0;
  QString code, ext;
  GetAudioFormatName(&mt, kind, code, ext);
  // ConnectionMediaType allocates the format block, which the caller has to release. The names
  // must be worked out before this, while the block is still there.
  FreeMediaType(mt);
  FSession.FAudioCodecNumType = kind;
  FSession.FAudioCodecStrType = ext;
  FSession.FAudioCodecTagStr = code;
}
