// The open, tags as packets, the background key-frame index, seeking, and the small callbacks.
#include "demux/common/StreamReaders.h"
#include "demux/flv/FlvInternal.h"
#include "foundation/streams/Int64List.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const TDemuxCallbacks kFlvCallbacks = {
    flv_read_header, flv_demux_fill_buffer, flv_demux_seek,  flv_demux_control,
    flv_demux_close, nullptr,               flv_demux_clone, flv_demux_keyframe,
};

// Index entries added per progress call; tags that are passed over do not count towards it.
constexpr std::int32_t kStepEntries = 11;
constexpr std::int64_t kTailScan = 65536;

std::int64_t streamSize(const Tdemuxer* d) { return d->stream->GetSize(); }

// Seconds of a tag from the time base (a tag before it counts as 0).
double tagSeconds(const Tflv_priv* priv, std::uint32_t timestamp) {
  // The comparison comes first because the unsigned subtraction would wrap to a huge time for a
  // tag before the base.
  return timestamp >= priv->time_base ? double(timestamp - priv->time_base) / 1000.0 : 0.0;
}

// AVC tags are stamped in decode order; the composition offset behind the packet type gives
// the picture's own time (ms, never below 0).
std::uint32_t avcPresentation(TStream* s, std::uint32_t timestamp) {
  // The stream must stand right behind the packet type. The three bytes are consumed, which leaves
  // it at the picture data.
  std::uint8_t c[3];
  if (StreamRead(s, c, 3) != 3) return timestamp;
  std::int32_t offset = std::int32_t(c[0]) << 16 | std::int32_t(c[1]) << 8 | c[2];
  // Extends the sign of a 24-bit number: FF FF D8 becomes -40, so a tag at 100 ms is shown at 60
  // ms.
  if (offset & 0x800000) offset -= 0x1000000;
  return std::uint32_t(std::max<std::int64_t>(std::int64_t(timestamp) + offset, 0));
}

// Reads the tag here or, when its header fails, searches on from where the failed read left the
// stream. The search ends at a back pointer, just where the header reader has to start.
bool readUsableTag(Tdemuxer* d, TFlvTag& tag) {
  if (flv_read_tag_header(d, tag)) return true;
  return flv_resync(d, StreamTell(d->stream)) && flv_read_tag_header(d, tag);
}

}  // namespace

bool flv_read_tag_header(Tdemuxer* d, TFlvTag& tag) {
  TStream* s = d->stream;
  tag.pos = StreamTell(s);
  std::uint8_t b[FlvTagHeaderSize];
  if (StreamRead(s, b, FlvTagHeaderSize) != FlvTagHeaderSize) return false;
  tag.previous = ReadDwordBE(b);
  tag.type = b[4];
  tag.size = std::uint32_t(b[5]) << 16 | std::uint32_t(b[6]) << 8 | b[7];
  // The fourth timestamp byte is stored last but is the highest: 00 00 10 followed by 01 is
  // 0x01000010, or 16,777,232 ms.
  tag.timestamp = std::uint32_t(b[11]) << 24 | std::uint32_t(b[8]) << 16 | std::uint32_t(b[9]) << 8 | b[10];
  tag.data = tag.pos + FlvTagHeaderSize;
  const std::int64_t size = streamSize(d);
  // A stream that reports no size is accepted without the bounds test.
  return size <= 0 || tag.end() <= size;
}

std::int32_t flv_read_first_byte(Tdemuxer* d) {
  const std::int32_t c = StreamReadChar(d->stream);
  return c <= 0 ? -1 : c;
}

// Treats a byte 8 or 9 as a tag type when the 24-bit size behind it leads to a back pointer that
// agrees with that size. Script tags are not candidates, and a stream of unknown size finds
// nothing.
bool flv_resync(Tdemuxer* d, std::int64_t pos) {
  TStream* s = d->stream;
  const std::int64_t size = streamSize(d);
  if (size - pos <= 11) return false;
  std::uint8_t buf[512];
  for (std::int64_t at = pos; at < size;) {
    if (!StreamSeek(s, at)) return false;
    const std::int32_t got = StreamRead(s, buf, sizeof buf);
    if (got <= 0) return false;
    for (std::int32_t i = 0; i < got; ++i) {
      if (buf[i] != 8 && buf[i] != 9) continue;
      const std::int64_t x = at + i;
      std::uint8_t h[4];
      // These reads move the stream, which does no harm: scanning goes on in buf and the outer
      // loop seeks before each refill.
      if (!StreamSeek(s, x + 1) || StreamRead(s, h, 3) != 3) continue;
      const std::uint32_t D = std::uint32_t(h[0]) << 16 | std::uint32_t(h[1]) << 8 | h[2];
      if (x + 11 + std::int64_t(D) + 4 > size || !StreamSeek(s, x + 11 + D) || StreamRead(s, h, 4) != 4) continue;
      const std::uint32_t v = ReadDwordBE(h), r = SwapDword(v);
      // Back pointers are accepted in either byte order and with three ways of counting: for 100
      // data bytes, 100, 111 (with the 11-byte tag header) or 115 (with the back pointer too).
      for (std::uint32_t want : {D, D + 11, D + 15})
        if (v == want || r == want) return x >= 4 && StreamSeek(s, x - 4);
    }
    // Blocks need no overlap, because a candidate's size and back pointer are read from the
    // stream, not from buf.
    at += got;
  }
  return false;
}

// Accepts without looking at the data; the signature is tested when the header is read.
std::int32_t OpenFlvDemuxer(Tdemuxer* d) {
  SetDemuxCallbacks(d, kFlvCallbacks);
  return 1;
}

std::int32_t flv_read_header(Tdemuxer* d) {
  TStream* s = d->stream;
  std::uint8_t sig[4];
  StreamReset(s);
  if (StreamRead(s, sig, 4) != 4 || std::memcmp(sig, "FLV\x01", 4) != 0) return 0;
  auto* priv = new Tflv_priv();
  d->priv = priv;
  // Skips the flags byte: which streams exist is decided by the tags actually found.
  StreamReadChar(s);
  d->movi_start = StreamReadDwordBE(s);
  priv->scan_pos = d->movi_start;
  Tdemux_audio_header* ash = NewAudioHeader(d, 0);
  Tdemux_video_header* vsh = NewVideoHeader(d, 0);
  ash->ds = d->audio;
  vsh->ds = d->video;
  d->audio->id = 0;
  d->audio->sh = ash;
  d->video->id = 0;
  d->video->sh = vsh;
  std::int32_t answer = 0;
  StreamSeek(s, d->movi_start);
  // Up to 30 counted tags while a stream is still missing, 4 once both are known. Tags that do not
  // count, such as script data or configurations, do not use up the allowance.
  for (std::int32_t counted = 0; !StreamEof(s) && counted < (priv->has_audio && priv->has_video ? 4 : 30);) {
    TFlvTag tag;
    if (!flv_read_tag_header(d, tag)) return answer;
    if (tag.size > 0) {
      bool counts = false;
      std::uint32_t start = tag.timestamp;
      if (tag.type == 8) {
        const std::int32_t first = flv_read_first_byte(d);
        if (first >= 0) {
          if (!priv->has_audio) {
            // An AAC configuration tag carries no sound: its time (0 in some files whose sound
            // starts later) does not count for the time base.
            const bool config = (first >> 4) == 10;
            if (flv_setup_audio(d, tag, first)) {
              priv->has_audio = 1;
              answer = 1;
              counts = !config;
            }
          } else {
            // In AAC, packet type 1 is sound and 0 is configuration.
            counts = (first >> 4) != 10 || StreamReadChar(s) == 1;
          }
        }
      } else if (tag.type == 9) {
        const std::int32_t first = flv_read_first_byte(d);
        if (first >= 0) {
          const std::int32_t frameType = first >> 4, codec = first & 15;
          counts = frameType == 1;
          // AVC configuration tags (packet type 0) hold no picture and do not count; a
          // picture counts by its presentation time, as its packets are stamped.
          if (codec == 7) {
            // flv_setup_video reads the packet type itself, so the position behind the first byte
            // is restored after this look ahead.
            const std::int64_t at = StreamTell(s);
            counts = counts && StreamReadChar(s) == 1;
            if (counts) start = avcPresentation(s, tag.timestamp);
            StreamSeek(s, at);
          }
          if (!priv->has_video && flv_setup_video(d, tag, first)) {
            priv->has_video = 1;
            answer = 1;
          }
          if (frameType == 5) counts = false;
        }
      } else if (tag.type == 18 && priv->duration == 0) {
        flv_read_metadata(d, tag.end());
      }
      if (counts) {
        // The smallest time wins, not the first: a picture at 40 ms followed by sound at 0 gives a
        // base of 0.
        priv->time_base = std::min(priv->time_base, start);
        ++counted;
      }
    }
    // The parsers above may stop anywhere inside the tag, so the next one is reached from its
    // computed end.
    if (!StreamSeek(s, tag.end())) break;
  }
  if (!priv->has_audio) {
    d->audio->id = Tdemux_stream::StreamIdNone;
    d->audio->sh = nullptr;
  }
  if (!priv->has_video) {
    d->video->id = Tdemux_stream::StreamIdNone;
    d->video->sh = nullptr;
  }
  // The initial value means that no tag counted; left in place, it would turn practically every
  // time into 0.
  if (priv->time_base == 0xFFFFFFFFu) priv->time_base = 0;
  if (answer == 1) {
    // The length from the last 64 KiB.
    const std::int64_t size = streamSize(d);
    if (flv_resync(d, std::max(d->movi_start, size - kTailScan))) {
      TFlvTag tag;
      while (flv_read_tag_header(d, tag)) {
        if ((tag.type == 8 || tag.type == 9) && tag.size > 0 && flv_read_first_byte(d) >= 0)
          priv->duration = std::max(priv->duration, double(tag.timestamp) / 1000.0);
        if (!StreamSeek(s, tag.end())) break;
      }
    }
    // The base comes off the larger of the metadata's length and the last timestamp: 60.5 s with a
    // base of 500 ms gives 60 s.
    priv->duration = std::max(priv->duration - double(priv->time_base) / 1000.0, 0.0);
  }
  StreamSeek(s, d->movi_start);
  // Seeking takes llTotal equal to llCurrent as the sign of a finished index, so the two have to
  // differ while the scan runs.
  d->llTotal = streamSize(d);
  d->llCurrent = priv->scan_pos;
  d->demux_open_progress = flv_demux_open_progress;
  return answer;
}

// Handles one tag per call, for whichever stream it belongs to. The answer 1 means that reading
// can go on, not that a packet was added: skipped tags return 1 as well.
std::int32_t flv_demux_fill_buffer(Tdemuxer* d, Tdemux_stream*) {
  Tflv_priv* priv = FlvPriv(d);
  TStream* s = d->stream;
  if (!priv) return 0;
  TFlvTag tag;
  if (!readUsableTag(d, tag)) return 0;
  const std::int64_t E = tag.end();
  // Leaves the stream at the next back pointer; gives 0 if even that seek fails.
  auto skip = [&] { return StreamSeek(s, E) ? 1 : 0; };
  if (tag.size == 0 || (tag.type != 8 && tag.type != 9)) return skip();
  const std::int32_t first = flv_read_first_byte(d);
  if (first < 0) return skip();
  std::int32_t flags = 1;
  Tdemux_stream* ds = nullptr;
  std::uint32_t presentation = tag.timestamp;  // ms
  if (tag.type == 8) {
    if ((first >> 4) == 10 && StreamReadChar(s) != 1) return skip();
    ds = d->audio;
  } else {
    const std::int32_t frameType = first >> 4, codec = first & 15;
    if (frameType == 5) return skip();
    // These codecs put 1 or 4 bytes of their own in front of the frame, which must not get into
    // the packet.
    if (codec == 4) StreamSkip(s, 1);
    if (codec == 5) StreamSkip(s, 4);
    if (codec == 7) {
      if (StreamReadChar(s) != 1) return skip();
      presentation = avcPresentation(s, tag.timestamp);
    }
    // Only key frames are marked: seeks and the decoders go by the tag's own frame type.
    flags = frameType == 1 ? 1 : 0;
    ds = d->video;
  }
  const std::int64_t at = StreamTell(s);
  // What the reads above consumed is left out: an AVC tag of 1005 bytes has 5 bytes in front and a
  // payload of 1000.
  const std::int32_t len = std::int32_t(std::max<std::int64_t>(E - at, 0));
  if (!ds || ds->id < 0) return skip();
  return ReadStreamPacket(ds, s, len, tagSeconds(priv, presentation), at, flags) ? 1 : 0;
}

void flv_demux_open_progress(Tdemuxer* d) {
  Tflv_priv* priv = FlvPriv(d);
  TStream* s = d->stream;
  if (!priv) return;
  // Playback uses the same stream, so its position and filepos are put back at the end.
  const std::int64_t back = StreamTell(s), backFilepos = d->filepos;
  auto& index = *priv->index;
  if (StreamSeek(s, priv->scan_pos)) {
    for (std::int32_t added = 0; added < kStepEntries;) {
      d->filepos = StreamTell(s);
      TFlvTag tag;
      if (StreamEof(s) || !readUsableTag(d, tag)) {
        // End of the scan: the callback removes itself, and equal totals switch seeking over to
        // the index.
        d->demux_open_progress = nullptr;
        d->llTotal = d->llCurrent = streamSize(d);
        break;
      }
      if (tag.size > 0 && (tag.type == 8 || tag.type == 9)) {
        const std::int32_t first = flv_read_first_byte(d);
        // A key frame of AVC is a picture, not its configuration.
        const bool picture = tag.type == 9 && (first >> 4) == 1 && ((first & 15) != 7 || StreamReadChar(s) == 1);
        if (first >= 0 && (tag.type == 8 || picture)) {
          if (index.size() == index.capacity()) index.reserve(index.size() + 16384);
          index.push_back({tag.type, tag.timestamp, tag.pos});
          // Moves past indexed tags alone, so the next call reads again any others that followed
          // the last entry.
          priv->scan_pos = tag.end();
          ++added;
        }
      }
      if (!StreamSeek(s, tag.end())) break;
    }
    if (d->demux_open_progress) d->llCurrent = std::max(d->llCurrent, priv->scan_pos);
  }
  StreamSeek(s, back);
  d->filepos = backFilepos;
}

double flv_demux_seek(Tdemuxer* d, std::int32_t, std::uint8_t, double x) {
  Tflv_priv* priv = FlvPriv(d);
  TStream* s = d->stream;
  if (!priv) return -1.0;
  // Written this way round so that NaN goes to the start as well.
  if (!(x > 0)) {
    StreamSeek(s, d->movi_start);
    return -1.0;
  }
  const bool audio = priv->has_audio && d->audio && d->audio->id >= 0;
  const bool video = priv->has_video && d->video && d->video->id >= 0;
  if (d->llTotal == d->llCurrent && !priv->index->empty()) {
    // The index holds raw timestamps, so the base is added: 10 s with a base of 500 ms looks for
    // entries below 10,500.
    const double T = std::nearbyint(x * 1000.0) + priv->time_base;
    std::int64_t audioAt = d->movi_start, videoAt = d->movi_start;
    for (const Tflv_index_entry& e : *priv->index) {
      if (!(double(e.timestamp) < T)) break;
      (e.type == 8 ? audioAt : videoAt) = e.offset;
    }
    // With both streams on, the earlier of the two offsets is taken so that neither misses its
    // data.
    StreamSeek(s, video && !audio ? videoAt : audio && !video ? audioAt : std::min(audioAt, videoAt));
    return -1.0;
  }
  // An estimate: a position by the bytes per second (the start when the length is unknown).
  const std::int64_t size = streamSize(d);
  const double fraction = priv->duration > 0 ? x / priv->duration : 0.0;
  // 30 s of a 120 s file lands a quarter of the way into the tag data.
  const std::int64_t P = d->movi_start + std::int64_t(std::nearbyint(std::clamp(fraction, 0.0, 1.0) * double(size - d->movi_start)));
  if (!flv_resync(d, P)) {
    StreamSeek(s, d->movi_start);
    return -1.0;
  }
  // Data position of the last key frame met. The starting value stands for none yet, and K minus
  // the header size is then the first tag.
  std::int64_t K = d->movi_start + FlvTagHeaderSize;
  for (;;) {
    TFlvTag tag;
    if (!flv_read_tag_header(d, tag)) break;
    if (tag.type == 9 && tag.size > 0) {
      const std::int32_t first = flv_read_first_byte(d);
      if (first >= 0 && (first >> 4) == 1) K = tag.data;
    }
    // The walk stops at the first tag at or past the target and returns to the last key frame
    // seen, if there was one.
    if (tagSeconds(priv, tag.timestamp) >= x) {
      StreamSeek(s, video && K > d->movi_start + FlvTagHeaderSize ? K - FlvTagHeaderSize : tag.pos);
      break;
    }
    if (!StreamSeek(s, tag.end())) break;
  }
  // Backward: a sound tag and a key frame at or before the target.
  bool needAudio = audio, needVideo = video;
  std::int64_t pos = StreamTell(s);
  while (pos >= d->movi_start && (needAudio || needVideo)) {
    TFlvTag tag;
    if (!StreamSeek(s, pos) || !flv_read_tag_header(d, tag)) break;
    if (tag.size == 0) {
      StreamSeek(s, K - FlvTagHeaderSize);
      return -1.0;
    }
    if (tagSeconds(priv, tag.timestamp) <= x) {
      if (tag.type == 8) needAudio = false;
      if (tag.type == 9) {
        const std::int32_t first = flv_read_first_byte(d);
        if (first >= 0 && (first >> 4) == 1) needVideo = false;
      }
    }
    // The back pointer counts the previous tag without its own back pointer, hence the extra 4. At
    // 5000 with a value of 111, the previous one starts at 4885.
    const std::int64_t previous = pos - 4 - std::int64_t(tag.previous);
    // This step comes before the test for success, so pos ends one tag ahead of the one that
    // completed the search; the final seek keeps it from falling before the first tag.
    pos = previous < 0 ? d->movi_start - 1 : previous;
    if (pos < d->movi_start && (needAudio || needVideo)) break;
    if (!(needAudio || needVideo)) break;
  }
  if (needAudio || needVideo)
    StreamSeek(s, d->movi_start);
  else
    StreamSeek(s, std::max(pos, d->movi_start));
  return -1.0;
}

std::int32_t flv_demux_control(Tdemuxer* d, std::int32_t cmd, void* arg) {
  Tflv_priv* priv = FlvPriv(d);
  if (!priv || cmd != DemuxCtrlTimeLength) return DemuxCtrlNotImplemented;
  if (arg) *static_cast<double*>(arg) = priv->duration;
  return DemuxCtrlExact;
}

void flv_demux_clone(Tdemuxer* copy) {
  Tflv_priv* parent = FlvPriv(copy);
  if (!parent) return;
  // On entry the copy still holds the parent's pointer. It needs a state of its own because each
  // close deletes what it finds.
  copy->priv = new Tflv_priv(*parent);  // the index is shared
  // The parent alone goes on filling the shared index.
  copy->demux_open_progress = nullptr;
}

void flv_demux_keyframe(Tdemuxer* d, TInt64List* list, std::int64_t offset) {
  Tflv_priv* priv = FlvPriv(d);
  if (!priv || !list) return;
  // Stored milliseconds become units of 100 ns, 1500 ms being 15,000,000; offset must be in that
  // unit. The time base is not taken off. Video entries are key frames, as the scan admits no
  // other pictures.
  for (const Tflv_index_entry& e : *priv->index)
    if (e.type == 9) list->Add(std::int64_t(e.timestamp) * 10000 + offset);
}

void flv_demux_close(Tdemuxer* d) {
  delete FlvPriv(d);
  d->priv = nullptr;
}
