/*
 * Accepts a file by its four-byte magic, turns its header into a wave format (two for some codecs)
 * and then hands out blocks whose times are worked out from their place in the file. Opening
 * installs the callbacks; ra_read_header has to come next, since it makes the private state, the
 * audio header and movi_start that filling and seeking use. ra_demux_fill_buffer reads on from
 * wherever the stream stands: one block a call, or a whole superblock that passes through
 * interleave_buffer and is queued as several packets.
 */
#include "demux/rm/RealAudioDemuxer.h"
#include "demux/common/AudioFrameHeaders.h"
#include "demux/common/FourCC.h"
#include "demux/common/StreamReaders.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

const TDemuxCallbacks kRaCallbacks = {ra_read_header, ra_demux_fill_buffer, ra_demux_seek, ra_demux_control,
                                      ra_demux_close, nullptr,              nullptr,       nullptr};

constexpr std::int32_t kCopied = 100;  // bytes of the file behind each wave format
constexpr std::int32_t kHeaderRead = 65536;

Tra_priv* raPriv(Tdemuxer* d) { return static_cast<Tra_priv*>(d->priv); }

// head must hold at least kCopied bytes; ra_read_header pads it for that. The average byte rate is
// left at calloc's zero.
WAVEFORMATEX* newWave(const TRealAudioHeader& h, WORD tag, WORD blockAlign, const std::uint8_t* head) {
  auto* wf = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX) + kCopied));
  if (!wf) return nullptr;
  wf->wFormatTag = tag;
  wf->nChannels = WORD(h.channels);
  wf->nSamplesPerSec = h.sample_rate;
  wf->wBitsPerSample = WORD(h.samplesize * 8);
  wf->nBlockAlign = blockAlign;
  wf->cbSize = kCopied;
  std::memcpy(reinterpret_cast<std::uint8_t*>(wf) + sizeof(WAVEFORMATEX), head, kCopied);
  return wf;
}

// The AAC configuration of the codec data inside the copied header bytes.
void aacConfig(WAVEFORMATEX* wf, const TRealAudioHeader& h, const std::uint8_t* head) {
  auto* extra = reinterpret_cast<std::uint8_t*>(wf) + sizeof(WAVEFORMATEX);
  std::uint8_t copy[kCopied];
  std::memcpy(copy, head, kCopied);
  std::int32_t at = 0;
  while (at + 8 <= kCopied && std::memcmp(copy + at, ".ra\xFD", 4) != 0) ++at;
  std::int32_t place = -1;
  if (at + 8 <= kCopied) {
    if (h.version == 4) {
      std::int32_t q = at + 56;
      // Version 4 has two strings, each behind a length byte, before the codec data. With the
      // magic at 0 and both strings 4 long: 56 + 1 + 4 = 61, then 61 + 1 + 4 + 3 = 69. A length
      // that leads out of the copy leaves place at -1 or fails the test below.
      if (q < kCopied) q += 1 + copy[q];
      if (q < kCopied) place = q + 1 + copy[q] + 3;
    } else if (h.version == 5) {
      place = at + 74;
    }
  }
  if (place >= 0 && place + 5 <= kCopied && copy[place + 4] == 2) {
    const std::uint32_t n = ReadDwordBE(copy + place);
    // The stored length counts the type byte too, so one comes off; the rest is cut to what the
    // 100 bytes still hold, 21 for place 74.
    const std::int32_t len = std::int32_t(std::min<std::uint32_t>(n > 0 ? n - 1 : 0, std::uint32_t(kCopied - place - 5)));
    std::memset(extra, 0, kCopied);
    std::memcpy(extra, copy + place + 5, std::size_t(len));
    wf->cbSize = WORD(len);
  } else {
    std::memset(extra, 0, kCopied);
    wf->cbSize = WORD(MakeAACConfig(extra, 0, std::int32_t(h.sample_rate), std::int32_t(h.channels)));
  }
}

bool interleaved(const TRealAudioHeader& h) {
  return h.interleaver == FourCCOf("Int4") || h.interleaver == FourCCOf("sipr");
}

double timeAt(const Tdemuxer* d, const Tra_priv* p, std::int64_t pos) {
  // At 1000 bytes per second a 20-byte block moves the time by 0.02 s. Without a rate the time
  // stays 0.
  return p->bytes_per_second > 0 ? double(pos - d->movi_start) / p->bytes_per_second : 0.0;
}

}  // namespace

std::int32_t OpenRealAudioDemuxer(Tdemuxer* d) {
  std::uint8_t magic[4];
  const bool ok = StreamRead(d->stream, magic, 4) == 4 && std::memcmp(magic, ".ra\xFD", 4) == 0;
  SetDemuxCallbacks(d, kRaCallbacks);
  return ok ? 1 : 0;
}

std::int32_t ra_read_header(Tdemuxer* d) {
  TStream* s = d->stream;
  auto* p = new Tra_priv();
  // Stored before anything can fail, so that ra_demux_close can free it after an early return too.
  d->priv = p;
  std::vector<std::uint8_t> head(kHeaderRead);
  if (!StreamSeek(s, 0)) return 0;
  head.resize(std::size_t(std::max(StreamRead(s, head.data(), kHeaderRead), 0)));
  TByteCursor c(head.data(), head.size());
  TRealAudioHeader& h = p->header;
  if (!ReadRealAudioHeader(c, h, false)) return 0;
  if (h.version != 3) {
    c.skip(3);
    for (int i = 0; i < 4; ++i) c.skip(c.u8());
  }
  if (!c.ok) return 0;
  d->movi_start = std::int64_t(c.at);
  // A file shorter than 100 bytes is padded with zeros for newWave's copy. movi_start, taken
  // before this, is a file position because head was read from 0.
  head.resize(std::max<std::size_t>(head.size(), kCopied), 0);
  const std::uint8_t* first = head.data();

  const std::uint32_t codec = h.codec;
  WORD tag = WORD(codec & 0xFFFF);  // the first two characters
  WORD blockAlign = WORD(h.frame_size);
  bool second = false, aac = false;
  if (codec == FourCCOf("14_4")) {
    tag = 0x2002;
    blockAlign = 20;
  } else if (codec == FourCCOf("28_8") || codec == FourCCOf("sipr")) {
    tag = codec == FourCCOf("sipr") ? 0x0130 : 0x2003;
    blockAlign = WORD(h.coded_frame_size);
  } else if (codec == FourCCOf("cook")) {
    tag = 0x2004;
  } else if (codec == FourCCOf("atrc")) {
    tag = 0x0270;
  } else if (codec == FourCCOf("dnet")) {
    tag = 0x2000;
    second = true;
  } else if (codec == FourCCOf("raac") || codec == FourCCOf("racp")) {
    tag = codec == FourCCOf("raac") ? 0x2006 : 0x2007;
    second = aac = true;
  }
  // A layout that would write outside its buffer, or blocks of no size: no stream.
  if (blockAlign == 0 ||
      (interleaved(h) && !RealSuperblockFits(h.interleaver, h.sub_packet_h, h.frame_size, h.coded_frame_size, 0, blockAlign)))
    return 0;

  Tdemux_audio_header* sh = NewAudioHeader(d, 0);
  if (!sh) return 0;
  d->audio->id = 0;
  d->audio->sh = sh;
  sh->ds = d->audio;
  sh->format = aac ? FourCCOf("MP4A") : codec;
  sh->samplerate = std::int32_t(h.sample_rate);
  sh->samplesize = std::int32_t(h.samplesize);
  sh->channels = std::int32_t(h.channels);
  sh->wf = newWave(h, tag, blockAlign, first);
  if (!sh->wf) return 0;
  sh->wf_len = std::int32_t(sizeof(WAVEFORMATEX) + kCopied);
  if (codec == FourCCOf("sipr") && h.flavor <= 3) {
    static const DWORD kSiprRates[] = {813, 1062, 625, 2000};
    // Serves as the rate for packet times when the header has no bytes per minute; for the other
    // codecs that fallback is 0.
    sh->wf->nAvgBytesPerSec = kSiprRates[h.flavor];
  }
  if (second) {
    auto* wf2 = newWave(h, aac ? 0x00FF : 0x3444, WORD(h.frame_size), first);
    if (!wf2) return 0;
    if (aac) aacConfig(wf2, h, first);
    sh->extra_format = reinterpret_cast<std::uint8_t*>(wf2);
    // aacConfig may have shortened cbSize, so the length is taken after it.
    sh->extra_format_len = std::int32_t(sizeof(WAVEFORMATEX) + wf2->cbSize);
  }
  if (interleaved(h)) p->interleave_buffer.assign(std::size_t(h.sub_packet_h) * h.frame_size, 0);
  // Packet times from the byte rate: the header's bytes per minute, else the wave format's.
  if (h.version == 3)
    p->bytes_per_second = 1000;  // 14.4: 20 bytes per 20 ms
  else if (h.bytes_per_minute)
    p->bytes_per_second = h.bytes_per_minute / 60.0;
  else
    p->bytes_per_second = sh->wf->nAvgBytesPerSec;
  sh->i_bps = std::int32_t(p->bytes_per_second);
  d->seekable = false;
  // The header read took up to 64 KB and so ran on into the blocks.
  StreamSeek(s, d->movi_start);
  return 1;
}

std::int32_t ra_demux_fill_buffer(Tdemuxer* d, Tdemux_stream*) {
  Tra_priv* p = raPriv(d);
  TStream* s = d->stream;
  auto* sh = d->audio ? static_cast<Tdemux_audio_header*>(d->audio->sh) : nullptr;
  if (!p || !sh || StreamEof(s)) return 0;
  const TRealAudioHeader& h = p->header;
  const std::int32_t B = sh->wf->nBlockAlign;
  const std::int64_t at = StreamTell(s);
  d->filepos = at;
  if (!interleaved(h)) {
    Tdemux_packet* dp = NewDemuxPacket(B);
    if (!dp) return 0;
    if (StreamRead(s, dp->buffer, B) != B) {
      FreeDemuxPacket(dp);
      return 0;
    }
    // The second wave format of dnet carries this tag: with it selected, the two bytes of each
    // pair change places, and an odd last byte stays.
    if (d->selaudformat == 0x3444)
      for (std::int32_t i = 0; i + 1 < B; i += 2) std::swap(dp->buffer[i], dp->buffer[i + 1]);
    dp->pts = timeAt(d, p, at);
    dp->pos = at;
    dp->flags = 0;
    AddStreamPacket(d->audio, dp);
    return 1;
  }
  const std::int32_t H = std::int32_t(h.sub_packet_h), w = std::int32_t(h.frame_size), c = std::int32_t(h.coded_frame_size);
  std::uint8_t* buf = p->interleave_buffer.data();
  if (h.interleaver == FourCCOf("sipr")) {
    if (StreamRead(s, buf, H * w) != H * w) return 0;
  } else {
    // Coded frames are stored column by column. With H = 4, w = 8 and c = 4, those read one after
    // another land at 0, 16, 4, 20, 8, 24, 12 and 28, which fills the 32 bytes of H * w.
    for (std::int32_t i = 0; i < H; ++i)
      for (std::int32_t f = 0; f < H / 2; ++f)
        if (StreamRead(s, buf + f * 2 * w + i * c, c) != c) return 0;
  }
  std::int32_t queued = 0;
  // Times follow the place in the buffer after de-interleaving, while pos is the start of the
  // superblock for each packet. A tail shorter than B is dropped.
  for (std::int32_t x = 0; x < H * w / B; ++x) {
    Tdemux_packet* dp = NewDemuxPacket(B);
    if (!dp) continue;
    std::memcpy(dp->buffer, buf + x * B, std::size_t(B));
    dp->pts = timeAt(d, p, at + std::int64_t(x) * B);
    dp->pos = at;
    dp->flags = x == 0 ? 16 : 0;
    AddStreamPacket(d->audio, dp);
    ++queued;
  }
  return queued > 0 ? 1 : 0;
}

// Back to the first block, which is where the reader expects to continue.
double ra_demux_seek(Tdemuxer* d, std::int32_t, std::uint8_t, double) {
  StreamSeek(d->stream, d->movi_start);
  return -1.0;
}

std::int32_t ra_demux_control(Tdemuxer*, std::int32_t cmd, void*) {
  return cmd == DemuxCtrlTimeLength ? DemuxCtrlUnknown : DemuxCtrlNotImplemented;
}

void ra_demux_close(Tdemuxer* d) {
  delete raPriv(d);
  d->priv = nullptr;
}
