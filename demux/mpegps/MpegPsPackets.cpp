// Reading one program stream: the byte scan for start codes, synchronisation on packs, the PES
// header with its time stamps, and the choice of the stream a packet belongs to.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "demux/common/AdtsReframer.h"
#include "demux/common/AudioFrameHeaders.h"
#include "demux/common/EsFormats.h"
#include "demux/common/StreamReaders.h"
#include "demux/common/VideoSequenceHeaders.h"
#include "demux/mpegps/MpegPsInternal.h"
#include "platform/vcl/Stream.h"

namespace {
constexpr std::int64_t kCallScanLimit = 0x300000;
constexpr std::int64_t kAbandonScan = 4000000;
constexpr std::int32_t kReadBudget = 256;
constexpr std::int32_t kSkipUnselected = 2356;
constexpr std::int32_t kRead = 1, kNothing = 0, kBad = -1, kBadLength = -2;

// The format a stream map's stream type gives, 0 for types it does not name.
std::int32_t formatOfStreamType(std::int32_t type) {
  switch (type) {
    case 1: return std::int32_t(EsMpeg1Video);
    case 2: return std::int32_t(EsMpeg2Video);
    case 3: case 4: return std::int32_t(EsMpegAudio);
    case 15: case 17: return std::int32_t(EsAacAudio);
    case 16: return std::int32_t(EsMpeg4Video);
    case 27: case 32: return std::int32_t(EsH264Video);
    case 36: return std::int32_t(EsHevcVideo);
    case 129: return std::int32_t(EsAC3Audio);
    default: return 0;
  }
}

std::uint32_t formatOfNewAudioId(std::int32_t id) {
  std::uint32_t f = 0;
  if (id < 0x20) f = EsMpegAudio;
  else if (id >= 0x80 && id <= 0x9F) f = (id >= 0x88 && id <= 0x8F) ? EsDTSAudio : EsAC3Audio;
  else if (id >= 0xA0 && id <= 0xBF) f = EsLpcmAudio;
  if (id >= 0xC0) f = EsAC3Audio;
  if (id >= 0x98 && id <= 0x9F) f = EsDTSAudio;
  return f;
}

// A 33-bit time stamp from its 5 bytes; bit 32 is dropped and the rest read as signed.
std::int64_t decodeTimeStamp(Tdemuxer* d, const std::uint8_t* b) {
  if (!(b[0] & 1) || !(b[2] & 1) || !(b[4] & 1)) {
    ++d->mpeg_pts_error;
    return 0;
  }
  const std::uint32_t v = (std::uint32_t((b[0] >> 1) & 3) << 30) | (std::uint32_t(b[1]) << 22) |
                          (std::uint32_t(b[2] >> 1) << 15) | (std::uint32_t(b[3]) << 7) | (b[4] >> 1);
  const std::int32_t t = std::int32_t(v);
  return t < 0 ? 0 : t;
}

// The time stamp relative to the file's base second. During the header read the base is the
// earliest whole second met: a sound-only file's first fill reads far ahead, and a base taken
// from the last stamp read would put everything before it at 0.
std::int64_t relativeTime(TMpegPsState* st, std::int64_t t) {
  if (!st->base_fixed) {
    if (!st->base_set || t - t % 90000 < st->base) st->base = t - t % 90000;
    st->base_set = true;
    return t % 90000;
  }
  const std::int64_t r = t - st->base;
  return r < 0 ? 0 : r;
}

}  // namespace

void PsCountStartCode(Tdemuxer* d, std::int32_t code) {
  if (code == 0x100) ++d->num_elementary_packets100;
  else if (code == 0x101) ++d->num_elementary_packets101;
  else if (code >= 0x120 && code <= 0x12F) ++d->num_elementary_packets12x;
  else if (code == 0x1B3 || code == 0x1B8) ++d->num_mpeg12_startcode;
  else if (code == 0x1B6) ++d->num_elementary_packets1B6;
  else if (code == 0x1BD || (code >= 0x1C0 && code <= 0x1EF)) ++d->num_elementary_packetsPES;
  if (code >= 0x100 && code <= 0x1AF) {
    const std::int32_t nal = code & ~0x60 & 0xFF;
    const bool ref = (code & 0x60) != 0;
    switch (nal) {
      case 1: ++d->num_h264_slice; break;
      case 2: ++d->num_h264_dpa; break;
      case 3: ++d->num_h264_dpb; break;
      case 4: ++d->num_h264_dpc; break;
      case 5: if (ref) ++d->num_h264_idr; break;
      case 7: if (ref) ++d->num_h264_sps; break;
      case 8: if (ref) ++d->num_h264_pps; break;
      default: break;
    }
  }
}

namespace {

// The mux rate of the pack header ahead (read without moving); false at a missing marker.
bool readMuxRate(TStream* s, TMpegPsState* st) {
  const std::int64_t at = StreamTell(s);
  std::uint8_t b[100] = {};
  const std::int32_t got = StreamRead(s, b, sizeof b);
  StreamSeek(s, at);
  if (got < 12) return false;
  std::uint32_t rate = 0;
  if ((b[0] >> 4) == 2) {  // MPEG-1: '0010', SCR with three markers, marker, rate, marker
    if (!(b[0] & 1) || !(b[2] & 1) || !(b[4] & 1) || !(b[5] & 0x80) || !(b[7] & 1)) return false;
    rate = (std::uint32_t(b[5] & 0x7F) << 15) | (b[6] << 7) | (b[7] >> 1);
  } else if ((b[0] >> 6) == 1) {  // MPEG-2: '01', SCR and its extension, rate, two markers
    if (!(b[0] & 4) || !(b[2] & 4) || !(b[4] & 4) || !(b[5] & 1) || (b[8] & 3) != 3) return false;
    rate = (std::uint32_t(b[6]) << 14) | (b[7] << 6) | (b[8] >> 2);
  } else {
    return false;
  }
  st->mux_rate = std::int32_t(rate * 400 / 8);
  st->mux_rate_known = true;
  return true;
}

void readStreamMap(TStream* s, TMpegPsState* st, std::int32_t len) {
  std::int32_t left = len;
  auto skip = [&](std::int32_t n) {
    n = std::max(0, std::min(n, left));
    StreamSkip(s, n);
    left -= n;
  };
  const std::int32_t first = StreamReadChar(s);
  --left;
  if (first < 0 || !(first & 0x80)) {
    skip(left);
    return;
  }
  skip(1);
  skip(std::int32_t(StreamReadWordBE(s)));
  left -= 2;
  std::int32_t mapLen = std::min<std::int32_t>(std::int32_t(StreamReadWordBE(s)), left - 2);
  left -= 2;
  while (mapLen >= 4 && left >= 4) {
    const std::int32_t type = StreamReadChar(s), id = StreamReadChar(s);
    const std::int32_t info = std::int32_t(StreamReadWordBE(s));
    left -= 4;
    mapLen -= 4;
    if (id >= 0xB0 && id <= 0xEF) st->es_map[id - 0xB0] = formatOfStreamType(type);
    skip(info);
    mapLen -= info;
  }
  skip(left);  // the rest of the map and the CRC
}

Tdemux_video_header* videoHeaderOf(Tdemuxer* d, std::int32_t id) {
  if (!d->v_streams[id]) {
    Tdemux_video_header* sh = NewVideoHeader(d, id);
    if (sh) sh->seq_info.mpeg1 = TVideoSequenceInfo::NoSequenceHeader;
  }
  return d->v_streams[id];
}

Tdemux_audio_header* audioHeaderOf(Tdemuxer* d, TMpegPsState* st, std::int32_t id) {
  if (!d->a_streams[id] && NewAudioHeader(d, id)) {
    d->a_streams[id]->format = formatOfNewAudioId(id);
    st->a_stream_ids.push_back(id);
  }
  return d->a_streams[id];
}

// Takes the stream for an id when it still takes the first one met; whether the id is its own.
bool selects(Tdemux_stream* ds, std::int32_t id) {
  if (ds->id == Tdemux_stream::StreamIdFirst) ds->id = id;
  return ds->id == id;
}

struct TPesHeader {
  std::int64_t t = 0;
  bool timed = false;
  std::int32_t extension = -1;  // stream id extension of 1FDh
};

// The PES header after the length; left is the packet bytes that remain. kRead or kBad.
std::int32_t readPesHeader(Tdemuxer* d, TMpegPsState* st, std::int32_t code, std::int32_t& left, TPesHeader& h) {
  TStream* s = d->stream;
  std::uint8_t b[10];
  auto take = [&](std::uint8_t* dst, std::int32_t n) {
    if (n > left) return false;
    left -= n;
    return StreamRead(s, dst, n) == n;
  };
  std::int32_t c;
  do {
    if (!take(b, 1)) return kBad;
    c = b[0];
  } while (c == 0xFF);
  if ((c >> 6) == 1) {  // STD buffer
    if (!take(b, 2)) return kBad;
    c = b[1];
  }
  if ((c >> 4) == 2) {
    b[0] = std::uint8_t(c);
    if (!take(b + 1, 4)) return kBad;
    h.t = decodeTimeStamp(d, b);
    h.timed = true;
  } else if ((c >> 4) == 3) {
    b[0] = std::uint8_t(c);
    if (!take(b + 1, 9)) return kBad;
    if ((b[5] >> 4) == 1) {
      h.t = decodeTimeStamp(d, b);
      h.timed = true;
    }
  } else if ((c >> 6) == 2) {
    if (!take(b, 2)) return kBad;
    const std::int32_t flags = b[0], hlen = b[1];
    if (hlen > left) return kBad;
    std::uint8_t hdr[256];
    if (!take(hdr, hlen)) return kBad;
    const std::int32_t ptsdts = flags >> 6;
    std::int32_t off = 0;
    if (ptsdts == 2 && hlen >= 5) {
      h.t = decodeTimeStamp(d, hdr);
      h.timed = true;
      off = 5;
    } else if (ptsdts == 3 && hlen >= 10) {
      h.t = decodeTimeStamp(d, hdr);
      h.timed = true;
      off = 10;
    }
    if (code == 0x1FD && (flags & 0x3F) == 0x01 && hlen - off >= 3) {
      const std::int32_t ext = hdr[off++];
      if ((ext & 0x0F) != 0x0F) return kBad;
      if (ext & 0x80) off += 16;
      if ((ext & 0x40) && off < hlen) off += 1 + hdr[off];
      if (ext & 0x20) off += 2;
      if (ext & 0x10) off += 2;
      if (off + 2 > hlen || hdr[off] != 0x81 || hdr[off + 1] < 0x55 || hdr[off + 1] > 0x5F) return kBad;
      h.extension = hdr[off + 1];
    }
  } else if (c != 0x0F) {
    return kBad;
  }
  if (h.timed) h.t = relativeTime(st, h.t);
  return kRead;
}

// Reads len payload bytes into a packet queued on ds; unlike ReadStreamPacket, a read cut short
// by the end of the file queues only the bytes that came, and a packet that cannot be had
// still moves the source past its payload.
void queuePayload(Tdemuxer* d, Tdemux_stream* ds, std::int32_t len, double pts, std::int64_t pos, std::int32_t flags) {
  Tdemux_packet* dp = NewDemuxPacket(len);
  if (!dp) {
    StreamSkip(d->stream, len);
    return;
  }
  const std::int32_t got = std::max(StreamRead(d->stream, dp->buffer, len), 0);
  ResizeDemuxPacket(dp, got);
  dp->pts = pts;
  dp->pos = pos;
  dp->flags = flags;
  AddStreamPacket(ds, dp);
}

std::int32_t readPacket(Tdemuxer* d, TMpegPsState* st, std::int32_t code, std::int64_t filepos) {
  TStream* s = d->stream;
  if (code == 0x1BA) {
    // A pack header queues nothing; the first one gives the mux rate.
    if (!st->mux_rate_known) readMuxRate(s, st);
    return kBad;
  }
  if (!((code >= 0x1BC && code <= 0x1EF) || code == 0x1FD)) return kBad;
  std::int32_t len = std::int32_t(StreamReadWordBE(s));
  if (code == 0x1BE || code == 0x1BF) {
    StreamSkip(s, len);  // padding and navigation data hold no packets
    return kBad;
  }
  if (len == 0 || len > PsMaxPayload) return kBadLength;
  d->mpeg_pts_error = 0;
  if (code == 0x1BC) {
    readStreamMap(s, st, len);
    return kNothing;
  }
  TPesHeader h;
  if (readPesHeader(d, st, code, len, h) != kRead) return kBad;
  if (len < 1 || len > PsMaxPayload) return kBad;

  Tdemux_stream* ds = nullptr;
  bool aac = false, lpcm = false;
  if (code == 0x1FD) {
    if (h.extension >= 0) {
      Tdemux_video_header* sh = videoHeaderOf(d, h.extension);
      if (sh && selects(d->video, h.extension)) {
        sh->format = EsVC1Video;
        ds = d->video;
      }
    }
  } else if (code == 0x1BD) {
    const std::int64_t at = StreamTell(s);
    std::uint8_t peek[2] = {};
    StreamRead(s, peek, 2);
    StreamSeek(s, at);
    const bool bareAc3 = peek[0] == 0x0B && peek[1] == 0x77;
    std::int32_t sub = 0x80;
    if (!bareAc3) {
      sub = StreamReadChar(s);
      --len;
    }
    if (sub >= 0x20 && sub <= 0x3F) {
      const std::int32_t sid = sub & 0x1F;
      if (!d->s_streams[sid]) NewSubHeader(d, sid, 20);
      if (selects(d->sub, sid)) ds = d->sub;
    } else if (sub >= 0x80 && sub <= 0xCF) {
      Tdemux_audio_header* sh = audioHeaderOf(d, st, sub);
      if (sh && selects(d->audio, sub)) {
        ds = d->audio;
        if (!bareAc3 && len >= 3) {
          StreamSkip(s, 3);  // frame count and first access unit
          len -= 3;
        }
        lpcm = sh->format == EsLpcmAudio;
        if (lpcm && len >= 3) {
          if (!sh->codec_header) sh->codec_header = static_cast<std::uint8_t*>(std::calloc(1, 3));
          if (sh->codec_header) {
            StreamRead(s, sh->codec_header, 3);
            sh->codec_header_len = 3;
          } else {
            StreamSkip(s, 3);
          }
          len -= 3;
        }
      }
    }
  } else if (code >= 0x1C0 && code <= 0x1DF) {
    const std::int32_t aid = code - 0x1C0;
    Tdemux_audio_header* sh = audioHeaderOf(d, st, aid);
    if (sh && st->es_map[code - 0x1B0]) sh->format = std::uint32_t(st->es_map[code - 0x1B0]);
    if (sh && selects(d->audio, aid)) {
      ds = d->audio;
      aac = sh->format == EsAacAudio;
    }
  } else if (code >= 0x1E0 && code <= 0x1EF) {
    const std::int32_t vid = code - 0x1E0;
    Tdemux_video_header* sh = videoHeaderOf(d, vid);
    if (sh && st->es_map[code - 0x1B0]) sh->format = std::uint32_t(st->es_map[code - 0x1B0]);
    if (sh && selects(d->video, vid)) ds = d->video;
  }
  if (!ds || len <= 0) {
    // Short packets of other streams are passed over at once, long ones left to the scan.
    if (len > 0 && len <= kSkipUnselected) StreamSkip(s, len);
    return kNothing;
  }

  std::int64_t t = h.timed ? h.t : 0;
  // A broken stamp after a seek in a file without measured times: the byte position's time.
  if (!d->probe && !st->duration_valid && st->seek_time != 0 && st->mux_rate > 0 && d->mpeg_pts_error > 0)
    t = filepos * 90000 / st->mux_rate;
  if (t == 0 && ds == d->video) {
    const Tdemux_video_header* sh = static_cast<const Tdemux_video_header*>(d->video->sh);
    if (!sh && d->video->id >= 0) sh = d->v_streams[d->video->id];
    if (sh && sh->fps > 0 && (sh->format == EsAvc1Video || sh->format == EsH264Video || sh->format == EsMpeg4Video))
      t = st->last_video_pts + std::llround(90000 / sh->fps);
  }
  const double pts = double(t) / 90000;
  if (aac) {
    Tdemux_packet* dp = NewDemuxPacket(len);
    if (dp) {
      const std::int32_t got = std::max(StreamRead(s, dp->buffer, len), 0);
      ReframeAdtsPayload(ds, dp->buffer, got, pts, filepos);
      FreeDemuxPacket(dp);
    } else {
      StreamSkip(s, len);
    }
  } else {
    queuePayload(d, ds, len, pts, filepos, t != 0 ? 1 : 0);
  }
  if (h.timed) {
    st->last_pts = pts;
    if (ds == d->video) st->last_video_pts = t;
  }
  return kRead;
}

// Reads on from a 32-bit window to the next start code; false at the end of the source.
bool scanToStartCode(Tdemuxer* d, std::uint32_t& window) {
  TStream* s = d->stream;
  while ((window & 0xFFFFFF00) != 0x100) {
    const std::int32_t c = StreamReadChar(s);
    if (c == StreamEndOfData) return false;
    window = (window << 8) | std::uint32_t(c);
    // MPEG audio frames seen while out of step suggest a raw audio file.
    if ((window >> 21) == 0x7FF && IsMpegAudioHeader(SwapDword(window))) ++d->num_mp3audio_packets;
  }
  return true;
}
}  // namespace

void PsResetCounters(Tdemuxer* d) {
  d->num_elementary_packets100 = d->num_elementary_packets101 = d->num_elementary_packets12x = 0;
  d->num_elementary_packets1B6 = d->num_elementary_packetsPES = d->num_mpeg12_startcode = 0;
  d->num_h264_slice = d->num_h264_dpa = d->num_h264_dpb = d->num_h264_dpc = 0;
  d->num_h264_idr = d->num_h264_sps = d->num_h264_pps = 0;
  d->num_mp3audio_packets = 0;
}

std::int32_t PsFillBuffer(Tdemuxer* d, Tdemux_stream*) {
  TMpegPsState* st = PsState(d);
  if (!st) return 0;
  TStream* s = d->stream;
  const std::int64_t start = StreamTell(s);
  std::int32_t budget = kReadBudget;
  for (;;) {
    std::int64_t filepos = StreamTell(s);
    d->filepos = filepos;
    if (filepos - start > kCallScanLimit || (d->probe && d->movi_end > 0 && filepos > d->movi_end)) return 0;
    std::uint32_t window = StreamReadDwordBE(s);
    if (StreamEof(s) && StreamTell(s) - filepos < 4) return 0;
    if (window < 0x100 || window > 0x1FF) {
      if (!scanToStartCode(d, window)) return 0;
      filepos = StreamTell(s) - 4;
      d->filepos = filepos;
    }
    const std::int32_t code = std::int32_t(window);
    if (d->synced == 0) {
      if (code == 0x1BA) d->synced = 1;
    } else if (d->synced == 1) {
      if (code == 0x1BB || code == 0x1BD || (code >= 0x1C0 && code <= 0x1EF)) {
        d->synced = 2;
        PsResetCounters(d);
      } else if (code != 0x1BA) {
        d->synced = 0;
      }
    }
    if (d->synced < 2 && d->synced != 3) {
      PsCountStartCode(d, code);
      if ((filepos > kAbandonScan && ((d->num_elementary_packets100 > 50 && d->num_elementary_packets101 > 50) ||
                                      d->num_elementary_packetsPES > 50)) ||
          (d->num_mp3audio_packets > 100 && d->num_elementary_packets100 < 10)) {
        StreamSeek(s, s->GetSize());
        return 0;
      }
      continue;
    }
    const std::int32_t r = readPacket(d, st, code, filepos);
    if (d->synced == 3) d->synced = r == kRead ? 2 : 0;
    if (r == kRead) break;
    if (r == kNothing && --budget <= 0) {
      StreamSeek(s, s->GetSize());
      return 0;
    }
  }
  return StreamEof(s) ? 0 : 1;
}
