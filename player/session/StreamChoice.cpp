// Which of a medium's streams play: the preferred language's audio and subtitle streams at the
// start, a stream the user picks from a menu, and the audio decoder that feeds what plays.
#include <QRegularExpression>
#include "foundation/options/OptionHelpers.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/ComApi.h"
#include "player/session/PlaybackSession.h"

namespace {

QStringList preferenceWords(const QString& text) { return SplitOptionWords(text.toUpper()); }

// How well a stream name answers a preference word: 2 the whole name, 1 one of its words (a
// language code or a bracketed name; "US" is no word of "RUS"), 0 not at all.
int StreamNameMatch(const QString& upperName, const QString& word) {
  if (upperName == word) return 2;
  static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
  return upperName.split(separators, Qt::SkipEmptyParts).contains(word) ? 1 : 0;
}

// The group Info reports for a stream (0 when it fails).
DWORD StreamGroup(IAMStreamSelect* select, long index) {
  DWORD group = 0;
  AM_MEDIA_TYPE* mt = nullptr;
  WCHAR* name = nullptr;
  if (SUCCEEDED(select->Info(index, &mt, nullptr, nullptr, &group, &name, nullptr, nullptr))) {
    if (name) CoTaskMemFree(name);
    if (mt) DeleteMediaType(mt);
  }
  return group;
}

}  // namespace

void TPlaybackSession::ChooseStreams(const QString& countryCodes) {
  const bool known = IsKnownSplitter(QueryAs<IBaseFilter>(FAudioStreamSelect.Get()).Get(), true, true);
  QStringList subtitleWords, audioWords;
  int fallback = -1;
  {
    TOptionAreaKey key;
    const bool open = key.Open();
    const QString base = (open ? key.String(QStringLiteral("CaptionDefLang2"), QStringLiteral("KRCC KOR KO KR"))
                               : QStringLiteral("KRCC KOR KO KR")) +
                         u' ' + countryCodes;
    subtitleWords = audioWords = preferenceWords(base.trimmed());
    if (open && key.Bool(QStringLiteral("AudioStreamUsingLang"), false))
      audioWords << preferenceWords(key.String(QStringLiteral("AudioStreamLang"), QString()));
    if (open && key.Bool(QStringLiteral("AudioStreamUsingIndex"), false))
      fallback = key.Integer(QStringLiteral("AudioStreamIndex"), 1) - 1;
  }
  DWORD count = 0;
  if (FAILED(FAudioStreamSelect->Count(&count)) || count < 2) return;
  // The best match per kind: a whole-name match beats a word match at any rank and in any
  // stream order, then the lower rank; without a match the splitter's default stays.
  struct TBest {
    int stream = -1, strength = 0, rank = 0;
  } sub, audio;
  for (DWORD i = 0; i < count; ++i) {
    AM_MEDIA_TYPE* mt = nullptr;
    DWORD group = 0;
    WCHAR* name = nullptr;
    if (FAILED(FAudioStreamSelect->Info(LONG(i), &mt, nullptr, nullptr, &group, &name, nullptr, nullptr))) continue;
    if (name) {
      QString n = QString::fromUtf16(reinterpret_cast<const char16_t*>(name)).toUpper();
      if (n.startsWith(QStringLiteral("S: "))) n = n.mid(3);
      if (n.startsWith(QStringLiteral("A: "))) n = n.mid(3);
      const bool subtitle = group == 2;
      if (!subtitle || known) {
        const QStringList& words = subtitle ? subtitleWords : audioWords;
        TBest& best = subtitle ? sub : audio;
        for (int r = 0; r < words.size(); ++r) {
          const int strength = StreamNameMatch(n, words[r]);
          if (strength == 0) continue;
          if (strength > best.strength || (strength == best.strength && r < best.rank))
            best = {int(i), strength, r};
        }
      }
      CoTaskMemFree(name);
    }
    if (mt) DeleteMediaType(mt);
  }
  if (sub.stream >= 0) FAudioStreamSelect->Enable(sub.stream, AMSTREAMSELECTENABLE_ENABLE);
  // A reload keeps the stream the user chose over any preference.
  int chosen = FOldAudioSelect >= 0 ? FOldAudioSelect : audio.stream;
  if (chosen < 0) chosen = fallback;
  if (chosen >= 0) {
    FAudioStreamSelect->Enable(chosen, AMSTREAMSELECTENABLE_ENABLE);
    RefreshAudioDecoder(chosen);
  }
}

void TPlaybackSession::EnableStream(IAMStreamSelect* select, int stream) {
  if (!select) return;
  select->Enable(stream, AMSTREAMSELECTENABLE_ENABLE);
  // The audio selector's choice is kept for a reload, unless it is a known splitter's other group.
  if (QueryAs<IUnknown>(select).Get() == QueryAs<IUnknown>(FAudioStreamSelect.Get()).Get()) {
    const DWORD group = StreamGroup(select, stream);
    if (!IsKnownSplitter(QueryAs<IBaseFilter>(select).Get(), true, true) || group == 1) FOldAudioSelect = stream;
  }
  RefreshAudioDecoder(stream);
}

void TPlaybackSession::ChooseAudioStream(std::size_t index) {
  for (auto& a : FAudioStreamList) a->put_Volume(-10000);
  if (index < FAudioStreamList.size()) MainBasicAudio = FAudioStreamList[index];
  if (index < FAudioTransList.size()) FMediaAudioTrans = FAudioTransList[index];
  SetVolume(VolumeLevel / 100.0);
}

void TPlaybackSession::RefreshAudioDecoder(int StreamIndex) {
  ComPtr<IBaseFilter> filter = QueryAs<IBaseFilter>(FAudioStreamSelect.Get());
  if (!filter) return;
  int inputs = 0, outputs = 0, connectedIn = 0, connectedOut = 0;
  CountFilterPins(filter.Get(), inputs, outputs, connectedIn, connectedOut);
  if (inputs > 1) {
    if (ComPtr<IPin> in = GetPinByDirection(PINDIR_INPUT, StreamIndex, filter.Get())) {
      if (ComPtr<IPin> peer = GetConnectedPin(nullptr, in.Get())) {
        if (ComPtr<IBaseFilter> up = GetFilterFromPin(peer.Get())) FindAudioDecoder(up.Get());
        return;
      }
    }
  }
  if (ComPtr<IBaseFilter> renderer = FindAudioRenderer(FMediaGraphBuilder.Get())) FindAudioDecoder(renderer.Get());
}
