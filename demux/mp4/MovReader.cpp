// Opening the movie, cutting packets, seeking, and the demuxer's other callbacks.
#include "demux/common/StreamReaders.h"
#include "demux/mp4/MovInternal.h"
#include "foundation/streams/Int64List.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Reads the movie through mov_read_header, then cuts packets, seeks, clones and closes through the
// other callbacks. trackOf links the two sides: a stream's id is the index of its track, and a
// stream without a valid id gets null, on which the callers give up or turn to another track. The
// state they share is the track's pos, a chunk index when sample_size is not 0 and a frame number
// otherwise, with edit_pos as a hint beside it. mov_demux_fill_buffer moves pos forward one step
// per successful call, so a clone needs its own copy of the track it plays.
Tmov_track* trackOf(Tdemuxer* demuxer, const Tdemux_stream* ds) {
  Tmov_priv* priv = MovPriv(demuxer);
  if (!priv || !ds || ds->id < 0 || ds->id >= priv->track_count) return nullptr;
  return priv->tracks[std::size_t(ds->id)];
}

std::int64_t trackWeight(const Tmov_track* t) {
  return t->sample_size <= 0 ? std::int64_t(t->samples.size()) : std::int64_t(t->chunks.size());
}

// Byte 3 is the last byte of the tkhd flags, whose bit 0 means enabled; a track without that data
// counts as disabled.
bool trackEnabled(const Tmov_track* t) { return t->tkhd_data.size() >= 4 && (t->tkhd_data[3] & 1) != 0; }

// The first enabled track among those with a header in the table (the one the file means to be
// played); when none is enabled, the first with the largest weight.
template <typename Header>
std::int32_t defaultTrack(Tmov_priv* priv, Header* const (&headers)[Tdemuxer::MaxStreamIds]) {
  for (std::int32_t i = 0; i < priv->track_count; ++i)
    if (headers[i] && trackEnabled(priv->tracks[std::size_t(i)])) return i;
  std::int32_t choice = -1;
  std::int64_t weight = 0;
  for (std::int32_t i = 0; i < priv->track_count; ++i) {
    if (!headers[i]) continue;
    const std::int64_t w = trackWeight(priv->tracks[std::size_t(i)]);
    if (choice < 0 || w > weight) {
      choice = i;
      weight = w;
    }
  }
  return choice;
}

// Sets how many samples (ss_div) make how many bytes (ss_mul), which mov_demux_fill_buffer applies
// to a chunk. Stereo ima4 gives 64 and 68, so 1024 samples take 1024 / 64 * 68 = 1088 bytes.
void setScaling(Tdemux_stream* ds, const Tdemux_audio_header* sh) {
  const std::uint32_t f = sh->format;
  const std::int32_t ch = sh->channels;
  // The products stay signed until checked: a 4-byte block with one channel gives 2 * (4 - 4) = 0
  // and leaves the stream's scaling as it was.
  auto set = [ds](std::int64_t div, std::int64_t mul) {
    // A block alignment too small for its channels gives no usable scaling.
    if (div <= 0 || mul <= 0) return;
    ds->ss_div = std::uint32_t(div);
    ds->ss_mul = std::uint32_t(mul);
  };
  if (f == 4706)
    set(6, 2 * ch);
  else if (f == 4707)
    set(12, 2 * ch);
  else if (SameFourCC(f, MovFourCC("ima4")))
    set(64, 34 * ch);
  else if (SameFourCC(f, MovFourCC("ulaw")) || SameFourCC(f, MovFourCC("alaw")))
    set(1, ch);
  else if ((f == 17 || f == 97) && sh->wf)
    set(2 * (std::int64_t(sh->wf->nBlockAlign) - 4 * std::int64_t(sh->wf->nChannels)), sh->wf->nBlockAlign);
  else if (f == 80 || f == 85)
    set(1, 1);
}

template <typename Header>
void bindStream(Tdemux_stream* ds, Header* const (&headers)[Tdemuxer::MaxStreamIds]) {
  if (!ds || ds->id < 0) return;
  Header* sh = ds->id < Tdemuxer::MaxStreamIds ? headers[ds->id] : nullptr;
  if (!sh) {
    ds->id = Tdemux_stream::StreamIdNone;
    return;
  }
  sh->ds = ds;
  ds->sh = sh;
}

// 16-bit little-endian PCM from the stored sample formats; the new length.
std::int32_t convertPcm(std::uint32_t format, std::int32_t bits, bool littleEndian, std::uint8_t* p, std::int32_t x) {
  // Byte k of sample i counted from the least significant, whichever way the file stores it.
  auto at = [&](std::int32_t i, std::int32_t width, std::int32_t k) {
    return littleEndian ? p[i * width + k] : p[i * width + width - 1 - k];
  };
  auto put = [p](std::int32_t i, std::int32_t v) {
    p[2 * i] = std::uint8_t(v);
    p[2 * i + 1] = std::uint8_t(v >> 8);
  };
  if (SameFourCC(format, MovFourCC("TWOS")) || SameFourCC(format, MovFourCC("IN16")) ||
      SameFourCC(format, MovFourCC("RAW "))) {
    if (bits == 16 && !littleEndian)
      for (std::int32_t i = 0; i + 1 < x; i += 2) std::swap(p[i], p[i + 1]);
    return x;
  }
  if (SameFourCC(format, MovFourCC("IN24"))) {
    const std::int32_t n = x / 3;
    // Keeps the upper two of three bytes: big-endian 12 34 56 becomes 0x1234, stored as 34 12.
    // Working in place is possible because sample i is read before its two output bytes, which
    // never reach past its input, are written.
    for (std::int32_t i = 0; i < n; ++i) put(i, at(i, 3, 1) | at(i, 3, 2) << 8);
    return n * 2;
  }
  if (SameFourCC(format, MovFourCC("IN32"))) {
    const std::int32_t n = x / 4;
    for (std::int32_t i = 0; i < n; ++i) put(i, at(i, 4, 2) | at(i, 4, 3) << 8);
    return n * 2;
  }
  if (SameFourCC(format, MovFourCC("FL32"))) {
    const std::int32_t n = x / 4;
    for (std::int32_t i = 0; i < n; ++i) {
      std::uint32_t u = 0;
      for (int k = 0; k < 4; ++k) u |= std::uint32_t(at(i, 4, k)) << (8 * k);
      float f;
      std::memcpy(&f, &u, 4);
      // The limit keeps large values within the range of the int32 conversion below, which is
      // undefined outside it.
      const double v = std::clamp(double(f) * 32767.0, -2.0e9, 2.0e9);
      put(i, std::int32_t(v));
    }
    return n * 2;
  }
  if (SameFourCC(format, MovFourCC("FL64"))) {
    const std::int32_t n = x / 8;
    for (std::int32_t i = 0; i < n; ++i) {
      std::uint64_t u = 0;
      for (int k = 0; k < 8; ++k) u |= std::uint64_t(at(i, 8, k)) << (8 * k);
      double f;
      std::memcpy(&f, &u, 8);
      // NaN would pass through clamp and has no integer value, so it becomes silence.
      const double v = std::isnan(f) ? 0.0 : std::clamp(f * 32767.0, -2.0e9, 2.0e9);
      put(i, std::int32_t(v));
    }
    return n * 2;
  }
  return x;
}

bool isConvertedPcm(std::uint32_t f) {
  for (std::uint32_t code : {MovFourCC("TWOS"), MovFourCC("RAW "), MovFourCC("IN16"), MovFourCC("IN24"),
                             MovFourCC("IN32"), MovFourCC("FL32"), MovFourCC("FL64")})
    if (SameFourCC(f, code)) return true;
  return false;
}

// sync_samples must be in ascending order for the binary search.
bool isSync(const Tmov_track* t, std::int64_t pos) {
  return std::binary_search(t->sync_samples.begin(), t->sync_samples.end(), pos,
                            [](std::int64_t a, std::int64_t b) { return a < b; });
}

bool hasSamples(const Tmov_track* t) { return t && (!t->samples.empty() || !t->chunks.empty()); }

void deleteTrack(Tmov_track*& t) {
  delete t;
  t = nullptr;
}

}  // namespace

std::int32_t mov_read_header(Tdemuxer* demuxer) {
  Tmov_priv* priv = MovPriv(demuxer);
  if (!priv || !demuxer->stream) return 0;
  StreamReset(demuxer->stream);
  priv->file_size = demuxer->stream->GetSize();
  if (!StreamSeek(demuxer->stream, priv->moov_start)) return 0;
  if (!walk_mov_atoms(demuxer, 0, nullptr, priv->moov_end)) return 0;
  // The fragments add samples to tracks that the movie walk has just made, so they come second.
  if (priv->fragmented) read_mov_fragments(demuxer);
  if (priv->fragmented &&
      std::none_of(priv->tracks.begin(), priv->tracks.begin() + priv->track_count, hasSamples)) {
    priv->error = QStringLiteral("The movie's fragments hold no samples");
    return 0;
  }

  const std::int32_t a = defaultTrack(priv, demuxer->a_streams);
  const std::int32_t v = defaultTrack(priv, demuxer->v_streams);
  // A default fills in only where the caller asked for the first stream; a specific id is kept,
  // and bindStream drops it when no header fits.
  if (demuxer->audio->id == Tdemux_stream::StreamIdFirst && a >= 0) demuxer->audio->id = a;
  if (demuxer->video->id == Tdemux_stream::StreamIdFirst && v >= 0) demuxer->video->id = v;
  bindStream(demuxer->audio, demuxer->a_streams);
  if (demuxer->audio->sh) setScaling(demuxer->audio, static_cast<Tdemux_audio_header*>(demuxer->audio->sh));
  bindStream(demuxer->video, demuxer->v_streams);
  bindStream(demuxer->sub, demuxer->s_streams);
  if (demuxer->video->id < 0 && demuxer->audio->id < 0) return 0;
  // Every track starts at its first sample, as after a seek to 0.
  for (std::int32_t i = 0; i < priv->track_count; ++i) {
    priv->tracks[std::size_t(i)]->pos = 0;
    priv->tracks[std::size_t(i)]->edit_pos = 0;
  }
  for (Tdemux_stream* ds : {demuxer->audio, demuxer->video, demuxer->sub}) ds->pts = 0;
  return 1;
}

// Answers 1 when the stream moved on, even if the sample was skipped and no packet was added, and
// 0 at the end or on a failure.
std::int32_t mov_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream* ds) {
  if (!ds || ds->eof) return 0;
  Tmov_track* t = trackOf(demuxer, ds);
  if (!t) return 0;
  TStream* s = demuxer->stream;
  const bool audio = t->track_type == MovTrackAudio;
  double time = 0;
  std::int64_t x = 0, pos = 0;

  if (t->sample_size != 0) {
    if (t->pos < 0 || t->pos >= std::int64_t(t->chunks.size())) return 0;
    const Tmov_chunk& c = t->chunks[std::size_t(t->pos)];
    // c.sample is the index of the chunk's first sample: 88200 at a duration of 1, no offset and a
    // timescale of 44100 is 2 seconds.
    time = (double(c.sample) * t->sample_duration + double(t->chunk_time_offset)) / t->timescale;
    x = (t->sample_size == 1 || t->fourcc == MovFourCC("twos") || t->fourcc == MovFourCC("sowt"))
            ? std::int64_t(c.size)
            : std::int64_t(c.size) * t->sample_size;
    if (audio && !SameFourCC(t->fourcc, MovFourCC("ac-3"))) {
      const auto& d = t->stsd_data;
      // A version 1 or later description states samples per packet at 28 and bytes per frame at
      // 36. With 1024 and 400, a chunk of 4096 samples takes 4096 / 1024 * 400 = 1600 bytes;
      // dividing first drops an incomplete packet.
      const std::uint32_t perPacket = d.size() > 43 && d[9] != 0 ? ReadDwordBE(d.data(), 28) : 0;
      if (perPacket != 0)
        x = x / perPacket * ReadDwordBE(d.data(), 36);
      else if (ds->ss_div != 0 && ds->ss_mul != 0)
        x = x / ds->ss_div * ds->ss_mul;
      else
        x = x * t->channels * t->bytes_per_sample;
    }
    // A chunk cut from one big chunk holds exactly its samples' bytes, whatever the
    // description says of frames and channels.
    if (t->cut_sample_bytes > 0) x = std::int64_t(c.size) * t->cut_sample_bytes;
    pos = c.pos;
  } else {
    std::int64_t frame = t->pos;
    const auto count = std::int64_t(t->samples.size());
    if (frame < 0 || frame >= count) return 0;
    if (t->track_type != MovTrackGeneric && !t->edits.empty()) {
      std::int64_t offset = t->edits[0].pts_offset;
      if (t->edits.size() > 1 || t->edits[0].start_frame > 0) {
        // edit_pos remembers the last edit used. It starts over when a seek has moved in front of
        // that edit, and the loop then steps forward to the last edit that starts at or before the
        // frame.
        if (t->edit_pos >= std::int32_t(t->edits.size()) || frame < t->edits[std::size_t(t->edit_pos)].start_frame)
          t->edit_pos = 0;
        while (t->edit_pos < std::int32_t(t->edits.size()) - 1 &&
               t->edits[std::size_t(t->edit_pos + 1)].start_frame <= frame)
          ++t->edit_pos;
        const Tmov_edit& e = t->edits[std::size_t(t->edit_pos)];
        if (frame >= e.start_frame + e.frames) return 0;
        frame -= e.start_frame;
        offset = e.pts_offset;
        if (frame < 0 || frame >= count) return 0;
      }
      time = double(t->samples[std::size_t(frame)].time + offset) / t->timescale;
    } else {
      time = double(t->samples[std::size_t(frame)].time) / t->timescale;
    }
    x = t->samples[std::size_t(frame)].size;
    pos = t->samples[std::size_t(frame)].pos;
  }

  // A chunk no real file has, or a sample whose bytes the file does not hold (a damaged size
  // or offset, a cut download): passed over, and the stream goes on with the next.
  const std::int64_t fileSize = MovPriv(demuxer)->file_size;
  if (x > MaxDemuxPacketLen || x < 0 || pos < 0 || (fileSize > 0 && pos + x > fileSize)) {
    // Without this step the next call would meet the same sample again.
    ++t->pos;
    return 1;
  }
  const auto len = std::int32_t(x);
  if (!StreamSeek(s, pos)) return 0;
  auto* sh = static_cast<Tdemux_audio_header*>(audio ? ds->sh : nullptr);

  // A pending decoder header goes in front of the first sample, in one packet, and is cleared so
  // that a seek back to the start does not send it again.
  if (t->pos == 0 && !t->decoder_header.empty()) {
    const auto headerLen = std::int64_t(t->decoder_header.size());
    Tdemux_packet* dp = headerLen + len <= MaxDemuxPacketLen ? NewDemuxPacket(std::int32_t(headerLen) + len) : nullptr;
    if (!dp) return 0;
    std::memcpy(dp->buffer, t->decoder_header.data(), std::size_t(headerLen));
    const std::int32_t got = StreamRead(s, dp->buffer + headerLen, len);
    t->decoder_header.clear();
    dp->pts = time;
    dp->pos = pos;
    dp->flags = 0;
    AddStreamPacket(ds, dp);
    if (got != len) return 0;
  } else if (audio && sh && isConvertedPcm(sh->format)) {
    if (Tdemux_packet* dp = NewDemuxPacket(len)) {
      const std::int32_t got = std::max(StreamRead(s, dp->buffer, len), 0);
      const std::int32_t bits = sh->wf ? sh->wf->wBitsPerSample : 0;
      // The read may fall short and 24-bit or wider samples shrink, so the packet is cut to the
      // converted length.
      ResizeDemuxPacket(dp, convertPcm(sh->format, bits, t->little_endian, dp->buffer, got));
      dp->pts = time;
      dp->pos = pos;
      dp->flags = 1;
      AddStreamPacket(ds, dp);
    }
  } else {
    // Each audio packet counts as a key frame; a video frame is looked up by its position in the
    // sync list.
    const std::int32_t key = audio ? 1 : (isSync(t, t->pos) ? 1 : 0);
    if (!ReadStreamPacket(ds, s, len, time, pos, key)) return 0;
  }
  ++t->pos;
  MovDeliverSubtitles(demuxer, time);
  return 1;
}

// Video is sought first, and the audio and subtitles follow to the time it reached. Asked for 10 s
// with a key frame at 8.5 s, the call answers 8.5 and audio seeks to 8.5. The answer is -1 when
// neither track could be sought.
double mov_demux_seek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t, double time) {
  double result = -1;
  // From the start, the other tracks start at their own first samples, not at the time of the
  // video's first key frame (which may lie after the first audio samples).
  const bool toStart = MovSeeksToStart(flags, time);
  if (Tmov_track* t = trackOf(demuxer, demuxer->video)) {
    const std::optional<double> r = seek_mov_track(t, flags, time);
    if (!r) {
      demuxer->video->pts = -1;
      demuxer->video->eof = 1;
    } else {
      demuxer->video->pts = *r;
      // A key frame in front of the first edit plays before time 0; the seek still succeeded.
      // Only an absolute time in seconds can be compared with the time reached.
      const bool seconds = (flags & (SeekAbsolute | SeekFraction)) == SeekAbsolute;
      result = std::max(seconds ? std::min(time, *r) : *r, 0.0);
      if (!toStart) time = *r;
    }
    // time may now be the position reached, so relative or fraction flags must not be applied to
    // it again.
    flags = SeekAbsolute;
  }
  if (Tmov_track* t = trackOf(demuxer, demuxer->audio)) {
    const std::optional<double> r = seek_mov_track(t, flags, time);
    if (!r) {
      demuxer->audio->pts = -1;
      demuxer->audio->eof = 1;
    } else {
      demuxer->audio->pts = *r;
      if (result == -1) result = std::max(*r, 0.0);
    }
  }
  if (Tmov_track* current = trackOf(demuxer, demuxer->sub)) {
    Tmov_priv* priv = MovPriv(demuxer);
    for (std::int32_t i = 0; i < priv->track_count; ++i) {
      Tmov_track* t = priv->tracks[std::size_t(i)];
      if (!demuxer->s_streams[i] || !t) continue;
      // Every track with a subtitle header is moved, not just the current one, which alone sets
      // the stream's pts.
      t->pos = 0;
      const std::optional<double> r = seek_mov_track(t, flags, time);
      if (t == current) demuxer->sub->pts = r.value_or(-1);
    }
  }
  return result;
}

std::int32_t mov_demux_control(Tdemuxer* demuxer, std::int32_t cmd, void* arg) {
  Tmov_track* t = trackOf(demuxer, demuxer->video);
  if (!t || t->length == 0) t = trackOf(demuxer, demuxer->audio);
  if (!t) return DemuxCtrlUnknown;
  if (cmd != DemuxCtrlTimeLength) return DemuxCtrlNotImplemented;
  if (t->timescale == 0 || !arg) return DemuxCtrlUnknown;
  *static_cast<double*>(arg) = double(t->length) / t->timescale;
  return DemuxCtrlExact;
}

void mov_demux_close(Tdemuxer* demuxer) {
  Tmov_priv* priv = MovPriv(demuxer);
  if (!priv) return;
  if (priv->clone) {
    // A clone's record shares the original's track pointers except for the one it copied; deleting
    // more would free the original's tracks.
    if (priv->clone_track >= 0) deleteTrack(priv->tracks[std::size_t(priv->clone_track)]);
  } else {
    for (std::int32_t i = 0; i < priv->track_count; ++i) deleteTrack(priv->tracks[std::size_t(i)]);
  }
  delete priv;
  demuxer->priv = nullptr;
}

void mov_demux_clone(Tdemuxer* copy) {
  auto* original = MovPriv(copy);
  if (!original) return;
  // copy->priv still points to the original's record here. The new record is a shallow copy in
  // which the video track alone is duplicated, so that reading the clone does not move the
  // original's position. The other track pointers stay the original's property.
  auto* priv = new Tmov_priv(*original);
  priv->clone = true;
  priv->clone_track = -1;
  if (Tmov_track* t = trackOf(copy, copy->video)) {
    priv->clone_track = t->id;
    priv->tracks[std::size_t(t->id)] = new Tmov_track(*t);
  }
  copy->priv = priv;
}

void mov_demux_keyframe(Tdemuxer* demuxer, TInt64List* list, std::int64_t base) {
  Tmov_track* t = trackOf(demuxer, demuxer->video);
  if (!t || !list || t->sync_samples.size() <= 3) return;
  const auto count = std::int64_t(t->samples.size());
  list->SetCapacity(std::int32_t(std::min<std::int64_t>(
      std::int64_t(list->Capacity()) + std::int64_t(t->sync_samples.size()), TInt64List::MaxListSize)));
  const bool mapping = !t->edits.empty() && (t->edits.size() > 1 || t->edits[0].start_frame > 0);
  const std::int64_t offset0 = t->edits.empty() ? 0 : t->edits[0].pts_offset;
  for (std::int32_t f : t->sync_samples) {
    std::int64_t frame = f, offset = offset0;
    if (mapping) {
      const Tmov_edit& e = t->edits[std::size_t(MovEditOfFrame(t, f))];
      frame = f - e.start_frame;
      offset = e.pts_offset;
    }
    if (frame < 0 || frame >= count) continue;
    // List entries are in units of 100 ns: 1.5 s becomes 15000000, plus base.
    list->Add(std::int64_t(std::nearbyint(double(t->samples[std::size_t(frame)].time + offset) / t->timescale * 10000000.0)) + base);
  }
}
