// Data packets: their payloads (single, multiple, grouped) are joined by media object into one
// framework packet per object, stamped in seconds from the presentation times.
#include "demux/asf/AsfDemuxer.h"
#include "demux/common/StreamReaders.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// A DVR-MS packet without a key frame carries no time.
constexpr double kDvrNoTime = -100000.0;

// Bytes of a value whose width is given by a 2-bit type: none, byte, word, dword.
constexpr std::int32_t kWidths[4] = {0, 1, 2, 4};

// A cursor over one data packet that never reads past end. Once ok is false it stays false, so a
// run of reads can be made first and checked once afterwards.
struct TPacketReader {
  const std::uint8_t* p;
  std::int32_t end;
  std::int32_t at = 0;
  bool ok = true;
  // Only the low two bits of type count, so callers pass a flag byte shifted but not masked. With
  // property flags 0x5D, a shift by 4 gives 1 (byte), by 2 gives 3 (dword), and no shift gives 1
  // (byte). A read that does not fit returns 0 and leaves the position alone.
  std::uint32_t value(std::int32_t type) {
    const std::int32_t w = kWidths[type & 3];
    if (at + w > end) {
      ok = false;
      return 0;
    }
    std::uint32_t v = 0;
    switch (w) {
      case 1: v = p[at]; break;
      case 2: v = ReadWordLE(p + at); break;
      case 4: v = ReadDwordLE(p + at); break;
      default: break;
    }
    at += w;
    return v;
  }
  void skip(std::int32_t n) {
    if (n < 0 || at + n > end) ok = false;
    at = std::min(end, at + std::max(n, 0));
  }
};

// Returns false with the packet unchanged when it would pass MaxDemuxPacketLen; the limit is
// tested by subtraction so that the sum cannot overflow. The buffer pointer is taken after the
// resize, which may move the storage.
bool append(Tdemux_packet* dp, const std::uint8_t* data, std::int32_t len) {
  if (len <= 0) return true;
  if (dp->len > MaxDemuxPacketLen - len) return false;
  const std::int32_t at = dp->len;
  if (!ResizeDemuxPacket(dp, at + len)) return false;
  std::memcpy(dp->buffer + at, data, std::size_t(len));
  return true;
}

// Milliseconds to seconds. With first_time 12000, time 12500 gives 0.5; with first_time 0 and
// preroll 3000, time 5000 gives 2.0. The subtraction is signed, so a time before the base comes
// out negative instead of wrapping.
double rebased(const Tasf_priv* p, std::uint32_t time) {
  // A file whose first payload comes late is moved to start at 0; otherwise the preroll is
  // the start.
  const std::int64_t base = p->first_time > 0 ? p->first_time : std::int64_t(p->preroll);
  return double(std::int64_t(time) - base) * 0.001;
}

// Closes the stream's open packet and hands it on. Without a stream or an open packet it does
// nothing, which lets AsfFillBuffer call it for both streams at the end.
void queue(Tdemuxer* d, Tdemux_stream* ds) {
  Tasf_priv* p = AsfPriv(d);
  Tdemux_packet* dp = ds ? ds->asf_packet : nullptr;
  if (!dp) return;
  ds->asf_packet = nullptr;
  // Scrambling spans payload borders, so it can only be undone here, when the whole media object
  // has been joined.
  if (ds == d->audio && p->scrambling_h > 1 && p->scrambling_w > 1 && p->scrambling_b > 0)
    AsfDescramble(dp->buffer, dp->len, p->scrambling_h, p->scrambling_w, p->scrambling_b);
  AddStreamPacket(ds, dp);
}

// Callers must have queued any earlier open packet, because asf_packet is overwritten. The object
// number is kept for AsfReadPayload to recognise continuations, and pos is the start of the data
// packet being read.
Tdemux_packet* startPacket(Tdemuxer* d, Tdemux_stream* ds, const std::uint8_t* data, std::int32_t len, double pts,
                           bool key, std::uint32_t object) {
  Tdemux_packet* dp = NewDemuxPacket(std::max(len, 0));
  if (!dp) return nullptr;
  if (len > 0) std::memcpy(dp->buffer, data, std::size_t(len));
  dp->pts = pts;
  dp->flags = key ? 1 : 0;
  dp->pos = d->filepos;
  ds->asf_packet = dp;
  ds->asf_seq = std::int32_t(object);
  return dp;
}

// DVR-MS pictures: payloads do not end at frames, so frames are cut at the first start code
// that is not a slice once a slice has been seen.
void dvrMsVideo(Tdemuxer* d, Tdemux_stream* ds, const std::uint8_t* data, std::int32_t len, double pts, bool key,
                std::uint32_t object) {
  Tasf_priv* p = AsfPriv(d);
  std::int32_t from = 0;
  for (std::int32_t i = 0; i < len; ++i) {
    // The last four bytes stay in the private state between payloads, so a start code is found
    // even when 00 00 ends one payload and 01 00 begins the next.
    p->dvr_state = (p->dvr_state << 8) | data[i];
    if ((p->dvr_state & 0xFFFFFF00) != 0x100) continue;
    const std::uint32_t code = p->dvr_state & 0x1FF;
    if (code >= 0x101 && code <= 0x1AF) {
      p->dvr_frame_started = true;
      continue;
    }
    if (!p->dvr_frame_started) continue;
    p->dvr_frame_started = false;
    Tdemux_packet* open = ds->asf_packet;
    // Negative when the code began in an earlier payload: a match at i = 1 gives -2, so two bytes
    // are taken back from the open packet.
    const std::int32_t cut = i - 3;  // where the start code's 00 00 01 began
    std::vector<std::uint8_t> carry;
    if (cut >= from) {
      append(open, data + from, cut - from);
    } else {
      // The start code began in an earlier payload: its first bytes move to the next frame.
      const std::int32_t back = std::min(from - cut, open->len);
      carry.assign(open->buffer + open->len - back, open->buffer + open->len);
      ResizeDemuxPacket(open, open->len - back);
    }
    open->pos = d->filepos;
    if (p->dvr_last_vid_pts > 0 && p->avg_vid_frame_time > 0) open->pts = p->dvr_last_vid_pts + p->avg_vid_frame_time;
    // Saved before the time of a picture without a key frame is dropped below, so that the next
    // picture can still count on from it: 10.0 and a frame time of 0.04 give 10.04.
    p->dvr_last_vid_pts = open->pts;
    if (!open->flags) open->pts = kDvrNoTime;
    queue(d, ds);
    from = std::max(cut, from);
    if (!startPacket(d, ds, carry.data(), std::int32_t(carry.size()), pts, key, object)) return;
  }
  if (ds->asf_packet) append(ds->asf_packet, data + from, len - from);
}

// The DVR-MS payload extensions of the video stream: the frame extension's segment marker tells
// a key frame.
bool dvrMsKeyFrame(Tasf_priv* p, const std::uint8_t* ext, std::int32_t len, std::uint32_t object) {
  std::int32_t at = 0;
  for (std::size_t i = 0; i < p->vid_repdata_sizes.size(); ++i) {
    std::int32_t size = p->vid_repdata_sizes[i];
    // The size 65535 marks an extension of variable length, whose real size is a word in front of
    // its data.
    if (size == 65535) {
      if (at + 2 > len) return false;
      size = std::int32_t(ReadWordLE(ext + at));
      at += 2;
    }
    if (std::int32_t(i) == p->vid_ext_frame_index) {
      if (at >= len) return false;
      const std::uint8_t marker = ext[at];
      // Marker 9 on a new object means a key frame; 8 or 1 does not. The object is remembered, so
      // a later payload of the same object is not reported again.
      if ((marker & 8) && std::int64_t(object) != p->dvr_last_vid_seq && (marker & 7) == 1) {
        p->dvr_last_vid_seq = object;
        return true;
      }
      return false;
    }
    at += size;
  }
  return false;
}

void readPayloads(Tdemuxer* d, Tasf_priv* p) {
  const std::int32_t size = p->packetsize;
  TPacketReader r{p->packet.data(), size};
  // 0x82 here means that this byte and two more, three in all, precede the flags.
  if (p->packet[0] & 0x80) r.skip((p->packet[0] & 0x0F) + 1);
  if (r.at + 2 > size) return;
  const std::uint8_t lengthFlags = p->packet[std::size_t(r.at)], propertyFlags = p->packet[std::size_t(r.at) + 1];
  r.at += 2;
  std::int32_t plen = std::int32_t(r.value(lengthFlags >> 5));
  r.value(lengthFlags >> 1);  // sequence
  const std::int32_t padding = std::int32_t(r.value(lengthFlags >> 3));
  // Without an explicit packet length the payloads end where the padding starts: 3200 bytes with
  // 200 of padding leave 3000.
  if (!(lengthFlags & 0x60)) plen = padding <= size ? size - padding : size;
  plen = std::clamp(plen, 0, size);
  r.skip(4);  // send time
  r.skip(2);  // duration
  if (!r.ok) return;
  // From here on reads stop at the end of the payloads, so padding is never parsed as one.
  r.end = plen;
  std::int32_t payloads = 1, lengthType = 0;
  const bool multiple = lengthFlags & 1;
  if (multiple) {
    if (r.at >= plen) return;
    const std::uint8_t b = p->packet[std::size_t(r.at++)];
    // 0x82 gives word-sized payload lengths and two payloads.
    lengthType = b >> 6;
    payloads = b & 0x3F;
  }
  for (std::int32_t n = 0; n < payloads; ++n) {
    if (r.at >= plen) return;
    const std::uint8_t streamByte = p->packet[std::size_t(r.at++)];
    const bool key = streamByte & 0x80;
    const std::int32_t stream = streamByte & 0x7F;
    std::uint32_t object = r.value(propertyFlags >> 4);
    const std::uint32_t offset = r.value(propertyFlags >> 2);
    const std::int32_t replicated = std::int32_t(r.value(propertyFlags));
    if (!r.ok) return;
    std::uint32_t time = 0;
    bool payloadKey = key;
    // A replicated length of 1 marks grouped payloads, whose offset field holds the presentation
    // time instead.
    const bool grouped = replicated == 1;
    if (grouped) {
      time = offset;
      r.skip(1);  // time delta
    } else {
      if (r.at + replicated > plen) return;
      if (replicated >= 8) {
        time = ReadDwordLE(r.p + r.at + 4);
        if (p->dvr_ms && d->video && stream == d->video->id && p->vid_ext_frame_index >= 0)
          payloadKey = dvrMsKeyFrame(p, r.p + r.at + 8, replicated - 8, object);
      }
      r.skip(replicated);
    }
    if (!r.ok || r.at > plen) return;
    std::int32_t len = plen - r.at;
    if (multiple && lengthType) {
      len = std::int32_t(r.value(lengthType));
      if (!r.ok) return;
    }
    len = std::clamp(len, 0, plen - r.at);
    const std::uint8_t* data = r.p + r.at;
    if (grouped) {
      // Each piece has a length byte in front and is an object of its own, hence the rising
      // number. Twelve bytes holding 5, five bytes, 5, five bytes make two objects. A zero length
      // still advances by one, so the loop ends.
      for (std::int32_t at = 0; at < len;) {
        const std::int32_t sub = std::min<std::int32_t>(data[at], len - at - 1);
        AsfReadPayload(d, stream, object++, time, -1, payloadKey, data + at + 1, sub);
        at += 1 + sub;
      }
    } else {
      AsfReadPayload(d, stream, object, time, offset, payloadKey, data, len);
    }
    r.at += len;
  }
}

}  // namespace

// Turns columns back into rows within each group. With span 2, width 3 and block 1, the bytes a b
// c d e f become a d b e c f. Data shorter than one group is zeroed, as is a tail after the last
// full group.
void AsfDescramble(std::uint8_t* data, std::int32_t len, std::int32_t span, std::int32_t width, std::int32_t block) {
  if (!data || span <= 0 || width <= 0 || block <= 0) return;
  const std::int64_t group = std::int64_t(span) * width * block;
  if (group > len) {
    std::memset(data, 0, std::size_t(len));
    return;
  }
  std::vector<std::uint8_t> out(std::size_t(len), 0);
  std::int64_t at = 0;
  for (std::int64_t g = 0; g + group <= len; g += group)
    for (std::int32_t x = 0; x < width; ++x)
      for (std::int32_t y = 0; y < span; ++y, at += block)
        std::memcpy(out.data() + at, data + g + (std::int64_t(y) * width + x) * block, std::size_t(block));
  std::memcpy(data, out.data(), std::size_t(len));
}

// Returns 1 when the payload was taken into a packet, 0 when it was dropped.
std::int32_t AsfReadPayload(Tdemuxer* d, std::int32_t stream, std::uint32_t object, std::uint32_t time,
                            std::int64_t offset, bool key, const std::uint8_t* data, std::int32_t len) {
  Tasf_priv* p = AsfPriv(d);
  if (stream < 0 || stream >= Tdemuxer::MaxStreamIds) return 0;
  // StreamIdFirst is a choice still open: the first payload whose number has a header of that kind
  // settles it.
  if (d->video && d->video->id == Tdemux_stream::StreamIdFirst && d->v_streams[stream]) d->video->id = stream;
  if (d->audio && d->audio->id == Tdemux_stream::StreamIdFirst && d->a_streams[stream]) d->audio->id = stream;
  Tdemux_stream* ds = nullptr;
  if (d->audio && stream == d->audio->id) {
    ds = d->audio;
    if (!ds->sh) ds->sh = d->a_streams[stream];
  } else if (d->video && stream == d->video->id) {
    ds = d->video;
    if (!ds->sh) ds->sh = d->v_streams[stream];
  } else {
    return 0;
  }
  const bool dvrVideo = p->dvr_ms && ds == d->video;
  if (ds->asf_packet) {
    if (dvrVideo) {
      dvrMsVideo(d, ds, data, len, rebased(p, time), key, object);
      return 1;
    }
    // The same object number continues the open packet; a different one shows that the packet is
    // complete, and it is queued below.
    if (ds->asf_seq == std::int32_t(object)) {
      // A media object that claims more than the data can hold stops growing here.
      if (!append(ds->asf_packet, data, len)) return 0;
      return 1;
    }
    queue(d, ds);
  }
  // A continuation whose start was lost.
  if (offset > 0) return 0;
  // Decided once, by the first payload that starts an object. With preroll 3000, a time of 9000
  // becomes the base, while 5000 stores 0 and leaves the preroll as base.
  if (p->first_time < 0) p->first_time = time > 2 * std::int64_t(p->preroll) ? time : 0;
  const double pts = rebased(p, time);
  if (dvrVideo) {
    // An empty packet is opened first because dvrMsVideo needs one to append to and to cut.
    if (!startPacket(d, ds, nullptr, 0, pts, key, object)) return 0;
    dvrMsVideo(d, ds, data, len, pts, key, object);
    return 1;
  }
  return startPacket(d, ds, data, len, pts, key, object) ? 1 : 0;
}

std::int32_t AsfFillBuffer(Tdemuxer* d, Tdemux_stream*) {
  Tasf_priv* p = AsfPriv(d);
  TStream* s = d->stream;
  if (!p || !s || p->packetsize <= 0) return 0;
  // Taken before the read, since startPacket stamps packets with it.
  d->filepos = StreamTell(s);
  const bool end = (d->movi_start < d->movi_end && d->filepos >= d->movi_end) || p->eos || StreamEof(s) ||
                   StreamRead(s, p->packet.data(), p->packetsize) != p->packetsize;
  if (end) {
    // The last media object of each stream has no successor to complete it.
    queue(d, d->audio);
    queue(d, d->video);
    return 0;
  }
  readPayloads(d, p);
  return 1;
}
