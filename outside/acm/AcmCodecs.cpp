/*
 * Holds the fixed table of codecs and finds out which formats each can produce by opening its
 * FFmpeg encoder at a range of rates, in mono and stereo. A pair that opens becomes a wave-format
 * record plus a readable description, and the resulting list is cached per codec. Driver ids and
 * cache keys both derive from an entry's address in the table, so callers must pass references to
 * the table's own elements, not copies.
 */
#include "outside/acm/AcmCodecs.h"
#include <QLocale>
#include <cstring>
#include <map>
#include <mutex>
extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {
const int kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};

void append(QByteArray& out, const void* p, int n) { out.append(static_cast<const char*>(p), n); }

// The record of a format the encoder opened with: its block size, rate and extra bytes.
QByteArray recordOf(const TAcmCodec& codec, const AVCodecContext* c, int rate, int channels) {
  WAVEFORMATEX w{};
  w.wFormatTag = codec.tag;
  w.nChannels = WORD(channels);
  w.nSamplesPerSec = DWORD(rate);
  QByteArray extra;
  switch (codec.tag) {
    // These two tags store one byte per sample, so 8000 Hz stereo gives a block of 2 bytes and
    // 16000 bytes a second.
    case 6:
    case 7:
      w.wBitsPerSample = 8;
      w.nBlockAlign = WORD(channels);
      w.nAvgBytesPerSec = DWORD(rate * channels);
      break;
    case 2:
    case 0x11:
      w.wBitsPerSample = 4;
      w.nBlockAlign = WORD(c->block_align);
      // Bytes a second follow from blocks a second: at 22050 Hz, a 1024-byte block holding 2036
      // samples gives 22050 * 1024 / 2036 = 11089. The 64-bit product avoids overflow, and max
      // guards against a frame size of 0.
      w.nAvgBytesPerSec = DWORD(std::int64_t(rate) * c->block_align / std::max(1, c->frame_size));
      append(extra, c->extradata, c->extradata_size);
      break;
    case 0x50: {
      // A frame holds 1152 samples, hence 1152 / 8 = 144: 128000 bit/s at 44100 Hz gives 417
      // bytes, rounded down.
      w.nBlockAlign = WORD(144 * c->bit_rate / rate);
      w.nAvgBytesPerSec = DWORD(c->bit_rate / 8);
      // MPEG1WAVEFORMAT: layer 2, the bit rate, stereo or single channel, no emphasis.
      const WORD layer = 2, mode = channels == 1 ? 8 : 1, modeExt = 0, emphasis = 1, flags = 0x10;
      const DWORD bitRate = DWORD(c->bit_rate), ptsLow = 0, ptsHigh = 0;
      // Fields are appended one at a time so that no struct padding slips in; order and widths are
      // the layout itself. They add up to 22 bytes.
      append(extra, &layer, 2);
      append(extra, &bitRate, 4);
      append(extra, &mode, 2);
      append(extra, &modeExt, 2);
      append(extra, &emphasis, 2);
      append(extra, &flags, 2);
      append(extra, &ptsLow, 4);
      append(extra, &ptsHigh, 4);
      break;
    }
    case 0x55: {
      w.nBlockAlign = 1;
      w.nAvgBytesPerSec = DWORD(c->bit_rate / 8);
      // MPEGLAYER3WAVEFORMAT: MPEG id, no padding flags, the frame size, one frame a block.
      const WORD id = 1, framesPerBlock = 1, delay = 1393;
      const DWORD flags = 2;
      const WORD blockSize = WORD(144 * c->bit_rate / rate);
      // These five fields add up to 12 bytes, again without padding.
      append(extra, &id, 2);
      append(extra, &flags, 4);
      append(extra, &blockSize, 2);
      append(extra, &framesPerBlock, 2);
      append(extra, &delay, 2);
      break;
    }
    default:
      break;
  }
  // Must be set before w is copied out, since readers use cbSize to learn how many bytes follow
  // the header.
  w.cbSize = WORD(extra.size());
  QByteArray out(reinterpret_cast<const char*>(&w), sizeof w);
  return out + extra;
}

QString describe(const WAVEFORMATEX& w) {
  const QString channels = w.nChannels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
  const QString rate = QLocale::system().toString(int(w.nSamplesPerSec)) + QStringLiteral(" Hz");
  if (w.wFormatTag == 0x50 || w.wFormatTag == 0x55)
    return QStringLiteral("%1 kBit/s, %2, %3").arg(w.nAvgBytesPerSec * 8 / 1000).arg(rate, channels);
  return QStringLiteral("%1, %2 Bit, %3").arg(rate).arg(w.wBitsPerSample).arg(channels);
}

// Tries each rate with mono and then stereo and keeps the pairs that open. A failed pair leaves no
// gap, so an index into the result says nothing fixed about rate or channels.
std::vector<TAcmFormat> probe(const TAcmCodec& codec) {
  std::vector<TAcmFormat> formats;
  const AVCodec* encoder = codec.encoder ? avcodec_find_encoder_by_name(codec.encoder) : nullptr;
  if (!encoder) return formats;
  for (int rate : kRates)
    for (int channels : {1, 2}) {
      AVCodecContext* c = avcodec_alloc_context3(encoder);
      if (!c) continue;
      c->sample_rate = rate;
      av_channel_layout_default(&c->ch_layout, channels);
      // acmStreamOpen picks the sample format the same way; keep the two in step, or a listed
      // format may fail to open there.
      c->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
      if (codec.tag == 0x50 || codec.tag == 0x55) c->bit_rate = channels == 1 ? 64000 : 128000;
      // Below 32000 Hz the MPEG rates are halved, to 32000 bit/s for mono and 64000 for stereo.
      if (rate < 32000 && (codec.tag == 0x50 || codec.tag == 0x55)) c->bit_rate /= 2;
      if (avcodec_open2(c, encoder, nullptr) == 0) {
        TAcmFormat f;
        // The record can only be built after opening, because the encoder fills in block size,
        // frame size and extra data at that point.
        f.wfx = recordOf(codec, c, rate, channels);
        f.description = describe(f.Format());
        formats.push_back(std::move(f));
      }
      avcodec_free_context(&c);
    }
  return formats;
}
}  // namespace

// The vector is built on first use and never changed afterwards, so element addresses stay valid
// for the life of the program.
const std::vector<TAcmCodec>& AcmCodecs() {
  static const std::vector<TAcmCodec> codecs = {
      {6, "pcm_alaw", "CCITT A-Law", "CCITT A-Law codec"},
      {7, "pcm_mulaw", "CCITT u-Law", "CCITT u-Law codec"},
      {2, "adpcm_ms", "MS-ADPCM", "Microsoft ADPCM codec"},
      {0x11, "adpcm_ima_wav", "IMA ADPCM", "IMA ADPCM codec"},
      {0x50, "mp2", "MPEG Layer-2", "MPEG Layer-2 audio codec"},
      {0x55, "libmp3lame", "MPEG Layer-3", "MPEG Layer-3 audio codec"},
      {1, nullptr, "PCM Converter", "PCM format conversion"},
  };
  return codecs;
}

// The id is the table position plus one, which keeps 0 free as "no driver": the first entry gets
// 1, the seventh 7.
HACMDRIVERID AcmDriverId(const TAcmCodec& codec) { return reinterpret_cast<HACMDRIVERID>(std::uintptr_t(&codec - AcmCodecs().data()) + 1); }

const TAcmCodec* AcmCodecOf(void* driver) {
  const std::uintptr_t i = reinterpret_cast<std::uintptr_t>(driver);
  // With seven entries, ids 1 to 7 map back to the table, while 0 and 8 give nullptr.
  return i >= 1 && i <= AcmCodecs().size() ? &AcmCodecs()[i - 1] : nullptr;
}

const TAcmCodec* AcmCodecForTag(WORD tag) {
  for (const TAcmCodec& c : AcmCodecs())
    if (c.tag == tag) return &c;
  return nullptr;
}

const std::vector<TAcmFormat>& AcmFormats(const TAcmCodec& codec) {
  // The lock is held while probing, so a second thread waits instead of probing again. It is not
  // recursive: probe must not call back into this function. Map nodes do not move, so the returned
  // reference outlives the lock.
  static std::mutex lock;
  static std::map<const TAcmCodec*, std::vector<TAcmFormat>> cache;
  std::lock_guard guard(lock);
  auto it = cache.find(&codec);
  if (it == cache.end()) it = cache.emplace(&codec, probe(codec)).first;
  return it->second;
}
