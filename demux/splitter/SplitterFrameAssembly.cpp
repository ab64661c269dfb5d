#include "demux/splitter/SplitterFrameAssembly.h"
#include <cstdint>
#include <cstring>
#include "demux/common/EsFormats.h"
#include "demux/common/VideoSequenceHeaders.h"
#include "demux/common/VideoStartCodes.h"
#include "demux/splitter/SplitterFormats.h"

namespace {

bool isH264(std::uint32_t format) { return format == EsH264Video || format == EsAvc1Video; }

Tdemux_packet* packetOf(const std::uint8_t* p, std::size_t len, double time, std::int32_t flags, std::int64_t pos) {
  Tdemux_packet* dp = NewDemuxPacket(std::int32_t(len));
  if (!dp) return nullptr;
  if (len) std::memcpy(dp->buffer, p, len);
  dp->pts = time;
  dp->flags = flags;
  dp->pos = pos;
  return dp;
}
}  // namespace

bool TVideoFrameAssembler::Applies(Tdemuxer* d) {
  const TSplitterDemuxerKind kind = SplitterDemuxerKind(d);
  if (kind != DemuxerKindMpegPS && kind != DemuxerKindMpegTS) return false;
  const Tdemux_video_header* sh = SelectedVideoHeader(d);
  if (!sh) return false;
  return sh->format == EsMpeg4Video || isH264(sh->format) || sh->format == EsVC1Video;
}

TVideoFrameAssembler::~TVideoFrameAssembler() = default;

Tdemux_packet* TVideoFrameAssembler::Next(Tdemuxer* d, Tdemux_stream* ds, bool& consumed) {
  consumed = false;
  const Tdemux_video_header* sh = SelectedVideoHeader(d);
  if (!sh) return nullptr;
  if (isH264(sh->format) && sh->bih && sh->bih->biCompression != EsFourCC("AVC1"))
    return startCodePath(d, ds, sh->format);
  if (isH264(sh->format)) {
    FLengthPrefix = sh->bih != nullptr;
    return nalPath(d, ds, consumed);
  }
  return startCodePath(d, ds, sh->format);
}

// Cuts FTail at its start codes (3 or 4 bytes); the unfinished last unit stays unless atEnd.
void TVideoFrameAssembler::cutUnits(bool atEnd) {
  const std::uint8_t* p = FTail.data();
  const std::size_t n = FTail.size();
  std::size_t unitStart = SIZE_MAX, consumedTo = 0;
  auto addUnit = [&](std::size_t from, std::size_t to) {
    if (to <= from) return;
    TUnit u;
    const std::size_t len = to - from;
    u.bytes.resize(len + 4);
    if (FLengthPrefix) {
      u.bytes[0] = std::uint8_t(len >> 24);
      u.bytes[1] = std::uint8_t(len >> 16);
      u.bytes[2] = std::uint8_t(len >> 8);
      u.bytes[3] = std::uint8_t(len);
    } else {
      u.bytes[0] = u.bytes[1] = u.bytes[2] = 0;
      u.bytes[3] = 1;
    }
    std::memcpy(u.bytes.data() + 4, p + from, len);
    // The first unit that starts in a packet takes its time (the stream's time for an untimed
    // packet) and flags; the units after it have none.
    u.time = FLastTime;
    u.timed = false;
    u.flags = 0;
    if (FPending && from >= FPendingFrom) {
      u.time = FPendingTime;
      u.timed = FPendingTimed;
      u.flags = FPendingFlags;
      FPending = false;
    }
    FLastTime = u.time;
    FUnits.push_back(std::move(u));
  };
  for (std::int32_t end = 0, at = FindStartCodeIn(p, std::int32_t(n), 0, end); at < std::int32_t(n);
       at = FindStartCodeIn(p, std::int32_t(n), at + 3, end)) {
    if (unitStart != SIZE_MAX) addUnit(unitStart, std::size_t(end));
    unitStart = std::size_t(at) + 3;
    consumedTo = std::size_t(at);
  }
  if (atEnd) {
    if (unitStart != SIZE_MAX) addUnit(unitStart, n);
    FTail.clear();
    return;
  }
  // Keep the unfinished unit with its start code at the front.
  if (unitStart != SIZE_MAX) {
    FTail.erase(FTail.begin(), FTail.begin() + std::ptrdiff_t(consumedTo));
    FPendingFrom = FPendingFrom > consumedTo ? FPendingFrom - consumedTo : 0;
  }
}

Tdemux_packet* TVideoFrameAssembler::joinedPicture(bool atEnd) {
  // A picture ends before a unit past the first that is a delimiter or starts a timed packet,
  // and, once a slice was seen, before what starts the next access unit: parameter sets, an
  // SEI, or a slice that is the first of its picture (first_mb_in_slice 0).
  std::size_t cut = 0;
  bool slice = false;
  for (std::size_t i = 0; i < FUnits.size() && !cut; ++i) {
    const TUnit& u = FUnits[i];
    const std::int32_t type = u.bytes.size() > 4 ? (u.bytes[4] & 0x1F) : 0;
    const bool firstSlice = (type == 1 || type == 5) && u.bytes.size() > 5 && (u.bytes[5] & 0x80);
    if (i > 0 && (type == 9 || u.timed || (slice && (type == 6 || type == 7 || type == 8 || firstSlice))))
      cut = i;
    if (type == 1 || type == 2 || type == 5) slice = true;
  }
  if (!cut && atEnd) cut = FUnits.size();
  if (!cut) return nullptr;
  std::size_t total = 0;
  for (std::size_t i = 0; i < cut; ++i) total += FUnits[i].bytes.size();
  Tdemux_packet* dp = NewDemuxPacket(std::int32_t(total));
  if (dp) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < cut; ++i) {
      std::memcpy(dp->buffer + at, FUnits[i].bytes.data(), FUnits[i].bytes.size());
      at += FUnits[i].bytes.size();
    }
    dp->pts = FUnits.front().time;
    dp->flags = FUnits.front().flags;
  }
  FUnits.erase(FUnits.begin(), FUnits.begin() + std::ptrdiff_t(cut));
  return dp;
}

Tdemux_packet* TVideoFrameAssembler::nalPath(Tdemuxer* d, Tdemux_stream* ds, bool& consumed) {
  if (Tdemux_packet* picture = joinedPicture(FEnded)) return picture;
  if (FEnded) return nullptr;
  if (!ds->current || FCurrentTaken) {
    if (!FillStreamBuffer(ds)) {
      // The end: the last unit and the last picture are delivered too.
      FEnded = true;
      cutUnits(true);
      return joinedPicture(true);
    }
  }
  const Tdemux_packet* dp = ds->current;
  FCurrentTaken = true;
  if (dp->buffer && dp->len > 0) {
    FPending = true;
    FPendingTimed = dp->pts != 0;
    FPendingTime = dp->pts != 0 ? dp->pts : ds->pts;
    FPendingFlags = dp->flags;
    FPendingFrom = FTail.size();
    FTail.insert(FTail.end(), dp->buffer, dp->buffer + dp->len);
    cutUnits(false);
  }
  consumed = true;
  return joinedPicture(false);
}

Tdemux_packet* TVideoFrameAssembler::startCodePath(Tdemuxer* d, Tdemux_stream* ds, std::uint32_t format) {
  if (FEnded) return nullptr;
  if (!EnsureVideoBuffer(d)) return nullptr;
  if (d->videobuf_len < 0 || d->videobuf_len > 0xFFFFF) d->videobuf_len = 0;
  const double time = ds->current ? (ds->current->pts != 0 ? ds->current->pts : ds->pts) : 0;
  const std::int32_t flags = ds->flags;
  const std::int64_t pos = ds->pos;
  Tdemux_video_header* sh = SelectedVideoHeader(d);
  bool done = false, ended = false;
  while (!done && d->videobuf_len < VideoBufferFill) {
    const std::int32_t code = SyncVideoPacket(ds);
    if (!code) {
      ended = true;
      break;
    }
    if (isH264(format) && d->videobuf_len > 0 && FSeenSlice) {
      // After a slice, a new picture starts at the first slice of the next one, an SEI or a delimiter.
      const std::int32_t nal = code & 0x1F;
      bool newPicture = nal == 6 || nal == 9;
      if (nal == 1 || nal == 2 || nal == 5) {
        // The first payload byte's top bit: first_mb_in_slice is 0.
        const std::int32_t at = d->videobuf_len;
        const std::int32_t len = ReadVideoPacket(ds);
        if (len <= 0) break;
        newPicture = len > 4 && (d->videobuffer[at + 4] & 0x80);
        if (newPicture) {
          Tdemux_packet* dp = packetOf(d->videobuffer, std::size_t(at), time, flags, pos);
          std::memmove(d->videobuffer, d->videobuffer + at, std::size_t(len));
          d->videobuf_len = len;
          FSeenSlice = true;
          return dp;
        }
        continue;
      }
      if (newPicture) {
        done = true;
        break;
      }
    }
    const std::int32_t at = d->videobuf_len;
    const std::int32_t len = ReadVideoPacket(ds);
    if (len <= 0) break;  // the buffer is full: what it holds is the picture
    if (isH264(format)) {
      const std::int32_t nal = code & 0x1F;
      if (nal == 1 || nal == 2 || nal == 5) FSeenSlice = true;
      if (nal == 7 && (code & 0x60) && sh) {
        TVideoSequenceInfo info{};
        ParseH264Sps(info, d->videobuffer + at + 5, len - 5);
        sh->seq_info = info;
        if (info.fps > 0) {
          sh->fps = info.fps / 10000;
          sh->frametime = 10000 / info.fps;
        }
      }
    } else if ((format == EsVC1Video && code == 0x10D) || (format != EsVC1Video && code == 0x1B6)) {
      done = true;
    }
  }
  // At the end the last picture is delivered too.
  if (ended) FEnded = true;
  if (d->videobuf_len <= 0) return nullptr;
  Tdemux_packet* dp = packetOf(d->videobuffer, std::size_t(d->videobuf_len), time,
                               format == EsVC1Video ? 1 : flags, pos);
  d->videobuf_len = 0;
  FSeenSlice = false;
  return dp;
}
