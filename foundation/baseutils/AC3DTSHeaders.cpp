/*
 * Decodes the frame headers of AC-3, E-AC-3 and DTS into sample rate, bit rate and channel count,
 * and returns the frame size in bytes. A return of 0 means the header was refused and the outputs
 * were not written. No length is passed, so the caller must supply at least 7 readable bytes for
 * AC-3 and 10 for DTS. The last two functions look up single codes in the same tables, with a
 * range check.
 */
#include "foundation/baseutils/AC3DTSHeaders.h"

namespace {
constexpr std::int32_t kAc3Rates[3] = {48000, 44100, 32000};
constexpr std::int32_t kAc3Kbps[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
constexpr std::int32_t kAcmodChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
// Where the LFE bit sits in byte 6: behind the mix levels each channel mode carries.
constexpr std::uint8_t kLfeMask[8] = {0x10, 0x10, 0x04, 0x04, 0x04, 0x01, 0x04, 0x01};

// 16-bit words per sync frame (ATSC A/52 table 5.18) for a frame-size code at a rate code.
std::int32_t ac3FrameWords(std::int32_t frmsizecod, std::int32_t fscod) {
  // Codes come in pairs that share a bit rate.
  const std::int32_t kbps = kAc3Kbps[frmsizecod >> 1];
  switch (fscod) {
    case 0: return kbps * 2;
    // At 44.1 kHz the size is not a whole number of words, and the odd code of a pair adds one.
    // For 128 kbps, code 16 gives 278 words and code 17 gives 279.
    case 1: return kbps * 320 / 147 + (frmsizecod & 1);
    default: return kbps * 3;
  }
}

constexpr std::int32_t kDtsRates[16] = {0, 8000, 16000, 32000, 0, 0, 11025, 22050, 44100, 0, 0, 12000, 24000, 48000, 0, 0};
constexpr std::int32_t kDtsBitRates[32] = {32000,   56000,   64000,   96000,   112000,  128000,  192000,  224000,
                                           256000,  320000,  384000,  448000,  512000,  576000,  640000,  754500,
                                           960000,  1024000, 1152000, 1280000, 1344000, 1408000, 1411200, 1472000,
                                           1509750, 1920000, 2048000, 3072000, 3840000, 0,       0,       0};
constexpr std::int32_t kDtsChannels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
}  // namespace

std::int32_t ParseAC3Header(const std::uint8_t* b, std::int32_t& sampleRate, std::int32_t& bitRate,
                            std::int32_t& channels) {
  if (b[0] != 0x0B || b[1] != 0x77) return 0;
  const std::int32_t bsid = b[5] >> 3;
  if (bsid > 16) return 0;
  // Values up to 10 use the AC-3 layout; 11 to 16 are read as E-AC-3 below.
  if (bsid <= 10) {
    const std::int32_t fscod = b[4] >> 6, frmsizecod = b[4] & 0x3F, acmod = b[6] >> 5;
    // Also keeps the table lookups in range: 37 >> 1 is 18, the last bit rate.
    if (fscod == 3 || frmsizecod > 37) return 0;
    // A bsid of 9 halves both rates and 10 quarters them, so 48000 becomes 24000 or 12000. The
    // frame size is not scaled.
    const std::int32_t shift = bsid > 8 ? bsid - 8 : 0;
    sampleRate = kAc3Rates[fscod] >> shift;
    bitRate = kAc3Kbps[frmsizecod >> 1] * 1000 >> shift;
    channels = kAcmodChannels[acmod] + ((b[6] & kLfeMask[acmod]) ? 1 : 0);
    return 2 * ac3FrameWords(frmsizecod, fscod);
  }
  // E-AC-3: the frame size is an 11-bit word count.
  if ((b[2] >> 6) == 3) return 0;
  // The field holds the word count less one: 767 means 768 words, or 1536 bytes.
  const std::int32_t size = 2 * ((((b[2] & 7) << 8) | b[3]) + 1);
  if (size < 7) return 0;
  const std::int32_t fscod = b[4] >> 6, code = (b[4] >> 4) & 3;
  std::int32_t rate, blocks;
  // Here the second field selects a halved sample rate instead of a block count, and the frame has
  // six blocks.
  if (fscod == 3) {
    if (code == 3) return 0;
    rate = kAc3Rates[code] / 2;
    blocks = 6;
  } else {
    static constexpr std::int32_t kBlocks[4] = {1, 2, 3, 6};
    rate = kAc3Rates[fscod];
    blocks = kBlocks[code];
  }
  sampleRate = rate;
  channels = kAcmodChannels[(b[4] >> 1) & 7] + (b[4] & 1);
  // A block is 256 samples per channel. 1536 bytes in 6 blocks at 48000 Hz give 384000 bits per
  // second.
  bitRate = std::int32_t(std::int64_t(size) * 8 * rate / (blocks * 256));
  return size;
}

std::int32_t ParseDTSHeader(const std::uint8_t* b, std::int32_t& sampleRate, std::int32_t& bitRate,
                            std::int32_t& channels) {
  if (b[0] != 0x7F || b[1] != 0xFE || b[2] != 0x80 || b[3] != 0x01) return 0;
  // A 14-bit field spread over three bytes, stored less one: 0x7DB means 2012 bytes.
  const std::int32_t size = (((b[5] & 3) << 12) | (b[6] << 4) | (b[7] >> 4)) + 1;
  // Unassigned codes yield a rate of 0 while the size is still returned, so a nonzero result does
  // not guarantee usable rates.
  sampleRate = kDtsRates[(b[8] >> 2) & 0x0F];
  bitRate = kDtsBitRates[((b[8] & 3) << 3) | (b[9] >> 5)];
  const std::int32_t arrangement = ((b[7] & 0x0F) << 2) | (b[8] >> 6);
  // Arrangements from 16 up have no table entry, and channels keeps the value the caller passed
  // in.
  if (arrangement < 16) channels = kDtsChannels[arrangement];
  return size;
}

std::int32_t AC3NominalKbps(std::int32_t frmsizecod) {
  return frmsizecod >= 0 && frmsizecod < 38 ? kAc3Kbps[frmsizecod >> 1] : 0;
}

std::int32_t DTSArrangementChannels(std::int32_t arrangement) {
  return arrangement >= 0 && arrangement < 16 ? kDtsChannels[arrangement] : 0;
}
