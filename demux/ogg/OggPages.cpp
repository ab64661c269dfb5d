// Pages and tracks: the sync state over the file, finding a page's logical stream.
#include "demux/common/StreamReaders.h"
#include "demux/ogg/OggInternal.h"
#include "platform/vcl/Stream.h"
#include <cstring>

namespace {
constexpr long kBlock = 4096;
}

// page_len is zeroed with page_pos set, so ogg_next_page counts from pos itself; current is
// dropped so that no packet left from the old place is read first.
void ogg_restart_at(Tdemuxer* d, std::int64_t pos) {
  Togg_priv* priv = OggPriv(d);
  priv->calls.ogg_sync_reset(&priv->sync);
  StreamSeek(d->stream, pos);
  priv->page_pos = pos;
  priv->page_len = 0;
  priv->current = nullptr;
}

bool ogg_next_page(Tdemuxer* d) {
  Togg_priv* priv = OggPriv(d);
  const TOggCalls& c = priv->calls;
  // Tracks the file offset of the sync state's next byte: a page at 1000 of length 500 puts it at
  // 1500, and 20 skipped bytes move the following page to 1520.
  std::int64_t next = priv->page_pos + priv->page_len;
  for (;;) {
    const long r = c.ogg_sync_pageseek(&priv->sync, &priv->page);
    if (r > 0) {
      priv->page_pos = next;
      priv->page_len = r;
      return true;
    }
    if (r < 0) {
      next += -r;
      continue;
    }
    char* buffer = c.ogg_sync_buffer(&priv->sync, kBlock);
    if (!buffer) return false;
    const std::int32_t got = StreamRead(d->stream, buffer, kBlock);
    if (got <= 0) return false;
    c.ogg_sync_wrote(&priv->sync, got);
  }
}

Togg_track* ogg_find_track(Togg_priv* priv, const ogg_page* page) {
  const int serial = priv->calls.ogg_page_serialno(page);
  for (auto& t : priv->tracks)
    if (t->state.serialno == serial) return t.get();
  if (priv->tracks.size() == 1 && priv->tracks[0]->vorbis) {
    Togg_track* t = priv->tracks[0].get();
    // The unfinished packet of the old link is dropped before the new serial is set; without that
    // serial the library would reject the page.
    priv->calls.ogg_stream_reset(&t->state);
    t->state.serialno = serial;
    return t;
  }
  return nullptr;
}

void ogg_reset_tracks(Togg_priv* priv, bool keepHeaders) {
  for (auto& t : priv->tracks) {
    priv->calls.ogg_stream_reset(&t->state);
    t->lastpos = 0;
    t->lastsize = 0;
    // Reading on from the middle meets no header packets again: the count read stays.
    if (!keepHeaders) t->hdr_count = 0;
  }
}

std::int32_t ogg_track_number(const Togg_priv* priv, const Togg_track* track) {
  for (std::size_t i = 0; i < priv->tracks.size(); ++i)
    if (priv->tracks[i].get() == track) return std::int32_t(i);
  // Callers must range-check the result before indexing with it.
  return -1;
}
