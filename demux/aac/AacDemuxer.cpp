// ADTS frames are found by their sync word; the first 32 KB must hold eight of them.
#include "demux/aac/AacDemuxer.h"
#include "demux/common/AudioFrameHeaders.h"
#include "demux/common/StreamReaders.h"
#include "platform/vcl/Stream.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::int64_t kProbeBytes = 32768;
constexpr std::int32_t kProbeFrames = 8;
constexpr std::int32_t kHeader = 7;

struct TAacState {
  double next_time = 0;  // seconds: the start of the next frame
};

TAacState* stateOf(Tdemuxer* d) { return static_cast<TAacState*>(d->priv); }

// Reads the 7 header bytes after a sync byte already read; the frame length or 0.
std::int32_t readHeaderAfterSync(TStream* s, std::uint8_t (&h)[kHeader], std::int32_t* rate, std::int32_t* blocks) {
  h[0] = 0xFF;
  if (StreamRead(s, h + 1, kHeader - 1) != kHeader - 1) return -1;
  return ParseADTSHeader(h, rate, blocks);
}

std::int32_t aacReadHeader(Tdemuxer* d) {
  TStream* s = d->stream;
  d->movi_end = s->GetSize();
  d->movi_start = StreamTell(s);
  const std::int64_t start = d->movi_start;
  std::int32_t frames = 0, profile = 0, index = 0, channels = 0, length = 0, rate = 0, blocks = 1;
  // Frames must follow one another: a run broken by other bytes starts the count again one byte
  // after its first frame, so that sound in another container (PCM, by chance) is not taken.
  std::int64_t runStart = -1, expected = -1;
  while (frames < kProbeFrames && StreamTell(s) - start <= kProbeBytes) {
    if (expected < 0 && StreamSkipToByte(s, 0xFF, kProbeBytes - (StreamTell(s) - start)) == StreamEndOfData) break;
    const std::int64_t at = expected >= 0 ? expected : StreamTell(s) - 1;
    std::uint8_t h[kHeader];
    std::int32_t frameRate = 0, frameBlocks = 0;
    const std::int32_t len = StreamSeek(s, at) && StreamRead(s, h, kHeader) == kHeader ? ParseADTSHeader(h, &frameRate, &frameBlocks) : -1;
    if (len <= kHeader) {
      if (expected < 0 && len < 0) break;
      StreamSeek(s, (runStart >= 0 ? runStart : at) + 1);
      frames = 0;
      runStart = expected = -1;
      continue;
    }
    if (runStart < 0) runStart = at;
    expected = at + len;
    ++frames;
    profile = h[2] >> 6;
    index = (h[2] >> 2) & 15;
    channels = std::min(((h[2] & 1) << 2) | (h[3] >> 6), 6);
    length = len;
    rate = frameRate;
    blocks = frameBlocks;
  }
  if (runStart >= 0) d->movi_start = runStart;
  if (frames < kProbeFrames || rate <= 0) {
    StreamSeek(s, start);
    return 0;
  }
  StreamSeek(s, d->movi_start);

  Tdemux_audio_header* sh = NewAudioHeader(d, 0);
  if (!sh) return 0;
  sh->format = 0xFF;
  sh->frame_size = blocks;
  sh->samplerate = rate;
  sh->channels = channels;
  constexpr std::int32_t kWaveBytes = 28;
  auto* wf = static_cast<WAVEFORMATEX*>(std::calloc(1, kWaveBytes));
  if (!wf) return 0;
  wf->wFormatTag = 0xFF;
  wf->nChannels = WORD(channels);
  wf->nSamplesPerSec = DWORD(rate);
  wf->nAvgBytesPerSec = DWORD(std::int64_t(rate) * length / 1024);
  wf->nBlockAlign = WORD(length);
  wf->wBitsPerSample = 16;
  wf->cbSize = WORD(MakeAACConfig(reinterpret_cast<std::uint8_t*>(wf) + sizeof(WAVEFORMATEX), profile,
                                  AacSampleRate(index), channels));
  sh->wf = wf;
  sh->wf_len = kWaveBytes;
  sh->i_bps = std::int32_t(wf->nAvgBytesPerSec);
  d->priv = new TAacState();
  d->audio->id = 0;
  d->audio->sh = sh;
  sh->ds = d->audio;
  return 1;
}

std::int32_t aacFillBuffer(Tdemuxer* d, Tdemux_stream* ds) {
  TStream* s = d->stream;
  TAacState* st = stateOf(d);
  if (!st || ds != d->audio) return 0;
  for (;;) {
    if (d->movi_end > 0 && StreamTell(s) >= d->movi_end) return 0;
    if (StreamSkipToByte(s, 0xFF, INT64_MAX) == StreamEndOfData) return 0;
    const std::int64_t at = StreamTell(s) - 1;
    std::uint8_t h[kHeader];
    std::int32_t rate = 0, blocks = 1;
    const std::int32_t len = readHeaderAfterSync(s, h, &rate, &blocks);
    if (len < 0) return 0;
    if (len <= kHeader) {
      StreamSeek(s, at + 1);
      continue;
    }
    const std::int32_t payload = len - kHeader;
    Tdemux_packet* dp = NewDemuxPacket(payload);
    if (!dp) return 0;
    const std::int32_t got = std::max(StreamRead(s, dp->buffer, payload), 0);
    ResizeDemuxPacket(dp, got);
    // A frame is stamped with its start; the first one starts at 0.
    dp->pts = st->next_time;
    dp->pos = at;
    dp->flags = 1;
    ds->pts = st->next_time;
    if (rate > 0) st->next_time += double(blocks) * 1024 / rate;
    d->filepos = at;
    AddStreamPacket(ds, dp);
    return got;  // 0 when the file ended inside the frame
  }
}

// Counts frames forward from where the stream is (from the start for a time before it).
double aacSeek(Tdemuxer* d, std::int32_t flags, std::uint8_t, double pos) {
  TStream* s = d->stream;
  TAacState* st = stateOf(d);
  auto* sh = d->a_streams[0];
  if (!st || !sh) return -1.0;
  FreeStreamPackets(d->audio);
  double delta = (flags & SeekAbsolute) ? pos - st->next_time : pos;
  if (delta < 0) {
    StreamSeek(s, d->movi_start);
    delta += st->next_time;
    st->next_time = 0;
  }
  if (delta > 0 && sh->samplerate > 0) {
    std::int64_t frames = std::llround(delta * sh->samplerate / 1024);
    while (frames > 0) {
      const std::int64_t at = StreamTell(s);
      std::uint8_t h[kHeader + 1];
      if (StreamRead(s, h, kHeader + 1) != kHeader + 1) break;
      std::int32_t rate = 0, blocks = 1;
      const std::int32_t len = ParseADTSHeader(h, &rate, &blocks);
      if (len > kHeader) {
        if (!StreamSeek(s, at + len)) break;
        st->next_time += double(blocks) * 1024 / rate;
        frames -= blocks;
      } else {
        StreamSeek(s, at + 1);
      }
    }
  }
  // The time of the frame the stream now stands at.
  return st->next_time;
}

std::int32_t aacControl(Tdemuxer* d, std::int32_t cmd, void* arg) { return ByteRateTimeLength(d, d->a_streams[0], cmd, arg); }

void aacClose(Tdemuxer* d) {
  delete stateOf(d);
  d->priv = nullptr;
}

const TDemuxCallbacks kAacCallbacks = {aacReadHeader, aacFillBuffer, aacSeek, aacControl, aacClose,
                                       nullptr,       nullptr,       nullptr};

}  // namespace

bool OpenAacDemuxer(Tdemuxer* demuxer) {
  SetDemuxCallbacks(demuxer, kAacCallbacks);
  return true;
}
