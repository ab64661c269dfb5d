// MPEG audio is taken only after twelve consistent frame headers in a row; WAV is cut into
// one-second packets, FLAC into 64 KB blocks.
#include "demux/mpegaudio/MpegAudioDemuxer.h"
#include "demux/common/AudioFrameHeaders.h"
#include "demux/common/StreamReaders.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Counts passes of the scan loop, not bytes: a whole ID3 tag that is skipped costs one step.
constexpr std::int32_t kMaxWindowSteps = 30000;
constexpr std::int32_t kFramesToLock = 12;
constexpr std::int32_t kFlacBlock = 65535;

// next_time has to move together with the stream position: filling adds each packet's duration,
// and seeking sets both. A rewind returns it to start_time, not to 0.
struct TMpegAudioState {
  TMpegAudioKind kind = MpegAudioKindNone;
  double start_time = 0;  // seconds: the first frame's start (before 0 by an encoder's delay)
  double next_time = 0;   // seconds: the start of the next packet
};

// What an encoder's info frame (Xing, Info or VBRI, in place of the first audio frame) says.
struct TMpegInfoFrame {
  // A length above 0 alone means the frame must be skipped. The other fields use -1 for unknown,
  // because a delay of 0 is a valid answer.
  std::int32_t length = 0;  // the frame's bytes; 0: the first frame is audio
  std::int64_t frames = -1;  // audio frames behind it, when counted
  std::int32_t delay = -1, padding = -1;  // samples of the encoder's delay and padding (LAME tag)
};

std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Leaves the stream wherever its read ended; the caller has to seek before it goes on.
TMpegInfoFrame readInfoFrame(TStream* s, std::int64_t at) {
  TMpegInfoFrame info;
  std::uint8_t f[2048];
  if (!StreamSeek(s, at)) return info;
  const std::int32_t got = std::max(StreamRead(s, f, sizeof f), 0);
  const std::int32_t len = got >= 4 ? MpegAudioFrameLength(f) : 0;
  // The whole frame must lie in the buffer. From here on, checking an offset against len is enough
  // to stay inside f.
  if (len <= 4 || len > got) return info;
  const bool mpeg1 = (f[1] >> 3) & 1, mono = (f[3] >> 6) == 3;
  // The tag stands behind the 4 header bytes and the side information, whose size depends on
  // version and channel mode: 32 or 17 bytes for MPEG-1, 17 or 9 below it. MPEG-1 stereo gives
  // offset 36.
  const std::int32_t off = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
  // VBRI does not follow the channel mode: it is at 36 in every frame, with the frame count 14
  // bytes further on.
  if (len >= 36 + 18 && std::memcmp(f + 36, "VBRI", 4) == 0) {
    info.length = len;
    info.frames = be32(f + 36 + 14);
    return info;
  }
  if (off + 8 > len || (std::memcmp(f + off, "Xing", 4) != 0 && std::memcmp(f + off, "Info", 4) != 0)) return info;
  info.length = len;
  const std::uint32_t flags = be32(f + off + 4);
  std::int32_t p = off + 8;
  if (flags & 1) {
    // Returns with length already set, so a truncated tag still keeps this frame from being
    // played.
    if (p + 4 > len) return info;
    info.frames = be32(f + p);
    p += 4;
  }
  // Each flag announces an optional field, and p must step over those present. With all four set
  // and off at 36, p ends at 36 + 8 + 4 + 4 + 100 + 4 = 156.
  p += (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
  // The LAME extension: a 9-byte encoder name, then 12 bits of delay and 12 of padding at +21.
  if (p + 24 > len) return info;
  const std::uint8_t* v = f + p;
  if (std::memcmp(v, "LAME", 4) == 0 || std::memcmp(v, "Lavf", 4) == 0 || std::memcmp(v, "Lavc", 4) == 0) {
    // Three bytes hold both 12-bit numbers: 24 04 50 gives a delay of 0x240 = 576 and a padding of
    // 0x450 = 1104.
    const std::uint32_t d = std::uint32_t(v[21]) << 16 | v[22] << 8 | v[23];
    info.delay = std::int32_t(d >> 12);
    info.padding = std::int32_t(d & 0xFFF);
  }
  return info;
}

// The synthesis filter bank of every MPEG audio decoder delays its output by this many samples.
constexpr std::int32_t kDecoderDelay = 529;

// A run of frames whose headers agree, expected to go on at `next`.
struct TCandidate {
  // first is kept so that playback can start at the beginning of the run, although the run is only
  // accepted twelve frames later.
  std::int64_t first, next;
  std::int32_t channels, rate, layer, samples, bitrate, count;
};

TMpegAudioState* stateOf(const Tdemuxer* d) { return static_cast<TMpegAudioState*>(d->priv); }


// The window is the 4 bytes before the stream position; moving on reads n new bytes.
bool moveOn(TStream* s, std::uint8_t (&w)[4], std::int32_t n) {
  // The window slides one byte per turn: "abcd" followed by 'e' becomes "bcde". False means the
  // data ended and the window is no longer complete.
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t c = StreamReadChar(s);
    if (c == StreamEndOfData) return false;
    std::memmove(w, w + 1, 3);
    w[3] = std::uint8_t(c);
  }
  return true;
}
// Needed after any skip, because the old window bytes no longer stand directly before the
// position.
bool refill(TStream* s, std::uint8_t (&w)[4]) { return StreamRead(s, w, 4) == 4; }

// Counts the frame into the chain; true when a run reached twelve frames (it is then `locked`).
bool updateChain(std::vector<TCandidate>& chain, std::int64_t p, std::int32_t len, const TMpaFrameHeader& h,
                 TCandidate& locked) {
  // Sync patterns also occur inside frame data, so several runs are followed at once. A 417-byte
  // frame at 0 expects the next header at 417; a matching header there makes the count 2 and the
  // new target 417 plus its length.
  bool matched = false;
  for (auto it = chain.begin(); it != chain.end();) {
    // A run dies when its expected position was passed without a header, or when the header there
    // has other channels, rate or layer. A bitrate change does not end it, so variable bitrate
    // streams still lock.
    if (it->next < p || (it->next == p && (it->channels != h.channels || it->rate != h.samplerate || it->layer != h.layer))) {
      it = chain.erase(it);
      continue;
    }
    if (it->next == p) {
      matched = true;
      it->next = p + len;
      it->samples = h.samples_per_frame;
      // Holds the latest frame's bitrate, so the byte rate derived from it later is that of the
      // twelfth frame.
      it->bitrate = h.bitrate;
      if (++it->count >= kFramesToLock) {
        locked = *it;
        return true;
      }
    }
    ++it;
  }
  // Only a header that continues no run starts a new one; otherwise each good frame would open a
  // further run beside its own.
  if (!matched) {
    const TCandidate c{p, p + len, h.channels, h.samplerate, h.layer, h.samples_per_frame, h.bitrate, 1};
    chain.insert(std::upper_bound(chain.begin(), chain.end(), c,
                                  [](const TCandidate& a, const TCandidate& b) { return a.next < b.next; }),
                 c);
  }
  return false;
}

// Zeroed memory of at least the structure's size, allocated with calloc, so it must be released
// with free. Callers check for null.
WAVEFORMATEX* newWave(std::size_t bytes) { return static_cast<WAVEFORMATEX*>(std::calloc(1, std::max<std::size_t>(bytes, sizeof(WAVEFORMATEX)))); }

// A 44.1 kHz stereo PCM stream may carry DTS in any of its four packings.
bool holdsDts(TStream* s) {
  // Reads from the current position and does not go back; the caller seeks afterwards.
  std::vector<std::uint8_t> b(16384);
  b.resize(std::size_t(std::max(StreamRead(s, b.data(), std::int32_t(b.size())), 0)));
  // Steps of two bytes keep to 16-bit samples. The bound of i + 6 covers the longest pattern, so
  // all four can be tested without further checks.
  for (std::size_t i = 0; i + 6 <= b.size() && i < 16379; i += 2) {
    const std::uint8_t* p = b.data() + i;
    // The four patterns are the DTS sync word as 14-bit little-endian, 14-bit big-endian, 16-bit
    // big-endian and 16-bit little-endian. The 14-bit forms also test the bits that follow it.
    if ((p[0] == 0xFF && p[1] == 0x1F && p[2] == 0x00 && p[3] == 0xE8 && (p[4] & 0xFE) == 0xF0 && p[5] == 0x07) ||
        (p[0] == 0x1F && p[1] == 0xFF && p[2] == 0xE8 && p[3] == 0x00 && p[4] == 0x07 && (p[5] & 0xFE) == 0xF0) ||
        (p[0] == 0x7F && p[1] == 0xFE && p[2] == 0x80 && p[3] == 0x01) ||
        (p[0] == 0xFE && p[1] == 0x7F && p[2] == 0x01 && p[3] == 0x80))
      return true;
  }
  return false;
}

// Expects the stream directly behind the "fmt " id, where the scan left it.
bool readWaveHeader(Tdemuxer* d, Tdemux_audio_header* sh) {
  TStream* s = d->stream;
  std::int64_t l = StreamReadDwordLE(s);
  const std::int64_t chunkStart = StreamTell(s);
  // An implausible chunk length is replaced by 16, the size of the basic fields, which also fixes
  // where the search for the next chunk starts.
  if (l < 16 || l > (1 << 20)) l = 16;
  // At least 18 bytes, the size of WAVEFORMATEX. As the structure is allocated with this size, a
  // longer chunk has room for its l - 18 extra bytes.
  std::vector<std::uint8_t> fmt(std::size_t(std::max<std::int64_t>(l, 18)), 0);
  StreamRead(s, fmt.data(), 16);
  WAVEFORMATEX* wf = newWave(fmt.size());
  if (!wf) return false;
  std::memcpy(wf, fmt.data(), 16);
  // Depths of 0 to 7 bits, as compressed formats may give, are replaced by 16.
  if (wf->wBitsPerSample <= 7) wf->wBitsPerSample = 16;
  wf->cbSize = 0;
  if (l > 16) {
    // The stored count is capped by what the chunk holds, so the read stays within the allocation.
    // With l = 40 at most 22 bytes are taken; with l = 17 the limit is negative and nothing is
    // read.
    const std::int64_t extra = std::min<std::int64_t>(StreamReadWordLE(s), l - 18);
    if (extra > 0) {
      wf->cbSize = WORD(StreamRead(s, reinterpret_cast<std::uint8_t*>(wf) + sizeof(WAVEFORMATEX), std::int32_t(extra)));
    }
  }
  // Goes to the chunk's end by its length, however much of it was read above.
  StreamSeek(s, chunkStart + l);
  sh->wf = wf;
  sh->wf_len = std::int32_t(sizeof(WAVEFORMATEX) + wf->cbSize);
  sh->format = wf->wFormatTag;
  sh->channels = wf->nChannels;
  sh->samplerate = std::int32_t(wf->nSamplesPerSec);
  sh->i_bps = std::int32_t(wf->nAvgBytesPerSec);
  // Rounds up to whole bytes: 20 and 24 bits both give 3.
  sh->samplesize = (wf->wBitsPerSample + 7) / 8;
  // Chunks up to "data"; a file without one ends the scan at its end.
  for (;;) {
    std::uint8_t id[4];
    if (StreamRead(s, id, 4) != 4) return false;
    const std::int64_t size = StreamReadDwordLE(s);
    if (std::memcmp(id, "data", 4) == 0) {
      d->movi_start = StreamTell(s);
      const std::int64_t fileSize = s->GetSize();
      // Sizes of 0 and 0xFFFFFFFF are treated as not filled in, and the data then runs to the end
      // of the file. Other sizes are cut to the file below.
      d->movi_end = size == 0 || size == 0xFFFFFFFF ? fileSize : d->movi_start + size;
      if (fileSize > 0) d->movi_end = std::min(d->movi_end, fileSize);
      break;
    }
    // RIFF chunks are padded to even length: one of 5 bytes takes 6.
    if (!StreamSkip(s, size + (size & 1))) return false;
  }
  // Only the header's format changes; the wave structure keeps tag 1. The probe has moved the
  // stream, hence the seek on the next line.
  if (wf->wFormatTag == 1 && wf->nChannels == 2 && wf->nSamplesPerSec == 44100 && holdsDts(s)) sh->format = 0x2001;
  return StreamSeek(s, d->movi_start);
}

std::int32_t mpaReadHeader(Tdemuxer* d) {
  TStream* s = d->stream;
  std::uint8_t w[4];
  if (!refill(s, w)) return 0;
  std::vector<TCandidate> chain;
  TCandidate locked{};
  TMpegAudioKind kind = MpegAudioKindNone;
  for (std::int32_t step = 0; step < kMaxWindowSteps && kind == MpegAudioKindNone; ++step) {
    // The file position of w[0], which the run bookkeeping needs.
    const std::int64_t p = StreamTell(s) - 4;
    if (std::memcmp(w, "RIFF", 4) == 0) {
      StreamSkip(s, 4);
      std::uint8_t type[4];
      if (StreamRead(s, type, 4) == 4 && std::memcmp(type, "WAVE", 4) == 0) {
        // Loads the first chunk id into the window, so the "fmt " test can find it in the next
        // pass.
        if (!refill(s, w)) return 0;
        continue;
      }
      // Not WAVE: goes back to just behind "RIFF", where the unchanged window belongs, and then
      // moves on one byte.
      StreamSeek(s, p + 4);
      if (!moveOn(s, w, 1)) return 0;
      continue;
    }
    if (w[0] == 'I' && w[1] == 'D' && w[2] == '3' && w[3] > 1) {
      StreamSkip(s, 2);
      std::uint8_t z[4];
      if (StreamRead(s, z, 4) != 4) return 0;
      // Each byte carries 7 bits: 00 00 02 01 is 2 * 128 + 1 = 257.
      const std::int64_t size = std::int64_t(z[0] & 0x7F) << 21 | (z[1] & 0x7F) << 14 | (z[2] & 0x7F) << 7 | (z[3] & 0x7F);
      if (!StreamSkip(s, size) || !refill(s, w)) return 0;
      continue;
    }
    if (std::memcmp(w, "fmt ", 4) == 0) {
      kind = MpegAudioKindWav;
      break;
    }
    TMpaFrameHeader h;
    const std::int32_t len = ParseMpegAudioHeader(w, 4, &h);
    if (len <= 0) {
      if (std::memcmp(w, "fLaC", 4) == 0) {
        kind = MpegAudioKindFlac;
        break;
      }
    } else if (updateChain(chain, p, len, h, locked)) {
      kind = MpegAudioKindMpeg;
      break;
    }
    // Advances one byte even after a valid header, so that header may be a false one without
    // hiding a real frame that starts inside it.
    if (!moveOn(s, w, 1)) return 0;
  }
  if (kind == MpegAudioKindNone) return 0;

  Tdemux_audio_header* sh = NewAudioHeader(d, 0);
  if (!sh) return 0;
  const std::int64_t fileSize = s->GetSize();
  double startTime = 0;
  if (kind == MpegAudioKindMpeg) {
    sh->format = locked.layer == 3 ? 0x55 : 0x50;
    d->movi_start = locked.first;
    sh->frame_size = locked.samples;
    sh->samplerate = locked.rate;
    sh->channels = locked.channels;
    WAVEFORMATEX* wf = newWave(sizeof(WAVEFORMATEX));
    if (!wf) return 0;
    wf->wFormatTag = WORD(sh->format);
    wf->nChannels = WORD(locked.channels);
    wf->nSamplesPerSec = DWORD(locked.rate);
    // The bitrate is in kbit/s: 128 gives 16000 bytes a second.
    wf->nAvgBytesPerSec = DWORD(locked.bitrate * 1000 / 8);
    wf->nBlockAlign = WORD(locked.samples);
    wf->wBitsPerSample = 16;
    sh->wf = wf;
    sh->wf_len = sizeof(WAVEFORMATEX);
    sh->i_bps = std::int32_t(wf->nAvgBytesPerSec);
    d->movi_end = fileSize;
    const TMpegInfoFrame info = readInfoFrame(s, locked.first);
    if (info.length > 0) d->movi_start = locked.first + info.length;
    if (info.delay >= 0 && locked.rate > 0) {
      // Gapless: the encoder's delay (and the decoder's) is cut from the start, its padding
      // from the end.
      startTime = -double(info.delay + kDecoderDelay) / locked.rate;
      if (info.frames > 0) {
        // With 100 frames of 1152 samples, a delay of 576 and a padding of 1104, 113520 samples
        // remain, about 2.574 s.
        const double samples = double(info.frames) * locked.samples - info.delay - info.padding;
        if (samples > 0) sh->sound_end = samples / locked.rate;
      }
    }
    std::uint8_t tag[3];
    if (fileSize > 128 && StreamSeek(s, fileSize - 128) && StreamRead(s, tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0)
      d->movi_end = fileSize - 128;  // the ID3v1 tag
  } else if (kind == MpegAudioKindWav) {
    if (!readWaveHeader(d, sh)) return 0;
  } else {
    sh->format = 'f' | 'L' << 8 | 'a' << 16 | std::uint32_t('C') << 24;
    // Steps back over the "fLaC" marker so that it is part of the first packet.
    d->movi_start = StreamTell(s) - 4;
    d->movi_end = fileSize;
    // A nominal rate, not a measured one: times and seeks in FLAC follow bytes, and a full block
    // counts as about one second.
    sh->i_bps = 65536;
  }
  auto* st = new TMpegAudioState();
  st->kind = kind;
  st->start_time = st->next_time = startTime;
  d->priv = st;
  d->audio->id = 0;
  d->audio->sh = sh;
  sh->ds = d->audio;
  // Header parsing, the info frame and the tag check all move the stream. Filling reads on from
  // wherever it stands, so it must be at the first packet now.
  if (StreamTell(s) != d->movi_start && !StreamSeek(s, d->movi_start)) return 0;
  return 1;
}

std::int32_t mpaFillBuffer(Tdemuxer* d, Tdemux_stream* ds) {
  TStream* s = d->stream;
  TMpegAudioState* st = stateOf(d);
  auto* sh = d->a_streams[0];
  if (!st || !sh || ds != d->audio) return 0;
  // An end of 0 counts as unknown; then only a failed read stops the stream.
  auto atEnd = [&] { return d->movi_end > 0 && StreamTell(s) >= d->movi_end; };
  if (atEnd()) return 0;
  // Taken before next_time is advanced, so the packet carries its own start.
  const double start = st->next_time;
  Tdemux_packet* dp = nullptr;
  std::int64_t pos = StreamTell(s);
  if (st->kind == MpegAudioKindMpeg) {
    for (;;) {
      if (atEnd()) return 0;
      pos = StreamTell(s);
      std::uint8_t h[4];
      if (StreamRead(s, h, 4) != 4) return 0;
      const std::int32_t len = MpegAudioFrameLength(h);
      if (len <= 4) {
        // A bad header costs one byte and no time, so after damaged data the timestamps continue
        // from the last good frame.
        StreamSeek(s, pos + 1);
        continue;
      }
      dp = NewDemuxPacket(len);
      if (!dp) return 0;
      std::memcpy(dp->buffer, h, 4);
      const std::int32_t got = std::max(StreamRead(s, dp->buffer + 4, len - 4), 0);
      // A frame cut off by the end of the file is still delivered with the bytes that were there,
      // and counts as a full frame in time.
      ResizeDemuxPacket(dp, got + 4);
      if (sh->samplerate > 0) st->next_time += double(sh->frame_size) / sh->samplerate;
      break;
    }
  } else {
    std::int64_t len = st->kind == MpegAudioKindWav ? (sh->wf ? sh->wf->nAvgBytesPerSec : 0) : kFlacBlock;
    if (d->movi_end > 0) len = std::min(len, d->movi_end - pos);
    // Rounds up to whole blocks, which can reach past movi_end by less than one block: 10 bytes
    // left with a block of 4 ask for 12.
    if (st->kind == MpegAudioKindWav && sh->wf && sh->wf->nBlockAlign > 1)
      len = (len + sh->wf->nBlockAlign - 1) / sh->wf->nBlockAlign * sh->wf->nBlockAlign;
    if (len <= 0 || len > MaxDemuxPacketLen) return 0;
    dp = NewDemuxPacket(std::int32_t(len));
    if (!dp) return 1;
    const std::int32_t got = std::max(StreamRead(s, dp->buffer, std::int32_t(len)), 0);
    if (got == 0) {
      FreeDemuxPacket(dp);
      return 0;
    }
    ResizeDemuxPacket(dp, got);
    if (sh->i_bps > 0) st->next_time += double(got) / sh->i_bps;
  }
  dp->pts = start;
  dp->pos = pos;
  dp->flags = 1;
  ds->pts = start;
  AddStreamPacket(ds, dp);
  return 1;
}

double mpaSeek(Tdemuxer* d, std::int32_t flags, std::uint8_t, double pos) {
  TStream* s = d->stream;
  TMpegAudioState* st = stateOf(d);
  auto* sh = d->a_streams[0];
  if (!st || !sh) return -1.0;
  // Queued packets belong to the old position and must not be played after the jump.
  FreeStreamPackets(d->audio);
  // MPEG seeks count frames, because the byte rate is not reliable for them. Fractional seeks and
  // the other kinds go by bytes further down.
  if (st->kind == MpegAudioKindMpeg && !(flags & SeekFraction)) {
    double delta = (flags & SeekAbsolute) ? pos - st->next_time : pos;
    // The start holds time 0 even when an encoder's delay puts the first frame before it.
    if ((flags & SeekAbsolute) && pos <= 0) delta = std::min(delta, -1e-9);
    // There is no index to go back by, so a backward seek restarts at the first frame and turns
    // delta into a distance from there. With a start of 0, going from 10 s to 4 s makes -6 into 4.
    if (delta < 0) {
      StreamSeek(s, d->movi_start);
      delta += st->next_time - st->start_time;
      st->next_time = st->start_time;
    }
    if (delta > 0 && sh->samplerate > 0 && sh->frame_size > 0) {
      // Rounds to the nearest frame: one second at 44100 Hz and 1152 samples is 38.28, so 38
      // frames are skipped and 0.993 s is returned.
      std::int64_t frames = std::llround(sh->samplerate * delta / sh->frame_size);
      while (frames > 0) {
        const std::int64_t at = StreamTell(s);
        std::uint8_t h[4];
        if (StreamRead(s, h, 4) != 4) break;
        const std::int32_t len = MpegAudioFrameLength(h);
        if (len > 4) {
          // Jumps from header to header without reading the bodies. Bytes that are no header are
          // stepped over below and not counted as frames.
          if (!StreamSeek(s, at + len)) break;
          st->next_time += double(sh->frame_size) / sh->samplerate;
          --frames;
        } else {
          StreamSeek(s, at + 1);
        }
      }
    }
    return st->next_time;
  }
  if (sh->i_bps <= 0) return -1.0;
  const std::int64_t base = (flags & SeekAbsolute) ? d->movi_start : StreamTell(s);
  // A fraction refers to the whole data range, so 0.5 together with SeekAbsolute lands in the
  // middle.
  const double offset = (flags & SeekFraction) ? pos * double(d->movi_end - d->movi_start) : pos * sh->i_bps;
  std::int64_t target = base + std::llround(offset);
  target = std::max(target, d->movi_start);
  if (d->movi_end > 0) target = std::min(target, d->movi_end);
  if (st->kind == MpegAudioKindWav) {
    // Rounds down to a whole sample of all channels. For 16-bit stereo an offset of 10 becomes 8;
    // without this the channels could swap or the bytes of a sample split.
    const std::int64_t frame = std::int64_t(std::max(sh->channels, 1)) * std::max(sh->samplesize, 1);
    target = d->movi_start + (target - d->movi_start) / frame * frame;
  }
  // For MPEG this is an estimate from the byte rate, and the target may lie inside a frame;
  // filling then searches for the next header.
  st->next_time = double(target - d->movi_start) / sh->i_bps;
  StreamSeek(s, target);
  return st->next_time;
}

std::int32_t mpaControl(Tdemuxer* d, std::int32_t cmd, void* arg) { return ByteRateTimeLength(d, d->a_streams[0], cmd, arg); }

void mpaClose(Tdemuxer* d) {
  // The state may be null when no header was accepted, which delete allows. Clearing priv keeps
  // later calls from using the freed state.
  delete stateOf(d);
  d->priv = nullptr;
}

const TDemuxCallbacks kMpegAudioCallbacks = {mpaReadHeader, mpaFillBuffer, mpaSeek, mpaControl, mpaClose,
                                             nullptr,       nullptr,       nullptr};

}  // namespace

bool OpenMpegAudioDemuxer(Tdemuxer* demuxer) {
  // No data is looked at here, so success says nothing about the format; detection happens when
  // read_header runs.
  SetDemuxCallbacks(demuxer, kMpegAudioCallbacks);
  return true;
}

TMpegAudioKind MpegAudioDemuxerKind(const Tdemuxer* demuxer) {
  // priv may belong to another demuxer's type, so the callback is compared before the cast. Before
  // a header was accepted the state is null and the kind is none.
  const TMpegAudioState* st = demuxer && demuxer->read_header == mpaReadHeader ? stateOf(demuxer) : nullptr;
  return st ? st->kind : MpegAudioKindNone;
}
