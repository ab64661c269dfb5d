// The transport layer: packet size, synchronisation, PIDs, adaptation fields, and PES payloads
// put straight into the packet being assembled for their stream.
#include <algorithm>
#include <cstring>
#include "demux/common/StreamReaders.h"
#include "demux/mpegts/MpegTsDemuxer.h"
#include "demux/mpegts/TsInternal.h"
#include "platform/vcl/Stream.h"

namespace {
// 32 packets of the widest stride, 204 bytes, so strideHolds stays inside the buffer for all three
// strides.
constexpr std::int32_t kCheckBytes = 6528;
constexpr std::int32_t kCheckPackets = 32;
constexpr std::int64_t kSyncSearch = 65535;
// A packet still growing at this size is delivered as it stands.
constexpr std::int32_t kMaxAssembled = MaxQueuedBytes;
constexpr std::int64_t kWrap = std::int64_t(1) << 33;

bool strideHolds(const std::uint8_t* b, std::int32_t stride) {
  for (std::int32_t i = 0; i < kCheckPackets; ++i)
    if (b[i * stride] != 0x47) return false;
  return true;
}

// Seconds of a 33-bit time stamp; one that lies more than half the clock range below the
// stream's first came after the clock wrapped.
double unwrapped(Tts_priv* st, std::int64_t raw) {
  // The first stamp ever seen becomes the reference and stays it across seeks.
  if (st->ref_raw < 0) st->ref_raw = raw;
  // With a first stamp of 8589000000, a raw 90000 lies more than 2^32 below it and becomes
  // 8590024592, so time keeps rising over the wrap.
  if (raw + kWrap / 2 < st->ref_raw) raw += kWrap;
  return double(raw) / 90000;
}

// On false the slot keeps its earlier content and only this payload is lost.
bool appendPayload(TTsSlot& slot, const std::uint8_t* p, std::int32_t n) {
  if (n <= 0) return true;
  Tdemux_packet* dp = slot.pack;
  if (slot.offset + n > dp->len) {
    // Doubling keeps the number of copies low for big pictures; the first term guarantees room for
    // this payload even where doubling is capped.
    const std::int32_t want = std::max(slot.offset + n + 204, std::min(dp->len * 2, MaxDemuxPacketLen));
    if (!ResizeDemuxPacket(dp, want)) return false;
  }
  std::memcpy(dp->buffer + slot.offset, p, std::size_t(n));
  slot.offset += n;
  return true;
}

// Finds the next sync byte that has another one packet later; false at the end.
bool resync(TStream* s, std::int64_t from, std::int32_t size) {
  StreamSeek(s, from);
  for (;;) {
    if (StreamSkipToByte(s, 0x47, INT64_MAX) == StreamEndOfData) return false;
    // The skip has already consumed the sync byte, hence the minus one.
    const std::int64_t found = StreamTell(s) - 1;
    const bool next = StreamSeek(s, found + size) && StreamReadChar(s) == 0x47;
    // 0x47 also occurs inside payloads, so a candidate without a partner one packet on is given up
    // and the search resumes just behind it.
    StreamSeek(s, next ? found : found + 1);
    if (next) return true;
  }
}
}  // namespace

std::int32_t TsPacketSize(const std::uint8_t* b, std::int32_t length) {
  if (length < kCheckBytes || b[0] != 0x47) return 0;
  for (std::int32_t stride : {188, 204, 192})
    if (strideHolds(b, stride)) return stride;
  return 0;
}

std::int32_t TsCheckFile(Tdemuxer* d) {
  TStream* s = d->stream;
  const std::int64_t start = StreamTell(s);
  std::vector<std::uint8_t> buf(kCheckBytes);
  std::int32_t size = 0;
  std::int64_t sync = 0;
  for (;;) {
    // The allowance shrinks by the distance already covered, which keeps the whole search within
    // 65535 bytes however many candidates fail.
    if (StreamSkipToByte(s, 0x47, kSyncSearch - (StreamTell(s) - start)) == StreamEndOfData) return 0;
    sync = StreamTell(s) - 1;
    if (sync - start >= kSyncSearch) return 0;
    buf[0] = 0x47;
    // The sync byte was consumed by the search and is put in by hand. Fewer than 6528 bytes from
    // there on means the file is not accepted.
    if (StreamRead(s, buf.data() + 1, kCheckBytes - 1) != kCheckBytes - 1) {
      StreamReset(s);
      return 0;
    }
    size = TsPacketSize(buf.data(), kCheckBytes);
    if (size) break;
    StreamSeek(s, sync + 1);
  }
  StreamSeek(s, sync);
  // Continuity counters must mostly follow one another.
  std::int32_t good = 0, bad = 0;
  std::vector<std::int32_t> last(TsPidCount, -1);
  for (std::int32_t i = 0; i < kCheckPackets; ++i) {
    const std::uint8_t* p = buf.data() + i * size;
    const std::int32_t pid = ((p[1] & 0x1F) << 8) | p[2];
    if (pid == 8191 || pid < 16) continue;
    const std::int32_t cc = p[3] & 15;
    // The first packet of a PID counts as good, and the mask lets 0 follow 15. A repeated counter
    // counts as bad.
    if (last[std::size_t(pid)] < 0 || cc == ((last[std::size_t(pid)] + 1) & 15)) ++good;
    else ++bad;
    last[std::size_t(pid)] = cc;
  }
  return good >= bad ? size : 0;
}

// Creates the record on first use; st owns it. Null comes back only for a PID out of range.
Tts_pid_stream* TsPidRecord(Tts_priv* st, std::int32_t pid) {
  if (pid < 0 || pid >= TsPidCount) return nullptr;
  if (!st->pids[std::size_t(pid)]) {
    st->pids[std::size_t(pid)] = std::make_unique<Tts_pid_stream>();
    st->pids[std::size_t(pid)]->pid = pid;
  }
  return st->pids[std::size_t(pid)].get();
}

// Runs in two modes. Probing returns 1 at the first recognised PES header, describes it in result
// and assembles nothing. Otherwise payloads are added to the slots of the selected PIDs until a
// finished packet is delivered. Tables are parsed on the way in both modes, and 0 means the data
// ended.
std::int32_t TsParse(Tdemuxer* d, TTsPes* result, bool probe) {
  Tts_priv* st = TsState(d);
  TStream* s = d->stream;
  const std::int32_t junk = st->packet_size - TsPacket;
  std::uint8_t* b = st->packet;
  for (;;) {
    const std::int64_t pos = StreamTell(s);
    if (StreamRead(s, b, TsPacket) != TsPacket) {
      if (!probe) {
        // At the end no further unit start will push out the last packets, so they are flushed
        // here.
        TsFlushStreams(d, st);
        d->filepos = StreamTell(s);
      }
      return 0;
    }
    if (b[0] != 0x47) {
      if (!resync(s, pos + 1, st->packet_size)) {
        if (!probe) TsFlushStreams(d, st);
        return 0;
      }
      continue;
    }
    // The bytes beyond 188 in longer packets are skipped now, so that the next read begins on a
    // sync byte.
    if (junk) StreamSkip(s, junk);
    bool unitStart = (b[1] & 0x40) != 0;
    const std::int32_t pid = ((b[1] & 0x1F) << 8) | b[2];
    const std::int32_t afc = (b[3] >> 4) & 3;
    if (b[1] & 0x80) {
      if (!st->keep_broken) continue;
      // A damaged packet that is kept may add data but must not start a new unit.
      unitStart = false;
    }
    if (afc == 0 || afc == 2) continue;
    Tts_pid_stream* rec = st->pids[std::size_t(pid)].get();
    if (!rec) {
      if ((pid >= 2 && pid <= 15) || pid == 8191) continue;
      rec = TsPidRecord(st, pid);
    }
    rec->last_cc = b[3] & 15;
    // Before the first unit start, as after a seek, payloads are from the middle of a PES and are
    // dropped.
    if (unitStart) rec->synced = true;
    if (!rec->synced) continue;
    std::int32_t off = 4;
    st->random_access = false;
    if (afc == 3) {
      const std::int32_t alen = b[4];
      if (alen > 183) continue;
      if (alen > 0) st->random_access = (b[5] & 0x40) != 0;
      // The field's length byte is not part of its count: 183 gives 188, which leaves no payload.
      off = 5 + alen;
      if (off >= TsPacket) continue;
    }
    const std::uint8_t* payload = b + off;
    std::int32_t plen = TsPacket - off;

    // An MPEG-4 descriptor says what an SL-packetised stream holds.
    const Tts_mp4_es* mp4 = st->mp4_systems ? TsMp4EsOfPid(st, pid) : nullptr;
    if (mp4) {
      if (rec->extra.empty() && !mp4->dsi.empty()) rec->extra = mp4->dsi;
      if (IsEsAudio(mp4->format) || IsEsVideo(mp4->format)) {
        rec->format = EsMpeg4SLStream;
        rec->subtype = mp4->format;
      }
    }
    st->last_pid = pid;
    const bool video = TsIsVideo(*rec), audio = TsIsAudio(*rec), sub = TsIsSub(*rec);
    const std::uint32_t pmtFormat = TsPmtFormat(st, pid);
    std::int32_t slot = -1, delivered = 0;
    if (!probe) {
      if (unitStart && (video || audio || sub)) rec->started = true;
      if (d->video && pid == d->video->id) slot = TsSlotVideo;
      else if (d->audio && pid == d->audio->id) slot = TsSlotAudio;
      else if (d->sub && pid == d->sub->id) slot = TsSlotSub;
      else if (sub) continue;
      // A unit start completes the packet before it. rec->pts still holds that earlier packet's
      // time here, as the new stamp is read further down.
      if (slot >= 0 && unitStart) {
        if (st->first_pts == 0) st->first_pts = rec->pts;
        st->last_pts = rec->pts;
        delivered = TsFillPacket(d, st, slot);
      }
      // Delivery leaves the slot without a packet, so a new one is needed before any payload is
      // added.
      if (slot >= 0 && !st->assembling[slot].pack) {
        TTsSlot& sl = st->assembling[slot];
        sl.pack = NewDemuxPacket(std::max(sl.alloc, 204));
        sl.offset = 0;
        if (!sl.pack) continue;
      }
    }
    if (pid == 0) {
      TsCollectSection(st->pat_section, unitStart, payload, plen);
      if (TsSectionStart(st->pat_section) >= 0) TsParsePat(st);
      continue;
    }
    if (rec->format == EsMpeg4SLSection) {
      const std::int32_t prog = TsProgramOfPid(st, pid, 0);
      auto map = std::find_if(st->pmts.begin(), st->pmts.end(), [&](const Tts_pmt& m) { return m.progid == prog; });
      if (map != st->pmts.end()) {
        TsCollectSection(rec->sl_section, unitStart, payload, plen);
        if (TsSectionStart(rec->sl_section) >= 0) TsParseSlSection(*map, rec->sl_section);
        // Once any descriptor is known, the lookup by PID near the top of the loop is switched on.
        st->mp4_systems |= !map->mp4es.empty();
      }
      continue;
    }
    const std::int32_t program = TsProgramOfPmtPid(st, pid);
    const bool selected = d->video && (pid == d->video->id || (d->audio && pid == d->audio->id) ||
                                       (d->sub && pid == d->sub->id));
    // A PID selected for playback is taken as a stream even if the tables also name it as a
    // program map.
    if (program >= 0 && !selected) {
      auto it = std::find_if(st->pmts.begin(), st->pmts.end(), [&](const Tts_pmt& m) { return m.progid == program; });
      if (it == st->pmts.end()) {
        st->pmts.emplace_back();
        st->pmts.back().progid = program;
        it = st->pmts.end() - 1;
      }
      TsCollectSection(it->section, unitStart, payload, plen);
      if (TsSectionStart(it->section) >= 0) TsParsePmt(st, it->section);
      continue;
    }
    if (!probe && slot < 0) continue;

    if (unitStart) {
      TTsPes pes;
      std::int64_t raw = -1;
      if (!TsParsePes(payload, plen, pmtFormat, pes, raw, mp4, rec)) {
        rec->synced = false;
        // The packet delivered above is already out, so it must be reported even though the new
        // header was unusable.
        if (delivered > 0) return delivered;
        continue;
      }
      // -1 marks a PES without a stated length; zero means that nothing more is expected.
      rec->payload_left = pes.unbounded ? -1 : pes.expected;
      if (audio || sub) {
        if (const char* lang = TsPmtLanguage(st, pid)) std::memcpy(rec->lang, lang, 4);
      }
      if (probe) {
        if (pes.format == EsUnknown) continue;
        rec->format = pes.format;
        pes.pid = pid;
        if (result) {
          *result = pes;
          result->start += off;  // within the packet buffer
        }
        return 1;
      }
      double ts = raw >= 0 ? unwrapped(st, raw) : 0;
      if (ts > 0) {
        rec->pts = rec->last_pts = ts;
      } else {
        // A PES without a stamp takes the last known time of its PID.
        ts = rec->last_pts;
      }
      d->filepos = pos;
      TTsSlot& sl = st->assembling[slot];
      // A PES usually spans many packets, so its size is cut to what this one holds: 184 payload
      // bytes with data from 14 on give at most 170.
      if (!appendPayload(sl, payload + pes.start, std::max(0, std::min(pes.size, plen - pes.start)))) continue;
      sl.pack->pts = ts;
      sl.pack->pos = pos;
      sl.pack->flags = st->random_access ? 1 : 0;
      // Subtitles are sparse; waiting for the next unit start would deliver them too late.
      if (slot == TsSlotSub && rec->payload_left == 0) {
        const std::int32_t n = TsFillPacket(d, st, slot);
        if (n > 0) return n;
      }
      // Reported only now, after the start of the new PES is stored; returning earlier would lose
      // the bytes just read.
      if (delivered > 0) return delivered;
      continue;
    }
    // A continuation: bounded PES take what they still expect; unbounded ones only for video.
    std::int32_t n = plen;
    if (rec->payload_left >= 0) {
      n = std::min(plen, rec->payload_left);
      rec->payload_left -= n;
    } else if (!video) {
      n = 0;
    }
    if (probe || n <= 0) continue;
    TTsSlot& sl = st->assembling[slot];
    if (!appendPayload(sl, payload, n)) continue;
    if (sl.offset >= kMaxAssembled || (slot == TsSlotSub && rec->payload_left == 0)) {
      // An oversized unit goes out in several pieces, each with the time of its PES.
      sl.pack->pts = rec->last_pts;
      if (TsFillPacket(d, st, slot) > 0) return 1;
    }
  }
}
