/*
 * Cuts a stream of ADTS payloads into raw AAC frames and queues each on the demux stream. Bytes
 * gather in OldBuf, which starts at a sync word; whole frames are taken from its front and the
 * remainder waits for the next call. ResetAdtsReframer must empty that buffer when the input
 * jumps, or old bytes would be joined to unrelated new ones.
 */
#include "demux/common/AdtsReframer.h"
#include <cstdlib>
#include <cstring>
#include "platform/vcl/MemoryStream.h"

namespace {
// The ID and protection bits are masked out, so F0h, F1h, F8h and F9h all pass.
bool completesSync(std::uint8_t b) { return (b & 0xF6) == 0xF0; }

// Where a sync word starts in p[0..len), a lone FFh at the end included; -1 when none.
std::int32_t firstSync(const std::uint8_t* p, std::int32_t len) {
  for (std::int32_t i = 0; i < len; ++i) {
    if (p[i] != 0xFF) continue;
    if (i + 1 == len || completesSync(p[i + 1])) return i;
  }
  return -1;
}

void append(TMemoryStream* buf, const std::uint8_t* p, std::int32_t len) {
  buf->Seek(0, soEnd);
  buf->Write(p, len);
}

void dropFront(TMemoryStream* buf, std::int64_t n) {
  const std::int64_t size = buf->GetSize();
  auto* m = static_cast<std::uint8_t*>(buf->Memory());
  if (n < size) std::memmove(m, m + n, std::size_t(size - n));
  buf->SetSize(n < size ? size - n : 0);
}
}  // namespace

std::int32_t ReframeAdtsPayload(Tdemux_stream* ds, const std::uint8_t* data, std::int32_t len, double pts,
                                std::int64_t pos) {
  if (!ds || !data || len <= 0) return 0;
  if (!ds->OldBuf) ds->OldBuf = new TMemoryStream();
  TMemoryStream* buf = ds->OldBuf;
  // A sync byte left at the end of the last packet waits for the byte that completes it.
  if (buf->GetSize() == 1 && !completesSync(data[0])) buf->Clear();
  if (buf->GetSize() > 0) {
    append(buf, data, len);
  } else {
    const std::int32_t at = firstSync(data, len);
    if (at < 0) return 0;
    append(buf, data + at, len - at);
  }
  std::int32_t queued = 0;
  while (buf->GetSize() >= 10) {
    const auto* p = static_cast<const std::uint8_t*>(buf->Memory());
    const std::int64_t size = buf->GetSize();
    // The length spans three bytes and includes the header: low bits 0 in p[3], then 20h and 1Fh,
    // give 256, so 249 payload bytes after a 7-byte header.
    const std::int32_t frame = ((p[3] & 3) << 11) | (p[4] << 3) | (p[5] >> 5);
    const std::int32_t header = (p[1] & 1) ? 7 : 9;
    if (size < frame) break;
    const std::int32_t payload = frame - header;
    const std::int64_t rest = size - frame;
    // A frame is accepted only if another sync word follows it directly; with fewer than two bytes
    // left this cannot be checked and the frame is taken. On failure the whole buffer goes and the
    // search starts again with the next payload.
    if (payload <= 0 || !(rest < 2 || (p[frame] == 0xFF && completesSync(p[frame + 1])))) {
      buf->Clear();
      break;
    }
    if (!ds->codecdata) {
      ds->codecdata = static_cast<std::uint8_t*>(std::malloc(std::size_t(size)));
      if (ds->codecdata) {
        std::memcpy(ds->codecdata, p, std::size_t(size));
        ds->codeclen = std::int32_t(size);
      }
    }
    if (Tdemux_packet* dp = NewDemuxPacket(payload)) {
      std::memcpy(dp->buffer, p + header, std::size_t(payload));
      dp->pts = pts;
      dp->pos = pos;
      dp->flags = 1;
      AddStreamPacket(ds, dp);
      ++queued;
    }
    dropFront(buf, frame);
  }
  return queued;
}

void ResetAdtsReframer(Tdemux_stream* ds) {
  if (ds && ds->OldBuf) ds->OldBuf->Clear();
}
