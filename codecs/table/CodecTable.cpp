/*
 * Answers lookups of codec records by FourCC, audio tag or codec id. Each of the two tables gets a
 * list of record pointers, sorted by key on first use and then kept. Key lookups search that list
 * by halving, while id lookups walk it from the front. Video keys are upper-cased before the
 * search, so a video record with a-z letters in its key would not be found; audio tags are matched
 * exactly.
 */
#include "codecs/table/CodecTable.h"

#include <algorithm>
#include <cstddef>
#include <vector>

using std::size_t;

extern const TVideoCodecInfo kVideoCodecs[];
extern const int kVideoCodecCount;
extern const TAudioCodecInfo kAudioCodecs[];
extern const int kAudioCodecCount;

namespace {

using TRecordList = std::vector<const TCodecInfo*>;

// Of records sharing a key the first in table order answers a lookup, except where the program
// has always answered with a later one.
struct TDuplicateWinner {
  std::uint32_t key, codecId;
};
constexpr TDuplicateWinner kDuplicateWinners[] = {{0x1261, 0x250007}};  // QT ALAC over ALAC

// Built once, before any thread can ask (function-local statics are thread-safe).
TRecordList sortedList(const TCodecInfo* records, int count) {
  TRecordList list;
  list.reserve(size_t(count));
  for (int i = 0; i < count; ++i) list.push_back(&records[i]);
  // The sort must be stable: equal keys then keep table order, and lower_bound lands on the first
  // of them. Keys compare as unsigned.
  std::stable_sort(list.begin(), list.end(), [](const TCodecInfo* a, const TCodecInfo* b) { return a->key < b->key; });
  return list;
}

const TRecordList& videoList() {
  static const TRecordList list = sortedList(kVideoCodecs, kVideoCodecCount);
  return list;
}

const TRecordList& audioList() {
  static const TRecordList list = sortedList(kAudioCodecs, kAudioCodecCount);
  return list;
}

const TCodecInfo* binarySearch(const TRecordList& list, std::uint32_t key) {
  auto it = std::lower_bound(list.begin(), list.end(), key,
                             [](const TCodecInfo* r, std::uint32_t k) { return r->key < k; });
  if (it == list.end() || (*it)->key != key) return nullptr;
  // For 0x1261 the walk goes through the records of equal key until it meets id 0x250007. If none
  // has that id, the first record answers as usual.
  for (const TDuplicateWinner& w : kDuplicateWinners)
    if (w.key == key)
      for (auto j = it; j != list.end() && (*j)->key == key; ++j)
        if ((*j)->codecId == w.codecId) return *j;
  return *it;
}

// A linear walk in key order, which is why the smallest key wins among records sharing an id.
const TCodecInfo* firstById(const TRecordList& list, std::uint32_t codecId) {
  for (const TCodecInfo* r : list)
    if (r->codecId == codecId) return r;
  return nullptr;
}

}  // namespace


const TVideoCodecInfo* FindVideoCodecByFourCC(std::uint32_t fourcc) {
  return binarySearch(videoList(), UpperFourCC(fourcc));
}

std::uint32_t GetVideoCodecID(std::uint32_t fourcc) {
  const TVideoCodecInfo* r = FindVideoCodecByFourCC(fourcc);
  return r ? r->codecId : 0;
}

const TVideoCodecInfo* FindVideoCodecByID(std::uint32_t codecId) { return firstById(videoList(), codecId); }

const TAudioCodecInfo* FindAudioCodecByTag(std::uint32_t tag) { return binarySearch(audioList(), tag); }

const TAudioCodecInfo* FindAudioCodecByID(std::uint32_t codecId) { return firstById(audioList(), codecId); }

const TVideoCodecInfo* VideoCodecTable(int& count) {
  count = kVideoCodecCount;
  return kVideoCodecs;
}

const TAudioCodecInfo* AudioCodecTable(int& count) {
  count = kAudioCodecCount;
  return kAudioCodecs;
}
