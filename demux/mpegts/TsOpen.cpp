// Opening a transport stream: which PIDs play, their headers, the duration; seeking, the
// control commands, the thumbnail clone and closing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include "demux/common/AdtsReframer.h"
#include "demux/common/SeekBack.h"
#include "demux/common/StreamReaders.h"
#include "demux/common/VideoStartCodes.h"
#include "demux/mpegts/MpegTsDemuxer.h"
#include "demux/mpegts/TsInternal.h"
#include "demux/sniffer/ContainerSniffer.h"
#include "foundation/baseutils/AC3DTSHeaders.h"
#include "platform/vcl/Stream.h"

namespace {
constexpr std::int64_t kProbeSize = 4000000;
constexpr std::int64_t kNoTablesLimit = 1000000;
// Audio PES packets counted without any video before detection settles for a file with sound only.
constexpr std::int32_t kAudioOnlyPes = 3480;
constexpr std::int64_t kTailBytes = 2 * 1024 * 1024;
constexpr double kDefaultByteRate = 174300;
constexpr std::int32_t kCtrlFreeAudio = 12, kCtrlFreeVideo = 13, kCtrlFreeSub = 14, kCtrlProgramPartner = 16;

// Requested PIDs go in and chosen ones come out. -1 takes the first suitable stream, and an audio
// PID of -2 means no audio at all. prog stays 0 until a chosen PID settles the program.
struct TTsDetect {
  std::uint32_t afmt = EsUnknown, vfmt = EsUnknown, sfmt = EsUnknown;
  std::int32_t apid = -1, vpid = -1, spid = -1;
  std::int32_t prog = 0;
};

// AC-3 frames that follow one another in collected private-stream data.
std::int32_t countAc3Frames(const std::vector<std::uint8_t>& b) {
  std::int32_t frames = 0;
  // Seven bytes must be left for the header test. A recognised frame is jumped over whole and
  // anything else moves on by one byte, so data that begins in the middle of a frame still locks
  // on. The last frame counts even if its tail is yet to come.
  for (std::size_t i = 0; i + 7 <= b.size();) {
    std::int32_t rate = 0, bitRate = 0, channels = 0;
    const std::int32_t size = b[i] == 0x0B && b[i + 1] == 0x77 && (b[i + 5] >> 3) <= 10
                                  ? ParseAC3Header(b.data() + i, rate, bitRate, channels)
                                  : 0;
    if (size > 6 && size <= 3840) {
      ++frames;
      i += std::size_t(size);
    } else {
      ++i;
    }
  }
  return frames;
}

bool acceptedAudio(std::uint32_t f) {
  return f == EsMpegAudio || f == EsAC3Audio || f == EsDTSAudio || f == EsLpcmAudio || f == EsAacAudio ||
         f == EsLatmAudio;
}

// Needed after every jump in the file: with synced off, TsParse ignores a PID until its next unit
// start. Formats, languages and the started marks survive, since the open relies on them later.
void resetPidRecords(Tts_priv* st) {
  for (auto& rec : st->pids)
    if (rec) {
      rec->payload_left = 0;
      rec->pts = rec->last_pts = 0;
      rec->last_cc = -1;
      rec->synced = false;
    }
}

void emptyStreams(Tdemuxer* d) {
  for (Tdemux_stream* ds : {d->audio, d->video, d->sub})
    if (ds) {
      FreeStreamPackets(ds);
      ds->eof = 0;
    }
  ResetAdtsReframer(d->audio);
}

// Looks at PES headers through the probing mode of TsParse until one stream of each kind is found
// or a limit is reached. Besides det it marks the chosen records as started, which openVideo and
// openAudio use to pick their PIDs.
void detectStreams(Tdemuxer* d, Tts_priv* st, TTsDetect& det) {
  TStream* s = d->stream;
  st->last_pid = TsNoPid;
  std::map<std::int32_t, std::vector<std::uint8_t>> privateData;
  const std::int64_t start = StreamTell(s);
  bool video = false, audio = false, sub = false;
  std::int32_t audioPes = 0;
  while (!(video && audio && sub) && StreamTell(s) - start <= kProbeSize) {
    TTsPes pes;
    if (!TsParse(d, &pes, true)) break;
    Tts_pid_stream* rec = TsPidRecord(st, pes.pid);
    std::uint32_t fmt = pes.format;
    if (fmt == EsPrivateStream1 && !audio && det.apid != -2) {
      // One piece may be too short to show a frame, so the bytes are gathered per PID. They are
      // copied at once because the next TsParse overwrites st->packet.
      std::vector<std::uint8_t>& buf = privateData[pes.pid];
      if (buf.size() < 65536) buf.insert(buf.end(), st->packet + pes.start, st->packet + pes.start + pes.size);
      if (countAc3Frames(buf) >= 1) {
        fmt = EsAC3Audio;
        rec->format = EsAC3Audio;
      }
    }
    // The kind tests take a whole record, so the format under test is put into a copy.
    Tts_pid_stream kind = *rec;
    kind.format = fmt;
    const bool isVideo = TsIsVideo(kind), isAudio = TsIsAudio(kind) && fmt != EsPrivateStream1,
               isSub = fmt == EsDvdSubpicture || fmt == EsDvbSubtitle;
    // An SL-packetised stream is what its descriptor names.
    if (fmt == EsMpeg4SLStream) fmt = rec->subtype;
    if (!isVideo && !isAudio && !isSub) continue;
    if (isAudio && det.apid == -2) continue;
    // The first chosen PID's program is the one that plays; other programs are passed over.
    const std::int32_t prog = TsProgramOfPid(st, pes.pid, det.prog);
    // A PID that belongs to another program is passed over, but one that no program lists is still
    // accepted, so streams with incomplete tables can play.
    if (det.prog > 0 && prog < 0 && TsProgramOfPid(st, pes.pid, 0) >= 0) continue;
    if (det.prog == 0 && prog > 0) det.prog = prog;
    if (isVideo && !video && (det.vpid < 0 || det.vpid == pes.pid)) {
      det.vfmt = fmt;
      det.vpid = pes.pid;
      rec->started = true;
      video = true;
    }
    if (isAudio && (det.apid < 0 || det.apid == pes.pid)) {
      if (!audio) {
        det.afmt = fmt;
        det.apid = pes.pid;
        rec->started = true;
        audio = true;
      }
      if (pes.pid == det.apid && !video && ++audioPes >= kAudioOnlyPes) break;
    }
    if (isSub && !sub && (det.spid < 0 || det.spid == pes.pid)) {
      det.sfmt = fmt;
      det.spid = pes.pid;
      rec->started = true;
      sub = true;
    }
    // Without program maps there is no telling whether subtitles exist, so past the first 1000000
    // bytes video and audio are enough.
    if (st->pmts.empty() && video && audio && StreamTell(s) >= kNoTablesLimit) break;
  }
  if (!video) det.vfmt = EsUnknown;
  if (!acceptedAudio(det.afmt)) det.afmt = EsUnknown;
  if (det.sfmt != EsDvdSubpicture && det.sfmt != EsDvbSubtitle) det.sfmt = EsUnknown;
  resetPidRecords(st);
}

// Gives each started video PID a header by reading from the beginning of the file, until a probe
// says to stop. The lowest PID tried becomes the selected one. False is returned only when the
// video buffer cannot be had.
bool openVideo(Tdemuxer* d, Tts_priv* st, const TTsDetect& det) {
  std::int32_t first = -1;
  for (std::int32_t pid = 0; pid < TsPidCount && det.vfmt != EsUnknown; ++pid) {
    Tts_pid_stream* rec = st->pids[std::size_t(pid)].get();
    if (!rec || !rec->started || !TsIsVideo(*rec)) continue;
    // The ID must be set before reading, as TsParse assembles packets only for the selected PIDs.
    d->video->id = pid;
    TsSeek(d, SeekAbsolute, 0, 0);
    Tdemux_video_header* sh = d->v_streams[pid] ? d->v_streams[pid] : NewVideoHeader(d, pid);
    if (!sh) continue;
    sh->format = det.vfmt;
    sh->seq_info.mpeg1 = TVideoSequenceInfo::NoSequenceHeader;
    d->video->sh = sh;
    sh->ds = d->video;
    FillStreamBuffer(d->video);
    if (!EnsureVideoBuffer(d)) return false;
    ResetVideoBuffer(d);
    const bool more = TsProbeVideoHeader(d, sh);
    if (first < 0) first = pid;
    if (!more) break;
  }
  // When no PID got as far as a probe, the detected one is kept; -1 means no video.
  d->video->id = first >= 0 ? first : (det.vfmt != EsUnknown ? det.vpid : -1);
  // The loop leaves sh on the last PID tried, so it is put back to the selected one.
  if (d->video->id >= 0 && d->v_streams[d->video->id]) d->video->sh = d->v_streams[d->video->id];
  return true;
}

void openAudio(Tdemuxer* d, Tts_priv* st, const TTsDetect& det) {
  std::int32_t first = -1;
  for (std::int32_t pid = 0; pid < TsPidCount && det.afmt != EsUnknown; ++pid) {
    Tts_pid_stream* rec = st->pids[std::size_t(pid)].get();
    if (!rec) continue;
    // Detection changed only the PIDs in which it found frames itself; other private streams take
    // the same format here.
    if (rec->format == EsPrivateStream1 && det.afmt == EsAC3Audio) rec->format = EsAC3Audio;
    if (!(IsEsAudio(rec->format) || (rec->format == EsMpeg4SLStream && IsEsAudio(rec->subtype)))) continue;
    // Outside probing TsParse also marks PIDs as started, so audio tracks met while openVideo was
    // reading get a header too, not just the detected one. This is why video is opened first.
    if (!rec->started && pid != det.apid) continue;
    d->audio->id = pid;
    TsSeek(d, SeekAbsolute, 0, 0);
    // Codec data left by the track tried before must not be carried over to this one.
    std::free(d->audio->codecdata);
    d->audio->codecdata = nullptr;
    d->audio->codeclen = 0;
    Tdemux_audio_header* sh = d->a_streams[pid] ? d->a_streams[pid] : NewAudioHeader(d, pid);
    if (!sh) continue;
    sh->format = rec->format == EsMpeg4SLStream ? rec->subtype : rec->format;
    if (rec->lang[0]) {
      // Going through an unsigned byte keeps values above 127 from being sign-extended.
      for (int i = 0; i < 3; ++i) sh->lang[i] = char16_t(std::uint8_t(rec->lang[i]));
      sh->lang[3] = 0;
    }
    d->audio->sh = sh;
    sh->ds = d->audio;
    FillStreamBuffer(d->audio);
    TsProbeAudio(d, sh);
    if (first < 0) first = pid;
  }
  d->audio->id = first >= 0 ? first : (det.afmt != EsUnknown ? det.apid : -1);
  if (d->audio->id >= 0 && d->a_streams[d->audio->id]) d->audio->sh = d->a_streams[d->audio->id];
}

void openSubtitles(Tdemuxer* d, Tts_priv* st, const TTsDetect& det) {
  std::int32_t first = -1;
  for (std::int32_t pid = 0; pid < TsPidCount && det.sfmt != EsUnknown; ++pid) {
    Tts_pid_stream* rec = st->pids[std::size_t(pid)].get();
    if (!rec || (rec->format != EsDvdSubpicture && rec->format != EsDvbSubtitle)) continue;
    if (!d->s_streams[pid]) NewSubHeader(d, pid, rec->format == EsDvdSubpicture ? 20 : 30);
    if (first < 0) first = pid;
  }
  d->sub->id = first >= 0 ? first : (det.sfmt != EsUnknown ? det.spid : -1);
}

// A negative count reads to the end of the data. The loop body is empty because reading itself
// moves st->last_pts along in TsParse.
double lastVideoTime(Tdemuxer* d, Tts_priv* st, std::int32_t packets) {
  for (std::int32_t i = 0; (packets < 0 || i < packets) && FillStreamBuffer(d->video); ++i) {
  }
  return std::max({st->last_pts, st->vstats.first, st->vstats.last});
}

void measureDuration(Tdemuxer* d, Tts_priv* st) {
  TStream* s = d->stream;
  const std::int64_t size = s->GetSize();
  // Cleared so that a positive value afterwards proves the tail held a time stamp.
  st->last_pts = 0;
  TsSeek(d, SeekAbsolute, 0, 0);
  // TsSeek has just reset all reading state; this then moves only the byte position. It may fall
  // inside a packet, from which TsParse finds its way back to a sync byte.
  StreamSeek(s, std::max<std::int64_t>(0, size - kTailBytes));
  double end = lastVideoTime(d, st, -1);
  if (st->last_pts <= 0) {
    TsSeek(d, SeekAbsolute, 0, 0);
    StreamSeek(s, size / 2);
    const double mid = lastVideoTime(d, st, 5);
    // With no stamp in the tail, the time at the middle is extrapolated: a start of 10 s and a
    // middle of 40 s give 10 + 2 * 30 = 70 s, a duration of 60 s.
    end = st->first_pts + 2 * (mid - st->first_pts);
  }
  st->end_pts = end;
  st->duration = end > st->first_pts ? end - st->first_pts : 0;
}

// Detection, video, audio, subtitles and duration run in this order because each uses what the
// earlier ones left in the records. They all move the stream, so the end of the function puts it
// back to the start with empty queues.
std::int32_t tsOpen(Tdemuxer* d) {
  TStream* s = d->stream;
  StreamReset(s);
  StreamSeek(s, 0);
  const std::int32_t size = TsCheckFile(d);
  if (!size) return 0;
  auto* st = new Tts_priv();
  d->priv = st;
  st->packet_size = size;
  st->assembling[TsSlotAudio].ds = d->audio;
  st->assembling[TsSlotVideo].ds = d->video;
  st->assembling[TsSlotSub].ds = d->sub;
  TTsDetect det;
  det.apid = d->audio->id;
  det.vpid = d->video->id;
  det.spid = d->sub->id;
  detectStreams(d, st, det);
  // The requested PIDs are already in det. With the IDs cleared, the reads in openVideo assemble
  // packets for its own PID and no other.
  d->audio->id = d->video->id = d->sub->id = -1;
  st->prog = det.prog;
  d->movi_start = 0;
  StreamSeek(s, 0);
  if (!openVideo(d, st, det)) return 0;
  openAudio(d, st, det);
  if (d->video->id >= 0) {
    std::int32_t partner = d->video->id;
    // Sound from the program of the chosen picture is preferred over the first audio PID. The
    // partner can be another video stream or -1, hence the tests.
    if (d->demux_control(d, kCtrlProgramPartner, &partner) == 1 && partner >= 0 && partner != d->video->id &&
        d->a_streams[partner])
      d->audio->id = partner;
  }
  openSubtitles(d, st, det);
  st->last_pid = TsNoPid;
  TsFreeSlots(st, true, true, true);
  st->assembling[TsSlotAudio].alloc = 1536;
  st->assembling[TsSlotVideo].alloc = st->assembling[TsSlotSub].alloc = 32767;
  if (d->seekable) measureDuration(d, st);
  StreamSeek(s, 0);
  // A half-collected section must not be continued with bytes from the start of the file.
  st->pat_section.len = 0;
  for (Tts_pmt& m : st->pmts) m.section.len = 0;
  d->filepos = 0;
  TsFlushStreams(d, st);
  emptyStreams(d);
  resetPidRecords(st);
  StreamSeek(s, 0);
  st->opened = true;
  return 1;
}

// The stream asked for is ignored: one call reads until a packet of any selected stream is ready,
// so the caller may have to call again for its own.
std::int32_t tsFillBuffer(Tdemuxer* d, Tdemux_stream*) {
  Tts_priv* st = TsState(d);
  return st && TsParse(d, nullptr, false) != 0 ? 1 : 0;
}

std::int32_t tsControl(Tdemuxer* d, std::int32_t cmd, void* arg) {
  Tts_priv* st = TsState(d);
  switch (cmd) {
    case DemuxCtrlTimeLength:
      if (!st) return DemuxCtrlUnknown;
      *static_cast<double*>(arg) = st->duration;
      return DemuxCtrlEstimate;
    case kCtrlFreeAudio:
    case kCtrlFreeVideo:
    case kCtrlFreeSub:
      if (st) TsFreeSlots(st, cmd == kCtrlFreeAudio, cmd == kCtrlFreeVideo, cmd == kCtrlFreeSub);
      return DemuxCtrlNotImplemented;
    // The argument is both input and output: a PID goes in, another stream of its program comes
    // out. If that program has no other opened stream, the result is -1 and the return value still
    // 1.
    case kCtrlProgramPartner: {
      if (!st) return DemuxCtrlNotImplemented;
      auto* pid = static_cast<std::int32_t*>(arg);
      for (const Tts_pmt& m : st->pmts) {
        if (std::none_of(m.es.begin(), m.es.end(), [&](const Tts_pmt_es& e) { return e.pid == *pid; })) continue;
        std::int32_t other = -1;
        bool met = false;
        for (const Tts_pmt_es& e : m.es) {
          if (e.pid == *pid) met = true;
          else if (d->a_streams[e.pid] || d->v_streams[e.pid]) other = e.pid;
          // Stops once the PID itself and a candidate were both seen. With streams 100, 101 and
          // 102 all opened, 100 gives 101, and 102 gives 101 as well, the last one before it.
          if (met && other >= 0) break;
        }
        *pid = other;
        return 1;
      }
      return DemuxCtrlNotImplemented;
    }
    default:
      return DemuxCtrlNotImplemented;
  }
}

void tsClose(Tdemuxer* d) {
  Tts_priv* st = TsState(d);
  if (!st) return;
  TsFreeSlots(st, true, true, true);
  delete st;
  d->priv = nullptr;
}

// The copy for thumbnails keeps its own PID records and no packets being assembled.
void tsClone(Tdemuxer* copy) {
  // On entry the copy still points at the state of the original, which stays its owner; the
  // pointer is replaced at the end and the old state must not be freed here.
  const Tts_priv* original = TsState(copy);
  if (!original) return;
  auto* st = new Tts_priv();
  st->packet_size = original->packet_size;
  // Records are duplicated, not shared, so that reading and seeking in the copy leave the
  // original's positions alone.
  for (std::size_t i = 0; i < original->pids.size(); ++i)
    if (original->pids[i]) st->pids[i] = std::make_unique<Tts_pid_stream>(*original->pids[i]);
  st->pmts = original->pmts;
  st->mp4_systems = original->mp4_systems;
  st->prog = original->prog;
  st->first_pts = original->first_pts;
  st->duration = original->duration;
  st->ref_raw = original->ref_raw;
  st->opened = true;
  // Only video gets a slot, since a thumbnail needs no sound or subtitles.
  st->assembling[TsSlotVideo].ds = copy->video;
  st->assembling[TsSlotVideo].alloc = 32767;
  copy->priv = st;
}

const TDemuxCallbacks kCallbacks = {&tsOpen, &tsFillBuffer, &TsSeek, &tsControl, &tsClose, nullptr, &tsClone, nullptr};

}  // namespace

// time is a fraction of the file with SeekFraction and seconds otherwise, counted from the start
// with SeekAbsolute and from the current position without it. The result is the time reached, or
// -1 when none is known.
double TsSeek(Tdemuxer* d, std::int32_t flags, std::uint8_t, double time) {
  Tts_priv* st = TsState(d);
  if (!st) return -1;
  const std::int64_t span = d->movi_end - d->movi_start;
  const std::int64_t base = (flags & SeekAbsolute) ? d->movi_start : d->filepos;
  double offset;
  if (flags & SeekFraction) {
    offset = double(span) * time;
  } else if (st->duration > 0) {
    // Assumes an even byte rate: 20 s of a 100 s file of 50000000 bytes lands 10000000 bytes in.
    // The scan below makes up for the error.
    offset = double(span) * time / st->duration;
  } else {
    const Tdemux_video_header* sh = SelectedVideoHeader(d);
    offset = time * (sh && sh->i_bps > 0 ? double(sh->i_bps) : kDefaultByteRate);
  }
  Tdemux_stream* v = d->video;
  Tdemux_stream* a = d->audio;
  const bool hasVideo = v && v->id >= 0 && d->v_streams[v->id];
  auto restartAt = [&](std::int64_t target) {
    TsFlushStreams(d, st);
    emptyStreams(d);
    // Land on a packet boundary of the stream's grid.
    target -= (target - d->movi_start) % st->packet_size;
    resetPidRecords(st);
    d->videobuf_code_len = 0;
    // The time base stays the one the open found: rebasing at the next packet after a seek to
    // the start would shift every later time by whatever a seek right after it reads first.
    StreamSeek(d->stream, target);
    d->filepos = target;
    return target;
  };
  const bool absolute = (flags & SeekAbsolute) && !(flags & SeekFraction);
  // Past the end nothing is left to play.
  if (absolute && st->duration > 0 && time >= st->duration) {
    restartAt(d->movi_end);
    return time;
  }
  // From a byte position: the first picture the decoder can start at (its time, -1 when the
  // file ends first), the sound read up to it.
  bool found = false;
  auto scanFrom = [&](std::int64_t target) {
    found = false;
    // Nothing lies before the start, so no scan is needed. The open depends on this: its seeks to
    // 0 leave the stream at the beginning with nothing read yet.
    if (restartAt(target) <= d->movi_start) {
      found = true;
      return 0.0;
    }
    FillStreamBuffer(v);
    if (a) FillStreamBuffer(a);
    double reached = v && v->pts > 0 ? v->pts : -1;
    if (!hasVideo) {
      found = true;
      return a && a->pts > 0 ? a->pts : -1;
    }
    const std::uint32_t format = d->v_streams[v->id]->format;
    // Video is skipped packet by packet, as decoding cannot begin at an arbitrary picture.
    for (std::int32_t code = SyncVideoPacket(v); code; code = SkipVideoPacket(v)) {
      if (v->pts > 0) reached = v->pts;
      if (IsDecodingStart(format, code)) {
        found = true;
        break;
      }
      // Sound is read along until it catches up with the picture, so that both go on from about
      // the same time.
      while (a && a->id >= 0 && !a->eof && v->pts > 0 && a->pts > 0 && v->pts > a->pts)
        if (!FillStreamBuffer(a)) break;
    }
    return reached;
  };
  const std::int64_t estimate = std::max<std::int64_t>(d->movi_start, base + std::llround(offset));
  double reached = scanFrom(estimate);
  // Landing late is not accepted: for a target of 60 s, 60.5 s sends the search further back,
  // while up to a millisecond over passes.
  auto good = [&] { return found && reached <= time + 0.001; };
  // Only a seek to a given second is refined; fractions and relative seeks keep the first landing.
  // Each attempt overwrites reached, so the value returned belongs to the last scan, where the
  // stream now stands.
  if (hasVideo && absolute && time > 0 && !good())
    StepBackInWindows(estimate, d->movi_start, st->duration > 0 ? double(span) / st->duration : kDefaultByteRate,
                      [&](std::int64_t back) {
                        reached = scanFrom(back);
                        return good();
                      });
  return reached;
}

// Only recognises the format and installs the callbacks; the tables and streams are read later by
// tsOpen.
bool OpenMpegTsDemuxer(Tdemuxer* d) {
  if (!d || !d->stream) return false;
  QString fourcc;
  d->stream->Seek(0, soBeginning);
  // The division accepts the whole group of format codes from 70 to 79.
  if (DetectMediaFormat(d->stream, fourcc) / 10 != 7) return false;
  d->stream->Seek(0, soBeginning);
  SetDemuxCallbacks(d, kCallbacks);
  // TsSeek scales its targets by this end, so it has to be set before the first seek.
  d->movi_end = d->stream->GetSize();
  return true;
}
