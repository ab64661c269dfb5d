/*
 * Recognises, opens, plays and seeks a file made of DV frames laid end to end. The open call
 * checks the first 12,000 bytes and installs the callbacks; the header callback then parses the
 * first frame, fixes one frame size and rate for the whole file and sets up the streams. After
 * that the private state carries the position: pos equals frame_no times frame_size, the fill
 * callback advances both after a complete frame, and the seek callback sets both without touching
 * the stream. The header callback has to run first, since the others give up while the private
 * state is null.
 */
#include "demux/dv/RawDvDemuxer.h"
#include "demux/common/FourCC.h"
#include "demux/common/StreamReaders.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const TDemuxCallbacks kDvCallbacks = {dv_read_header, dv_demux_fill_buffer, dv_demux_seek, dv_demux_control,
                                      [](Tdemuxer* d) {
                                        // The pointer is cleared after the delete so that a later
                                        // callback finds null and gives up instead of using freed
                                        // state.
                                        delete static_cast<Tdv_priv*>(d->priv);
                                        d->priv = nullptr;
                                      },
                                      nullptr, nullptr, nullptr};

constexpr std::int32_t kNtscFrame = 120000, kPalFrame = 144000;
constexpr std::int64_t kMinimumSize = 122000;
// Both packs sit behind the 3-byte id of an audio block in the first sequence: 4323 is 54 * 80 +
// 3, block 54 being audio block 3 (6 + 16 * 3), and 5603 is 70 * 80 + 3, audio block 4.
constexpr std::int32_t kAudioSourcePack = 4323, kAudioControlPack = 5603;

constexpr std::int32_t kBlockBytes = 80, kSequenceBytes = 150 * kBlockBytes;

Tdv_priv* dvPriv(Tdemuxer* d) { return static_cast<Tdv_priv*>(d->priv); }

// The bytes of a frame's audio blocks (7200 for 525/60, 8640 for 625/50).
std::int32_t audioBytes(const Tdv_priv* p) { return p->frame_size / kSequenceBytes * 9 * kBlockBytes; }

double framesPerSecond(const Tdv_priv* p) { return p->frame_size == kPalFrame ? 25.0 : 30000.0 / 1001.0; }

// A null audio stream does not count as off, which is why the fill callback tests the pointer as
// well.
bool audioOff(const Tdemuxer* d) { return d->audio && d->audio->id == Tdemux_stream::StreamIdNone; }

// The VAUX source pack's 50 Hz flag, from the three VAUX blocks of the first sequence.
bool vauxSays50Hz(const std::uint8_t* f, std::int32_t len) {
  int packs = 0;
  for (int block = 0; block < 3; ++block)
    for (int k = 0; k < 15 && packs < 45; ++k, ++packs) {
      // 240 skips the header and two subcode blocks; each VAUX block then has a 3-byte id and 15
      // packs of 5 bytes. The last pack starts at 240 + 160 + 3 + 70 = 473.
      const std::int32_t at = 240 + block * 80 + 3 + k * 5;
      if (at + 5 > len) return false;
      if (f[at] == 0x60) return (f[at + 3] & 0x20) != 0;
    }
  return false;
}

// The first DIF sequence laid out as DV lays it: a header block, two subcode and three VAUX
// blocks, then nine runs of one audio and fifteen video blocks, each block numbered in its kind
// and marked with sequence 0. A file that merely starts with a zero byte is not DV.
bool difSequenceLooksRight(const std::uint8_t* f, std::int32_t len) {
  constexpr std::int32_t kBlocks = 150, kBlock = 80;
  if (len < kBlocks * kBlock) return false;
  std::int32_t number[5] = {};
  for (std::int32_t k = 0; k < kBlocks; ++k) {
    const std::uint8_t* b = f + k * kBlock;
    // Blocks 6, 22, 38 and so on to 134 are the nine audio blocks; the other 135 from block 6 on
    // are video.
    const std::int32_t want = k == 0 ? 0 : k < 3 ? 1 : k < 6 ? 2 : (k - 6) % 16 == 0 ? 3 : 4;
    if ((b[0] >> 5) != want || (b[1] >> 4) != 0) return false;
    // Header and subcode blocks are exempt from the number check; VAUX must count 0 to 2, audio 0
    // to 8 and video 0 to 134.
    if (want != 0 && want != 1 && b[2] != number[want]) return false;
    ++number[want];
  }
  return true;
}

}  // namespace

TDvFrameInfo ParseDvFrame(const std::uint8_t* f, std::int32_t len) {
  TDvFrameInfo info;
  // Too short to judge: the defaults stand, 525/60 without sound.
  if (len < 4) return info;
  // Either mark is enough for 625/50, the header block's bit or the VAUX flag.
  info.pal = (f[3] & 0x80) != 0 || vauxSays50Hz(f, len);
  if (len > kAudioControlPack && f[kAudioSourcePack] == 0x50 && f[kAudioControlPack] == 0x51) {
    const std::uint8_t d3 = f[kAudioSourcePack + 4];
    static const std::int32_t kRates[] = {48000, 44100, 32000};
    // Bits 3 to 5 hold the frequency code, the low three the sample format. 0x11 gives code 2 and
    // format 1: 32000 Hz, 12-bit nonlinear.
    const std::int32_t code = (d3 >> 3) & 7;
    // Reserved frequency codes: no sound we could play.
    info.has_audio = (d3 & 2) == 0 && code <= 2;
    if (info.has_audio) info.sample_rate = kRates[code];
    info.nonlinear12 = (d3 & 7) == 1;
  }
  return info;
}

std::int32_t OpenRawDvDemuxer(Tdemuxer* d) {
  TStream* s = d->stream;
  std::vector<std::uint8_t> h(12000);
  if (StreamRead(s, h.data(), 12000) != 12000) return 0;
  // Nothing in the demuxer is changed until all of these tests have passed.
  if (s->GetSize() < kMinimumSize || (h[3] & 0x40) != 0 || !difSequenceLooksRight(h.data(), 12000)) return 0;
  SetDemuxCallbacks(d, kDvCallbacks);
  d->movi_end = s->GetSize();
  return 1;
}

std::int32_t dv_read_header(Tdemuxer* d) {
  TStream* s = d->stream;
  // Read the shorter frame first: a one-frame 525/60 file has no 144,000 bytes.
  std::vector<std::uint8_t> frame(kPalFrame);
  if (!StreamSeek(s, 0) || StreamRead(s, frame.data(), kNtscFrame) != kNtscFrame) return 0;
  const TDvFrameInfo info = ParseDvFrame(frame.data(), kNtscFrame);
  // The second read continues where the first stopped and fetches the remaining 24,000 bytes.
  if (info.pal && StreamRead(s, frame.data() + kNtscFrame, kPalFrame - kNtscFrame) != kPalFrame - kNtscFrame) return 0;
  auto* p = new Tdv_priv();
  // Stored before the steps that can still fail, so the cleanup callback can find and delete it.
  d->priv = p;
  p->frame_size = info.pal ? kPalFrame : kNtscFrame;
  // An incomplete frame at the end is not counted: 300,000 bytes of 525/60 make 2 frames.
  p->frame_count = std::int32_t(std::min<std::int64_t>(s->GetSize() / p->frame_size, INT32_MAX));
  d->seekable = true;
  const double fps = framesPerSecond(p);
  const std::int32_t height = info.pal ? 576 : 480;

  Tdemux_video_header* vh = NewVideoHeader(d, 0);
  if (!vh) return 0;
  vh->format = FourCCOf("DVSD");
  vh->width = 720;
  vh->height = height;
  vh->fps = fps;
  vh->frametime = 1.0 / fps;
  vh->bih = NewBitmapHeader(720, height, FourCCOf("DVSD"), 24, 1);
  if (!vh->bih) return 0;
  d->video->id = 0;
  d->video->sh = vh;
  vh->ds = d->video;

  if (info.has_audio && !audioOff(d)) {
    Tdemux_audio_header* ah = NewAudioHeader(d, 0);
    if (!ah) return 0;
    // The frame's audio blocks go to the DV sound decoder, which tells the systems apart by
    // their size: 9 blocks of 80 bytes in each of 10 (525/60) or 12 (625/50) sequences.
    ah->format = info.pal ? 0x0216 : 0x0215;
    ah->samplerate = info.sample_rate;
    ah->channels = 2;
    ah->samplesize = 2;
    auto* wf = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX)));
    if (!wf) return 0;
    wf->wFormatTag = WORD(ah->format & 0xFFFF);
    wf->nChannels = 2;
    wf->wBitsPerSample = info.nonlinear12 ? 12 : 16;
    wf->nSamplesPerSec = DWORD(info.sample_rate);
    // One block is the sound of one whole frame, so the byte rate is block size times frame rate:
    // 8640 * 25 = 216,000 for 625/50.
    wf->nBlockAlign = WORD(audioBytes(p));
    wf->nAvgBytesPerSec = DWORD(wf->nBlockAlign * fps);
    ah->wf = wf;
    ah->wf_len = sizeof(WAVEFORMATEX);
    ah->i_bps = std::int32_t(wf->nAvgBytesPerSec);
    d->audio->id = 0;
    d->audio->sh = ah;
    ah->ds = d->audio;
  }
  StreamSeek(s, 0);
  return 1;
}

// Whichever stream asks, one call reads one frame and feeds both streams.
std::int32_t dv_demux_fill_buffer(Tdemuxer* d, Tdemux_stream*) {
  Tdv_priv* p = dvPriv(d);
  if (!p) return 0;
  TStream* s = d->stream;
  if (!StreamSeek(s, p->pos)) return 0;
  Tdemux_packet* dp = NewDemuxPacket(p->frame_size);
  if (!dp) return 0;
  // A short read, as at the end of the file, leaves pos and frame_no alone; the packet has not
  // been handed over yet and must be freed here.
  if (StreamRead(s, dp->buffer, p->frame_size) != p->frame_size) {
    FreeDemuxPacket(dp);
    return 0;
  }
  dp->pts = p->frame_no / framesPerSecond(p);
  dp->pos = p->pos;
  dp->flags = 1;  // every DV frame is a picture of its own
  d->filepos = p->pos;
  if (!audioOff(d) && d->audio && d->audio->sh)
    if (Tdemux_packet* sound = NewDemuxPacket(audioBytes(p))) {
      // The audio blocks in stream order: each sequence's nine, sequence after sequence.
      const std::int32_t sequences = p->frame_size / kSequenceBytes;
      // Sequence 1, audio block 2 comes from 12000 + (6 + 32) * 80 = 15040 and lands at (9 + 2) *
      // 80 = 880.
      std::uint8_t* to = sound->buffer;
      for (std::int32_t q = 0; q < sequences; ++q)
        for (std::int32_t j = 0; j < 9; ++j, to += kBlockBytes)
          std::memcpy(to, dp->buffer + q * kSequenceBytes + (6 + 16 * j) * kBlockBytes, kBlockBytes);
      sound->pts = dp->pts;
      sound->pos = dp->pos;
      sound->flags = dp->flags;
      AddStreamPacket(d->audio, sound);
    }
  // The picture is handed over last because the sound packet is copied out of its buffer and
  // fields.
  AddStreamPacket(d->video, dp);
  p->pos += p->frame_size;
  ++p->frame_no;
  return 1;
}

double dv_demux_seek(Tdemuxer* d, std::int32_t flags, std::uint8_t, double value) {
  Tdv_priv* p = dvPriv(d);
  if (!p) return -1.0;
  const double fps = framesPerSecond(p);
  const std::int64_t base = (flags & SeekAbsolute) ? 0 : p->frame_no;
  const double distance = (flags & SeekFraction) ? value * p->frame_count : value * fps;
  // The distance is cut toward zero: from frame 100, -2 s at 29.97 fps is -59.94, so 59 frames
  // back to 41. The upper bound is one past the last frame, where the next fill finds nothing to
  // read.
  const std::int64_t target = std::clamp<std::int64_t>(base + std::int64_t(std::trunc(distance)), 0, p->frame_count);
  p->frame_no = std::int32_t(target);
  p->pos = target * p->frame_size;
  return double(target) / fps;
}

std::int32_t dv_demux_control(Tdemuxer* d, std::int32_t cmd, void* arg) {
  Tdv_priv* p = dvPriv(d);
  if (!p || !d->v_streams[0] || !arg) return DemuxCtrlNotImplemented;
  if (cmd == DemuxCtrlTimeLength) {
    *static_cast<double*>(arg) = p->frame_count / framesPerSecond(p);
    return 1;
  }
  // Answers how far playback is in percent, 0 for an empty file. The product is taken in 64 bits
  // because frame_no * 100 would overflow 32 bits above some 21 million frames.
  if (cmd == 11) {
    *static_cast<std::int32_t*>(arg) = p->frame_count > 0 ? std::int32_t(std::int64_t(p->frame_no) * 100 / p->frame_count) : 0;
    return 1;
  }
  return DemuxCtrlNotImplemented;
}
