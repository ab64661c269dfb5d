/*
 * Splits AMR and AMR-WB storage files into packets of one frame each, with times computed from
 * byte positions. The header read recognises the magic, builds the wave format and takes the mode
 * of the first frame as the rate of the whole file. Duration, packet times and seeking all rest on
 * that one rate, so they are exact only while the mode stays the same. The other callbacks need
 * the private state and movi_end that the header read sets.
 */
#include "demux/amr/AmrDemuxer.h"
#include "demux/common/StreamReaders.h"
#include "platform/vcl/Stream.h"
#include <cstdlib>
#include <cstring>

namespace {

void amrClose(Tdemuxer* d) {
  delete static_cast<Tamr_priv*>(d->priv);
  d->priv = nullptr;
}

const TDemuxCallbacks kAmrCallbacks = {amr_read_header, amr_demux_fill_buffer, amr_demux_seek, amr_demux_control,
                                       amrClose, nullptr, nullptr, nullptr};

// Indexed by the four mode bits and without the header byte: a mode 7 frame takes 31 + 1 = 32
// bytes in the file.
constexpr std::int32_t kNarrowBytes[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 0, 0, 0, 0, 0, 0, 0};
// The speech modes 0 to 7 count the header byte at 50 frames a second: mode 0 is (12 + 1) * 8 * 50
// = 5200.
constexpr std::int32_t kNarrowRates[16] = {5200, 5600, 6400, 7200, 8000, 8400, 10800, 12800,
                                           3600, 3600, 3600, 3600, 0,    0,    0,     400};
// AMR-WB: the nine speech modes and the comfort-noise frame; 14 (speech lost) and 15 (no data)
// carry only their header byte.
constexpr std::int32_t kWideBytes[16] = {17, 23, 32, 36, 40, 46, 50, 58, 60, 5, 0, 0, 0, 0, 0, 0};

Tamr_priv* amrPriv(Tdemuxer* d) { return static_cast<Tamr_priv*>(d->priv); }

// At 12800 bits per second a frame that starts 3200 bytes behind the magic is at 3200 * 8 / 12800
// = 2 seconds. An unknown rate gives 0 instead of a division by zero.
double frameTime(const Tamr_priv* p, std::int64_t pos) {
  return p->bitrate ? double(pos - p->header_len) * 8 / p->bitrate : 0.0;
}

}  // namespace

std::int32_t AmrPayloadBytes(bool wide, std::int32_t mode) { return (wide ? kWideBytes : kNarrowBytes)[mode & 15]; }

std::int32_t AmrModeBitRate(bool wide, std::int32_t mode) {
  mode &= 15;
  if (!wide) return kNarrowRates[mode];
  // Mode 8 gives (60 + 1) * 8 * 50 = 24400, which still fits the 16-bit bitrate field.
  if (mode <= 9) return (kWideBytes[mode] + 1) * 8 * 50;
  return mode >= 14 ? 400 : 0;
}

std::int32_t OpenAmrDemuxer(Tdemuxer* d) {
  SetDemuxCallbacks(d, kAmrCallbacks);
  return 1;
}

std::int32_t amr_read_header(Tdemuxer* d) {
  TStream* s = d->stream;
  const std::int64_t size = s->GetSize();
  d->movi_end = size;
  d->seekable = false;
  char magic[10] = {};
  // Six bytes are enough for the shorter magic; the zeroed buffer keeps the nine-byte comparison
  // defined after a short read.
  if (!StreamSeek(s, 0) || StreamRead(s, magic, 10) < 6) return 0;
  auto* p = new Tamr_priv();
  d->priv = p;
  std::int32_t rate = 0;
  WORD tag = 0;
  if (std::memcmp(magic, "#!AMR\n", 6) == 0) {
    p->header_len = 6;
    rate = 8000;
    tag = 0xFE;
  } else if (std::memcmp(magic, "#!AMR-WB\n", 9) == 0) {
    p->header_len = 9;
    rate = 16000;
    tag = 0xFD;
    p->wide = true;
  } else {
    return 0;
  }
  Tdemux_audio_header* sh = NewAudioHeader(d, 0);
  if (!sh) return 0;
  auto* wf = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX)));
  if (!wf) return 0;
  wf->wFormatTag = tag;
  wf->nChannels = 1;
  wf->nSamplesPerSec = DWORD(rate);
  wf->nBlockAlign = 1;
  wf->wBitsPerSample = 16;
  sh->format = tag;
  sh->wf = wf;
  sh->wf_len = sizeof(WAVEFORMATEX);
  sh->samplerate = rate;
  sh->channels = 1;
  d->audio->id = 0;
  d->audio->sh = sh;
  sh->ds = d->audio;
  if (StreamSeek(s, p->header_len)) {
    const std::int32_t first = StreamReadChar(s);
    // A first byte of 0x3C gives mode 7, in narrow band 12800 bits per second. A file that ends
    // behind its magic leaves the rate at 0, and so has no duration and no seeking.
    if (first != StreamEndOfData) p->bitrate = std::uint16_t(AmrModeBitRate(p->wide, (first >> 3) & 15));
  }
  if (p->bitrate) {
    p->duration = double(size - p->header_len) * 8 / p->bitrate;
    d->seekable = p->duration > 0;
  }
  // The mode byte was consumed above; the first frame must be read again with it.
  StreamSeek(s, p->header_len);
  d->movi_start = p->header_len;
  return 1;
}

std::int32_t amr_demux_fill_buffer(Tdemuxer* d, Tdemux_stream*) {
  Tamr_priv* p = amrPriv(d);
  TStream* s = d->stream;
  if (!p || StreamEof(s) || StreamTell(s) >= d->movi_end) return 0;
  if (StreamTell(s) < p->header_len) StreamSeek(s, p->header_len);
  const std::int64_t at = StreamTell(s);
  d->filepos = at;
  const std::int32_t header = StreamReadChar(s);
  if (header == StreamEndOfData) return 0;
  const std::int32_t payload = AmrPayloadBytes(p->wide, (header >> 3) & 15);
  Tdemux_packet* dp = NewDemuxPacket(payload + 1);
  if (!dp) return 0;
  dp->buffer[0] = std::uint8_t(header);
  // A frame cut off by the end of the file is dropped whole and ends the stream.
  if (StreamRead(s, dp->buffer + 1, payload) != payload) {
    FreeDemuxPacket(dp);
    return 0;
  }
  p->pts = frameTime(p, at);
  dp->pts = p->pts;
  dp->pos = at;
  dp->flags = 1;
  AddStreamPacket(d->audio, dp);
  // A frame without payload (comfort noise off, no data) is a frame too: only the end of the
  // file ends the stream.
  return payload + 1;
}

// Walks the frames from the start to the last one that begins at or before the absolute target.
double amr_demux_seek(Tdemuxer* d, std::int32_t, std::uint8_t, double seconds) {
  Tamr_priv* p = amrPriv(d);
  TStream* s = d->stream;
  if (!p || !p->bitrate) return -1.0;
  FreeStreamPackets(d->audio);
  std::int64_t pos = p->header_len;
  if (!StreamSeek(s, pos)) return -1.0;
  while (pos < d->movi_end) {
    const std::int32_t header = StreamReadChar(s);
    if (header == StreamEndOfData) break;
    const std::int64_t next = pos + 1 + AmrPayloadBytes(p->wide, (header >> 3) & 15);
    // The walk stops before a frame that would start at the end or after the target. With 32-byte
    // frames at 12800 bits per second (0.02 s each), a target of 0.05 s stays at the frame that
    // starts at 0.04 s.
    if (next >= d->movi_end || frameTime(p, next) > seconds) break;
    pos = next;
    if (!StreamSeek(s, pos)) break;
  }
  // Undoes the read of the header byte at pos, so the next packet starts with it.
  StreamSeek(s, pos);
  return -1.0;
}

std::int32_t amr_demux_control(Tdemuxer* d, std::int32_t cmd, void* arg) {
  Tamr_priv* p = amrPriv(d);
  if (cmd != DemuxCtrlTimeLength) return DemuxCtrlNotImplemented;
  if (!p || p->duration <= 0 || !arg) return DemuxCtrlUnknown;
  *static_cast<double*>(arg) = p->duration;
  // Reported as an estimate because the length comes from the first frame's mode.
  return DemuxCtrlEstimate;
}
