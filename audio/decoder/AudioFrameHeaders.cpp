/*
 * Reads the fixed header fields of AC-3, E-AC-3 and DTS frames and works out frame length, bit
 * rate, sample rate and sample count. A missing sync word or a reserved code gives a result with
 * length 0.
 */
#include "audio/decoder/AudioFrameHeaders.h"

namespace {
constexpr int kAC3Kbps[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
constexpr int kAC3Rates[3] = {48000, 44100, 32000};
constexpr int kDTSRates[16] = {0, 8000, 16000, 32000, 0, 0, 11025, 22050, 44100, 0, 0, 12000, 24000, 48000, 0, 0};
constexpr int kDTSKbps[32] = {32,  56,  64,  96,  112, 128, 192, 224,  256,  320,  384,  448,  512,  576, 640, 768,
                              960, 1024, 1152, 1280, 1344, 1408, 1411, 1472, 1536, 1920, 2048, 3072, 3840, 0, 0, 0};
}  // namespace

int AC3BitrateKbps(int index) { return kAC3Kbps[index < 0 ? 0 : index > 18 ? 18 : index]; }

TAudioFrameInfo ParseAC3Header(const std::uint8_t* p) {
  TAudioFrameInfo f;
  if (p[0] != 0x0B || p[1] != 0x77) return f;
  const int bsid = p[5] >> 3;
  if (bsid <= 10) {
    const int fscod = p[4] >> 6, frmsizecod = p[4] & 0x3F;
    if (fscod == 3 || frmsizecod >= 38) return f;
    const int kbps = kAC3Kbps[frmsizecod / 2];
    int words;
    // Lengths are counted in 16-bit words. Code 28 at 48 kHz is 384 kbit/s: 768 words, 1536 bytes.
    // At 44.1 kHz the odd code adds a word: 128 kbit/s gives 278 or 279.
    if (fscod == 0) words = kbps * 2;
    else if (fscod == 1) words = kbps * 320 / 147 + (frmsizecod & 1);
    else words = kbps * 3;
    f.length = words * 2;
    f.bitrate = kbps * 1000;
    f.sampleRate = kAC3Rates[fscod];
    f.samples = 1536;
  } else if (bsid <= 16) {
    f.length = ((((p[2] & 7) << 8) | p[3]) + 1) * 2;
    const int fscod = p[4] >> 6;
    static const int kBlocks[4] = {1, 2, 3, 6}, kHalfRates[4] = {24000, 22050, 16000, 0};
    const int code = (p[4] >> 4) & 3;
    const int blocks = fscod == 3 ? 6 : kBlocks[code];
    f.sampleRate = fscod == 3 ? kHalfRates[code] : kAC3Rates[fscod];
    // length is already filled in, so a fresh struct is returned to keep 0 meaning no frame.
    if (f.sampleRate == 0) return TAudioFrameInfo{};
    f.samples = blocks * 256;
    f.bitrate = int(std::int64_t(f.length) * 8 * f.sampleRate / f.samples);
  }
  return f;
}

TAudioFrameInfo ParseDTSHeader(const std::uint8_t* p) {
  TAudioFrameInfo f;
  if (p[0] != 0x7F || p[1] != 0xFE || p[2] != 0x80 || p[3] != 0x01) return f;
  // The field holds blocks minus one: 15 means 16 blocks, or 512 samples.
  const int blocks = (((p[4] & 1) << 6) | (p[5] >> 2)) + 1;
  const int size = (((p[5] & 3) << 12) | (p[6] << 4) | (p[7] >> 4)) + 1;
  const int rate = kDTSRates[(p[8] >> 2) & 0xF];
  const int kbps = kDTSKbps[((p[8] & 3) << 3) | (p[9] >> 5)];
  if (size < 96 || blocks < 6 || rate == 0) return f;
  f.length = size;
  f.samples = blocks * 32;
  f.sampleRate = rate;
  // Needs 64 bits: 16384 bytes * 8 * 48000 exceeds an int.
  f.bitrate = kbps ? kbps * 1000 : int(std::int64_t(size) * 8 * rate / f.samples);
  return f;
}
