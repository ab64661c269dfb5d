/*
 * Runs the parsers on the caller's stream without a graph and gives each attempt a fresh demuxer,
 * so no parser state carries over. The first whose header reads ends the search, even if its list
 * is empty.
 */
#include "demux/formats/KeyFramePositions.h"
#include "demux/avi/AviDemuxer.h"
#include "demux/mkv/MkvDemuxer.h"
#include "demux/mp4/MovDemuxer.h"
#include "platform/vcl/Stream.h"

namespace {
void release(Tdemuxer* d) {
  d->stream = nullptr;  // the caller's
  FreeDemuxer(d);
}
}  // namespace

bool GetKeyFramePositions(TStream* stream, TInt64List& list) {
  list.Clear();
  if (!stream) return false;
  using TOpen = bool (*)(Tdemuxer*);
  const TOpen opens[] = {[](Tdemuxer* d) { return OpenAviDemuxer(d, false) == 1; },
                         [](Tdemuxer* d) { return OpenAviDemuxer(d, true) == 1; }, OpenMkvDemuxer, OpenMovDemuxer};
  for (TOpen open : opens) {
    Tdemuxer* d = NewDemuxer(stream, 0, -1, -1, -1);
    bool opened = false;
    try {
      // An exception counts as a failed attempt, so the next parser still gets its turn.
      opened = open(d) && d->read_header && d->read_header(d) == 1;
    } catch (...) {
      opened = false;
    }
    if (!opened) {
      release(d);
      continue;
    }
    if (d->demux_keyframe) d->demux_keyframe(d, &list, 0);
    release(d);
    return list.Count() > 0;
  }
  return false;
}
