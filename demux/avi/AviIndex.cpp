// The flat index: `idx1`, the OpenDML super and standard indexes, or a scan of the `movi` data
// (a first batch at the open, then six entries at a time while the file plays), with the key
// frames of a scanned video stream guessed from the first bytes of each chunk.
#include "demux/avi/AviInternal.h"
#include "demux/common/StreamReaders.h"
#include "platform/vcl/Stream.h"
#include "platform/win32/Time.h"
#include <algorithm>
#include <cstring>

namespace {

constexpr std::int32_t kFirstBatch = 128;
constexpr std::int32_t kStepEntries = 6;
// A stream that reaches the end of a scanned index scans this much further at once.
constexpr std::int32_t kOnDemandEntries = 64;
constexpr std::int32_t kMaxRetries = 20;
constexpr std::uint32_t kRetryMs = 3000;
constexpr std::size_t kGrowth = 16384;

std::int64_t bytesLeft(TStream* s) { return std::max<std::int64_t>(s->GetSize() - StreamTell(s), 0); }

// The guess whether a video chunk is a key frame, from its first eight bytes.
bool looksLikeKeyFrame(std::uint32_t compression, const std::uint8_t* b) {
  auto is = [&](const char* list) {
    for (const char* p = list; *p; p += 5)
      if (compression == FourCCOf(*reinterpret_cast<const char(*)[5]>(p))) return true;
    return false;
  };
  if (is("DX50\0XVID\0FMP4\0DIVX\0")) return !(b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0xB6);
  if (is("MP41\0MP42\0MP43\0DIV3\0DIV4\0DIV5\0DIV6\0")) return !(b[0] & 0x40);
  if (is("MPG4\0DIV1\0")) return !(b[4] & 0x02);
  if (is("FLV1\0")) return b[4] == 0x92;
  if (is("VP62\0")) return b[1] == 0x46 && b[2] == 0x1E && b[3] == 0x28 && b[4] == 0x1E;
  if (is("M4S2\0")) return (b[4] & 0xF0) <= 0x20;
  if (is("H264\0")) return b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 1 && b[4] >= 0x60 && b[4] <= 0x6F;
  if (is("DXGM\0")) return b[1] == 0 && b[2] == 0 && b[3] == 0 && b[4] == 1;
  if (is("MP4S\0MP4V\0")) return b[3] == 0xB0 && b[4] == 0x01;
  NoKeyFrameInfo = true;
  return true;
}

// One step of the scan at Tdemuxer.filepos: 1 a chunk was added or passed, 0 the scan ends,
// -1 no stream number here (the caller resynchronises or gives up).
std::int32_t scanChunk(Tdemuxer* d, bool checkDuplicate) {
  Tavi_priv* priv = AviPriv(d);
  TStream* s = d->stream;
  if (!StreamSeek(s, d->filepos) || bytesLeft(s) < 8) return 0;
  const std::uint32_t id = StreamReadDwordLE(s);
  const std::uint32_t size = StreamReadDwordLE(s);
  if (id == FourCCOf("LIST") || id == FourCCOf("RIFF")) {
    priv->next_scan_pos = d->filepos + 12;
    return 1;
  }
  const std::int32_t n = avi_stream_number(id);
  if (id == 0 || n >= 100) {
    if (id == FourCCOf("idx1") || (id & 0xFFFF) == ('i' | 'x' << 8)) {
      priv->next_scan_pos = d->filepos + 8 + avi_padded(priv, size);
      return 1;
    }
    return -1;
  }
  if (avi_has_stream(d, n)) avi_add_index_entry(d, id, size, checkDuplicate);
  priv->next_scan_pos = d->filepos + 8 + avi_padded(priv, size);
  return 1;
}

void giveUp(Tdemuxer* d) {
  d->demux_open_progress = nullptr;
  d->llTotal = d->llCurrent = d->movi_end;
}

// A failed attempt: after too many the background scan stops; otherwise it waits.
void failedAttempt(Tdemuxer* d) {
  Tavi_priv* priv = AviPriv(d);
  if (++priv->scan_retries > kMaxRetries) {
    giveUp(d);
    return;
  }
  priv->scan_retry_tick = GetTickCount() + kRetryMs;
}

}  // namespace

std::int64_t avi_resync(Tdemuxer* d, std::int64_t pos, bool zeroFirst) {
  TStream* s = d->stream;
  std::uint8_t buf[4096];
  for (;;) {
    if (avi_beyond_data(d, pos) || !StreamSeek(s, pos)) return -1;
    const std::int32_t got = StreamRead(s, buf, sizeof buf);
    if (got <= 4) return -1;
    for (std::int32_t i = 0; i + 4 <= got; ++i) {
      const bool digits = zeroFirst ? buf[i] == '0' && buf[i + 1] >= '0' && buf[i + 1] <= '9'
                                    : buf[i] >= '0' && buf[i] <= '9' && buf[i + 1] >= '0' && buf[i + 1] <= '9';
      std::uint32_t id;
      std::memcpy(&id, buf + i, 4);
      if (digits && avi_is_chunk_fourcc(id)) return pos + i;
    }
    if (got < std::int32_t(sizeof buf)) return -1;
    pos += got - 4;
  }
}

void avi_load_idx1(Tdemuxer* d, std::int64_t size) {
  Tavi_priv* priv = AviPriv(d);
  TStream* s = d->stream;
  // An index no larger than the file holds.
  const std::int64_t count = std::min<std::int64_t>(size, bytesLeft(s)) / 16;
  if (count <= 0) return;
  std::vector<Tavi_index_entry> index(static_cast<std::size_t>(count));
  if (StreamRead(s, index.data(), std::int32_t(count * 16)) != count * 16) return;
  std::int64_t end = 0;
  for (Tavi_index_entry& e : index) {
    e.flags &= 0xFFFF;
    if (std::int64_t(e.offset) >= end) end = std::int64_t(e.offset) + e.size + 8;
  }
  d->movi_end = std::max(d->movi_end, end);
  priv->index = std::move(index);
  priv->scanned = false;
}

void avi_read_super_index(Tdemuxer* d, std::int64_t size, std::vector<Tavi_super_index>& supers) {
  if (size <= 24) return;
  TStream* s = d->stream;
  std::uint8_t head[24];
  if (StreamRead(s, head, 24) != 24) return;
  std::uint32_t inUse, ckid;
  std::memcpy(&inUse, head + 4, 4);
  std::memcpy(&ckid, head + 8, 4);
  const std::int64_t room = std::min<std::int64_t>(size - 24, bytesLeft(s)) / 16;
  Tavi_super_index sup;
  sup.ckid = ckid;
  for (std::int64_t i = 0; i < std::min<std::int64_t>(inUse, room); ++i) {
    std::uint8_t e[16];
    if (StreamRead(s, e, 16) != 16) break;
    Tavi_super_entry entry{};
    std::memcpy(&entry.offset, e, 8);
    std::memcpy(&entry.size, e + 8, 4);
    std::memcpy(&entry.duration, e + 12, 4);
    sup.entries.push_back(entry);
  }
  if (!sup.entries.empty())
    d->movi_end = std::max(d->movi_end, sup.entries.back().offset + std::int64_t(sup.entries.back().size));
  supers.push_back(std::move(sup));
}

namespace {
// The OpenDML index from the standard indexes the super indexes name; false (nothing built)
// when one cannot be read whole.
bool buildOpenDml(Tdemuxer* d, const std::vector<Tavi_super_index>& supers) {
  TStream* s = d->stream;
  const std::int64_t fileSize = s->GetSize();
  std::vector<Tavi_index_entry> index;
  for (const Tavi_super_index& sup : supers) {
    for (const Tavi_super_entry& se : sup.entries) {
      std::uint8_t head[32];
      if (se.offset < 0 || !StreamSeek(s, se.offset) || StreamRead(s, head, 32) != 32) return false;
      std::uint32_t inUse, ckid;
      std::int64_t base;
      std::memcpy(&inUse, head + 12, 4);
      std::memcpy(&ckid, head + 16, 4);
      std::memcpy(&base, head + 20, 8);
      if (inUse == 0 || std::int64_t(inUse) * 8 > fileSize - se.offset - 32) return false;
      std::vector<std::uint32_t> raw(std::size_t(inUse) * 2);
      if (StreamRead(s, raw.data(), std::int32_t(raw.size() * 4)) != std::int64_t(raw.size() * 4)) return false;
      for (std::size_t k = 0; k < inUse; ++k) {
        const std::int64_t offset = base + std::int64_t(raw[2 * k]) - 8;
        const std::uint32_t size = raw[2 * k + 1];
        Tavi_index_entry e{};
        e.ckid = ckid;
        e.offset = std::uint32_t(offset);
        e.flags = std::uint32_t((offset >> 32) & 0xFFFF) << 16 | ((size & 0x80000000u) ? 0 : AviIndexKeyFrame);
        e.size = size & 0x7FFFFFFFu;
        index.push_back(e);
      }
    }
  }
  std::sort(index.begin(), index.end(),
            [](const Tavi_index_entry& a, const Tavi_index_entry& b) { return avi_entry_offset(a) < avi_entry_offset(b); });
  // Delta frames stored as `dc` chunks under an index id ending in `db` get their real id.
  for (const Tavi_index_entry& e : index) {
    if (((e.ckid >> 16) & 0xFF) != 'd') continue;
    const std::uint32_t formed = (e.ckid & 0xFFFF) | std::uint32_t('d') << 16 | std::uint32_t('b') << 24;
    const auto delta = std::find_if(index.begin(), index.end(), [&](const Tavi_index_entry& x) {
      return x.ckid == formed && !(x.flags & AviIndexKeyFrame);
    });
    if (delta != index.end() && StreamSeek(s, avi_entry_offset(*delta))) {
      const std::uint32_t real = StreamReadDwordLE(s);
      if (real != 0 && real != formed)
        for (Tavi_index_entry& x : index)
          if (x.ckid == formed && !(x.flags & AviIndexKeyFrame)) x.ckid = real;
    }
    break;
  }
  AviPriv(d)->index = std::move(index);
  return true;
}
}  // namespace

void avi_settle_index(Tdemuxer* d, std::vector<Tavi_super_index>& supers) {
  Tavi_priv* priv = AviPriv(d);
  if (!supers.empty()) {
    priv->odml = 1;
    priv->index.clear();
    if (!buildOpenDml(d, supers)) priv->index.clear();
    priv->idx_offset = 0;
    supers.clear();
  }
  if (!priv->index.empty()) return;
  // No index: scan the first chunks now, the rest while playing.
  priv->scanned = true;
  d->demux_open_progress = avi_demux_open_progress;
  d->filepos = d->movi_start;
  while (d->filepos < d->movi_end && std::int32_t(priv->index.size()) <= kFirstBatch) {
    const std::int32_t r = scanChunk(d, false);
    if (r == 0) break;
    if (r < 0) {
      const std::int64_t at = avi_resync(d, d->filepos + 1, true);
      if (at < 0) break;
      priv->next_scan_pos = at;
    }
    d->filepos = priv->next_scan_pos;
  }
  priv->next_scan_pos = d->filepos;
}

void avi_add_index_entry(Tdemuxer* d, std::uint32_t ckid, std::uint32_t size, bool checkDuplicate) {
  Tavi_priv* priv = AviPriv(d);
  if (priv->parent) return;  // a copy never adds to the index it shares
  std::vector<Tavi_index_entry>& index = priv->index;
  if (checkDuplicate) {
    for (auto it = index.rbegin(); it != index.rend(); ++it) {
      if (it->ckid != ckid) continue;
      const std::int64_t at = avi_entry_offset(*it);
      if (at == d->filepos) return;
      if (at < d->filepos) break;
    }
  }
  // The index stays in file order: a chunk behind its end is one the scan has passed.
  if (!index.empty() && avi_entry_offset(index.back()) >= d->filepos) return;
  if (index.size() == index.capacity()) index.reserve((index.size() / kGrowth + 1) * kGrowth);
  priv->scanned = true;
  d->demux_open_progress = avi_demux_open_progress;
  priv->scan_retries = 0;
  Tavi_index_entry e{};
  e.ckid = ckid;
  e.offset = std::uint32_t(d->filepos);
  e.flags = std::uint32_t((d->filepos >> 32) & 0xFFFF) << 16 | (size ? AviIndexKeyFrame : 0);
  e.size = size;
  d->llTotal = d->movi_end;
  d->llCurrent = d->filepos + size;
  const std::int32_t n = avi_stream_number(ckid);
  const Tdemux_video_header* vsh = n < Tavi_priv::MaxStreams ? d->v_streams[n] : nullptr;
  if (vsh && vsh->bih && size) {
    TStream* s = d->stream;
    const std::int64_t back = StreamTell(s);
    std::uint8_t first[8] = {};
    StreamSeek(s, d->filepos + 8);
    StreamRead(s, first, 8);
    StreamSeek(s, back);
    if (!looksLikeKeyFrame(avi_fourcc_upper(vsh->bih->biCompression), first)) e.flags &= ~AviIndexKeyFrame;
  }
  index.push_back(e);
}

namespace {
// Up to count more chunks from where the scan stopped; the stream position is kept.
void scanMore(Tdemuxer* d, std::size_t count) {
  Tavi_priv* priv = AviPriv(d);
  TStream* s = d->stream;
  const std::int64_t back = StreamTell(s), backFilepos = d->filepos;
  const std::size_t target = priv->index.size() + count;
  d->filepos = priv->next_scan_pos;
  while (priv->index.size() < target && d->demux_open_progress) {
    if (avi_beyond_data(d, d->filepos) || d->filepos + 8 > s->GetSize()) {
      failedAttempt(d);
      break;
    }
    const std::int32_t r = scanChunk(d, true);
    if (r <= 0) {
      failedAttempt(d);
      break;
    }
    d->filepos = priv->next_scan_pos;
  }
  // The time before which another step is pointless, for the caller's wait.
  d->progress_retry_tick = priv->scan_retries > 0 ? priv->scan_retry_tick : 0;
  StreamSeek(s, back);
  d->filepos = backFilepos;
}
}  // namespace

void avi_demux_open_progress(Tdemuxer* d) {
  Tavi_priv* priv = AviPriv(d);
  if (!priv || priv->parent) return;
  if (priv->scan_retries > 0 && std::int32_t(GetTickCount() - priv->scan_retry_tick) < 0) return;
  scanMore(d, kStepEntries);
}

bool avi_scan_on(Tdemuxer* d) {
  Tavi_priv* priv = AviPriv(d);
  if (!priv || priv->parent || !priv->scanned || !d->demux_open_progress) return false;
  const std::size_t before = priv->index.size();
  scanMore(d, kOnDemandEntries);
  return priv->index.size() > before;
}

void avi_extend_index(Tdemuxer* d) {
  Tavi_priv* priv = AviPriv(d);
  d->demux_keyframe = nullptr;
  TStream* s = d->stream;
  const std::int64_t back = StreamTell(s), backFilepos = d->filepos;
  std::int64_t start = d->movi_start;
  const std::vector<Tavi_index_entry>& index = priv->index;
  for (std::size_t k = index.size() >= 3 ? index.size() - 3 : 0; k < index.size(); ++k) {
    const std::int64_t at = avi_entry_offset(index[k]);
    if (at >= start) start = at + avi_padded(priv, index[k].size) + 8;
  }
  d->filepos = start;
  for (;;) {
    if (avi_beyond_data(d, d->filepos)) {
      giveUp(d);
      break;
    }
    const std::int32_t r = scanChunk(d, true);
    if (r == 0) {
      failedAttempt(d);
      break;
    }
    if (r < 0) {
      const std::int64_t at = avi_resync(d, d->filepos + 1, true);
      if (at < 0) break;
      priv->next_scan_pos = at;
    }
    d->filepos = priv->next_scan_pos;
  }
  priv->next_scan_pos = d->filepos;
  StreamSeek(s, back);
  d->filepos = backFilepos;
}
