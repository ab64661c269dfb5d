/*
 * Presents a stream's queued packets as continuous bytes and cuts them into start-code units in
 * the demuxer's video buffer. SyncVideoPacket finds a code, then ReadVideoPacket stores its unit
 * or SkipVideoPacket passes over it; both go on to the following code. That code has by then been
 * consumed from the stream, so it is remembered in the demuxer: next_nal holds its last byte, and
 * a non-zero videobuf_code_len says that it is pending. IsDecodingStart and FindStartCodeIn keep
 * no state and work on their arguments alone.
 */
#include "demux/common/VideoStartCodes.h"
#include "demux/common/EsFormats.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::int32_t kSyncLimit = 0xA00000;  // bytes passed over looking for one start code

// The current packet's unread bytes, refilling from the queue; false at the end.
bool havePayload(Tdemux_stream* ds) {
  // A loop, not a single test, because a refill may bring a packet without payload.
  while (!ds->buffer || ds->buffer_pos >= ds->buffer_size)
    if (!FillStreamBuffer(ds)) return false;
  return true;
}
}  // namespace

bool EnsureVideoBuffer(Tdemuxer* d) {
  if (!d->videobuffer) d->videobuffer = static_cast<std::uint8_t*>(std::calloc(1, VideoBufferAlloc));
  return d->videobuffer != nullptr;
}

void ResetVideoBuffer(Tdemuxer* d) {
  d->videobuf_len = 0;
  d->videobuf_code_len = 0;
}

std::int32_t DemuxGetChar(Tdemux_stream* ds) {
  if (!havePayload(ds)) return -1;
  return ds->buffer[ds->buffer_pos++];
}

// Copies the largest run each packet allows. The reader moves on even when dest is null, which is
// how bytes are skipped.
std::int32_t DemuxReadData(Tdemux_stream* ds, std::uint8_t* dest, std::int32_t len) {
  std::int32_t done = 0;
  while (done < len && havePayload(ds)) {
    const std::int32_t n = std::min(len - done, ds->buffer_size - ds->buffer_pos);
    if (dest) std::memcpy(dest + done, ds->buffer + ds->buffer_pos, std::size_t(n));
    ds->buffer_pos += n;
    done += n;
  }
  return done;
}

std::int32_t DemuxFindStartCode(Tdemux_stream* ds, std::uint8_t* dest, std::int32_t maxlen, std::int32_t& count) {
  // The last three bytes read, as a shift register, carried across packets.
  std::uint32_t window = 0xFFFFFF;
  count = 0;
  while (count < maxlen && havePayload(ds)) {
    const std::uint8_t* p = ds->buffer + ds->buffer_pos;
    const std::int32_t n = std::min(maxlen - count, ds->buffer_size - ds->buffer_pos);
    std::int32_t i = 0;
    bool found = false;
    while (i < n) {
      // Most bytes are above 1: a byte that cannot end the pattern resets it at once.
      const std::uint8_t b = p[i++];
      window = ((window << 8) | b) & 0xFFFFFF;
      if (window == 1) {
        found = true;
        break;
      }
    }
    // The bytes handed over include the 00 00 01 itself, and the reader ends just past it.
    if (dest) std::memcpy(dest + count, p, std::size_t(i));
    ds->buffer_pos += i;
    count += i;
    if (found) return count >= 3 ? 1 : 0;
  }
  return 0;
}

std::int32_t SyncVideoPacket(Tdemux_stream* ds) {
  Tdemuxer* d = ds->demuxer;
  // A pending code is answered again without reading, so repeated calls do not move on until the
  // unit is read or skipped.
  if (d->videobuf_code_len) return 0x100 + d->next_nal;
  std::int32_t count = 0;
  const std::int32_t found = DemuxFindStartCode(ds, nullptr, kSyncLimit, count);
  if (found || count < kSyncLimit) {
    const std::int32_t c = DemuxGetChar(ds);
    if (c >= 0) {
      d->next_nal = c;
      d->videobuf_code_len = 4;
      return 0x100 + c;
    }
  }
  d->next_nal = -1;
  d->videobuf_code_len = 0;
  return 0;
}

// Expects a preceding SyncVideoPacket, since the unit's first four bytes are rebuilt from
// next_nal. Units are appended, so several headers can be gathered before ResetVideoBuffer.
std::int32_t ReadVideoPacket(Tdemux_stream* ds) {
  Tdemuxer* d = ds->demuxer;
  if (!EnsureVideoBuffer(d) || d->videobuf_len < 0 || d->videobuf_len > VideoBufferFill - 5) return 0;
  std::uint8_t* p = d->videobuffer + d->videobuf_len;
  p[0] = 0;
  p[1] = 0;
  p[2] = 1;
  p[3] = std::uint8_t(d->next_nal);
  const std::int32_t start = d->videobuf_len;
  d->videobuf_len += 4;
  std::int32_t count = 0;
  const std::int32_t found = DemuxFindStartCode(ds, p + 4, VideoBufferFill - d->videobuf_len, count);
  d->videobuf_len += count;
  d->videobuf_code_len = 0;
  d->next_nal = -1;
  if (found) {
    // The search also copied the next code's 00 00 01, which is taken back: 4 code bytes, 8 of
    // payload and those 3 leave a unit of 12. When the buffer fills or the stream ends first,
    // nothing is taken back and no code is pending.
    d->videobuf_len -= 3;
    const std::int32_t c = DemuxGetChar(ds);
    if (c >= 0) {
      d->next_nal = c;
      d->videobuf_code_len = 4;
    }
  }
  return d->videobuf_len - start;
}

std::int32_t SkipVideoPacket(Tdemux_stream* ds) {
  ds->demuxer->videobuf_code_len = 0;
  return SyncVideoPacket(ds);
}

std::int32_t DropBeforeStartCode(Tdemux_stream* ds) {
  Tdemux_packet* dp = ds->current;
  if (!dp || dp->master || !dp->buffer || ds->buffer != dp->buffer || ds->buffer_pos < 4 || ds->buffer_pos > dp->len)
    return 0;
  // With the reader at 104 the code begins at 100, or at 99 if a zero stands before it.
  std::int32_t cut = ds->buffer_pos - 4;
  const std::uint8_t* code = dp->buffer + cut;
  if (code[0] != 0 || code[1] != 0 || code[2] != 1) return 0;
  // A four-byte code (00 00 00 01, as H.264 streams write) keeps its leading zero.
  if (cut > 0 && dp->buffer[cut - 1] == 0) --cut;
  if (cut == 0) return 0;
  std::int32_t pictures = 0;
  for (std::int32_t i = 0; i + 4 <= cut; ++i)
    if (dp->buffer[i] == 0 && dp->buffer[i + 1] == 0 && dp->buffer[i + 2] == 1 && dp->buffer[i + 3] == 0) ++pictures;
  // Length, size and position shrink by the same amount, so the reader still points at the same
  // byte.
  std::memmove(dp->buffer, dp->buffer + cut, std::size_t(dp->len - cut));
  dp->len -= cut;
  ds->buffer_size -= cut;
  ds->buffer_pos -= cut;
  return pictures;
}

bool IsDecodingStart(std::uint32_t format, std::int32_t code) {
  switch (format) {
    case EsMpeg1Video:
    case EsMpeg2Video: return code == 0x1B3 || code == 0x1B8;
    case EsMpeg4Video: return code == 0x1B6;
    case EsVC1Video: return code == 0x10F || code == 0x10E;
    default: {
      // Removes the two reference bits, so 0x127, 0x147 and 0x167 all compare as 0x107; the second
      // test then demands that at least one of them was set.
      const std::int32_t nal = code & ~0x60;
      return (nal == 0x105 || nal == 0x107) && (code & 0x60) != 0;
    }
  }
}

// In AA 00 00 00 01 the code is found at 2 and unitEnd is 1. When a zero stands just before from,
// unitEnd can be from - 1.
std::int32_t FindStartCodeIn(const std::uint8_t* p, std::int32_t len, std::int32_t from, std::int32_t& unitEnd) {
  // The 01 of each candidate is found by memchr (many bytes per step), then its two zeros checked.
  for (std::int32_t i = std::max(from, 0); i + 3 <= len;) {
    const void* one = std::memchr(p + i + 2, 1, std::size_t(len - i - 2));
    if (!one) break;
    const std::int32_t k = std::int32_t(static_cast<const std::uint8_t*>(one) - p);
    if (p[k - 1] == 0 && p[k - 2] == 0) {
      i = k - 2;
      unitEnd = i > 0 && p[i - 1] == 0 ? i - 1 : i;
      return i;
    }
    i = k - 1;  // the next candidate's 01 lies past this one
  }
  unitEnd = len;
  return len;
}
