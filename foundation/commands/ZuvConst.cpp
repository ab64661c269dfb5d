/*
 * Turns names into numeric ids in two ways. Command names go through a hash table that
 * GetSkinCommandId fills from kCommands on its first call and keeps until FinalizeZuvConst; the
 * short slider, track bar and label lists are scanned in order by lookupNoCase. Both ways trim the
 * name, ignore case and answer -1 for an unknown one, so -1 must not be used as an id.
 */
#include "foundation/commands/ZuvConst.h"
#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace {

const std::vector<TCommandName> kCommands = {
#include "foundation/commands/CommandTable.inc"
};

// Delphi's Trim: blanks and control characters (<= U+0020) at both ends.
QString trimBlanks(const QString& s) {
  // b and e bound a half-open range. For " ab" plus a tab, b stops at 1 and e at 3, giving mid(1,
  // 2) = "ab"; an all-blank string ends with b == e and gives an empty result.
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 0x20) ++b;
  while (e > b && s[e - 1].unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

// Upper-casing that does not depend on the user's locale, so "i" never becomes a dotted capital.
QString upperKey(const QString& s) { return s.toUpper(); }

// Null until the first lookup and again after FinalizeZuvConst.
std::unique_ptr<TMyStringHash> CommandVocabulary;

std::int32_t lookupNoCase(const QString& name, std::initializer_list<std::pair<const char16_t*, std::int32_t>> table) {
  const QString key = trimBlanks(name);
  for (const auto& [n, id] : table)
    if (key.compare(QString::fromUtf16(n), Qt::CaseInsensitive) == 0) return id;
  return -1;
}

}  // namespace

// At least one bucket is made even for a zero or negative size, because Add and ValueOf take the
// hash modulo the bucket count.
TMyStringHash::TMyStringHash(int size) : Buckets(std::size_t(std::max(size, 1)), nullptr) {}

TMyStringHash::~TMyStringHash() { Clear(); }

std::uint32_t TMyStringHash::HashKey(const QString& upperKey) const {
  std::uint32_t h = 0;
  // Rotates left by two bits, then mixes in the next UTF-16 unit. "AB" gives 0x41, then 0x104 ^
  // 0x42 = 0x146, which lands in bucket 70 of 256.
  for (QChar c : upperKey) h = ((h << 2) | (h >> 30)) ^ c.unicode();
  return h;
}

void TMyStringHash::Add(const QString& key, std::int32_t value) {
  const QString k = upperKey(key);
  auto& head = Buckets[HashKey(k) % Buckets.size()];
  // The new item goes in front of its chain, so ValueOf meets it before an older one with the same
  // key; the older one stays allocated until Clear.
  head = new TMyHashItem{head, k, value};
}

std::int32_t TMyStringHash::ValueOf(const QString& key) const {
  const QString k = upperKey(key);
  for (PMyHashItem p = Buckets[HashKey(k) % Buckets.size()]; p; p = p->Next)
    if (p->Key == k) return p->Value;
  return -1;
}

void TMyStringHash::Clear() {
  // exchange moves the head to the next item before the old one is deleted, and each bucket ends
  // up null, so the table can be filled again.
  for (auto& head : Buckets) {
    while (head) delete std::exchange(head, head->Next);
  }
}

const std::vector<TCommandName>& CommandTable() { return kCommands; }

std::int32_t GetSkinCommandId(const QString& name) {
  const QString key = trimBlanks(name);
  if (!CommandVocabulary) {
    // Filled as a local and published only when complete: an exception midway leaves
    // CommandVocabulary null and the next call starts over.
    auto v = std::make_unique<TMyStringHash>(256);
    for (const auto& row : kCommands) v->Add(QString::fromUtf16(row.Name), row.Id);
    CommandVocabulary = std::move(v);
  }
  return CommandVocabulary->ValueOf(key);
}

void FinalizeZuvConst() { CommandVocabulary.reset(); }

bool IsMenuCommandId(std::int32_t id) {
  // The ranges include both ends: 0x18 is a menu command, 0x19 is not.
  if ((id >= 0x9 && id <= 0x18) || (id >= 0x30 && id <= 0x33) || (id >= 0x1270 && id <= 0x1273)) return true;
  // Keep the count equal to the list. A larger one would pad the array with zeros and make id 0 a
  // menu command.
  static constexpr std::array<std::int32_t, 21> single = {
      0x1,    0x2,    0x6,    0x7,    0x7A,   0x7B,   0x83,   0x87,   0x88,   0x132,   0x235,
      0x1132, 0x1280, 0x1286, 0x1290, 0x210F, 0x3088, 0x3117, 0x3118, 0x312B, 0x700001};
  return std::find(single.begin(), single.end(), id) != single.end();
}

std::int32_t GetSliderElementId(const QString& name) {
  return lookupNoCase(name, {{u"SliderTrack", 0}, {u"SliderVolume", 1}, {u"SliderBalance", 2}});
}

std::int32_t GetTrackBarElementId(const QString& name) {
  const std::int32_t id = lookupNoCase(
      name, {{u"TrackBarVolume", 1},  {u"TrackBarBalance", 2}, {u"TrackBarTrack", 3},    {u"TrackBarPreAmp", 4},
             {u"TrackBarEQ1", 5},     {u"TrackBarEQ2", 6},     {u"TrackBarEQ3", 7},      {u"TrackBarEQ4", 8},
             {u"TrackBarEQ5", 9},     {u"TrackBarEQ6", 10},    {u"TrackBarEQ7", 11},     {u"TrackBarEQ8", 12},
             {u"TrackBarEQ9", 13},    {u"TrackBarEQ10", 14},   {u"TrackBarHWBri", 15},   {u"TrackBarHWLum", 16},
             {u"TrackBarHWHUE", 17},  {u"TrackBarHWSAT", 18},  {u"TrackBarSWBri", 19},   {u"TrackBarSWLum", 20},
             {u"TrackBarSWHUE", 21},  {u"TrackBarSWSAT", 22},  {u"TrackBarTempo", 23},   {u"TrackBarMaster", 24},
             {u"TrackBarWave", 25},   {u"TrackBarCDIn", 26},   {u"TrackBarAUX", 27},     {u"TrackBarLineIn", 28},
             {u"TrackBarMic", 29},    {u"TrackBarAnalog", 30}, {u"TrackBarSWGamma", 31}, {u"TrackBarHWGamma", 32}});
  // Slider names are accepted too, but their ids share the number space: "SliderVolume" and
  // "TrackBarVolume" both give 1, while "SliderTrack" gives 0 and "TrackBarTrack" gives 3. The
  // result alone does not tell which kind of name was passed.
  return id != -1 ? id : GetSliderElementId(name);
}

// Label ids run without a gap from 0x6000 to 0x601F, clear of the slider and track bar ids.
std::int32_t GetLabelElementId(const QString& name) {
  return lookupNoCase(
      name, {{u"LabelTitle", 0x6000},         {u"LabelTime", 0x6001},          {u"LabelLeftTime", 0x6002},
             {u"LabelTotalTime", 0x6003},     {u"LabelPlayTime", 0x6004},      {u"LabelPercentTime", 0x6005},
             {u"LabelAudioType", 0x6006},     {u"LabelAudioSmpRate", 0x6007},  {u"LabelAudioNumCh", 0x6008},
             {u"LabelAudioBPS", 0x6009},      {u"LabelAudioCodecNumCh", 0x600A}, {u"LabelWDMChannel", 0x600B},
             {u"LabelWDMVideoType", 0x600C},  {u"LabelWDMAudioType", 0x600D},  {u"MinLabelTime", 0x600E},
             {u"MinLabelLeftTime", 0x600F},   {u"MinLabelTotalTime", 0x6010},  {u"MinLabelPlayTime", 0x6011},
             {u"StatusMessage", 0x6012},      {u"LabelTitleWithMsg", 0x6013},  {u"LabelAudioBitRate", 0x6014},
             {u"LabelEqPresetList", 0x6015},  {u"LabelAlbumList", 0x6016},     {u"LabelCaption", 0x6017},
             {u"LabelCaptionWithMsg", 0x6018}, {u"LabelRepeatStart", 0x6019}, {u"LabelRepeatEnd", 0x601A},
             {u"LabelVideoFourCC", 0x601B},   {u"LabelAudioTag", 0x601C},      {u"LabelWDMSiginal", 0x601D},
             {u"LabelFileType", 0x601E},      {u"LabelVideoAccel", 0x601F}});
}
