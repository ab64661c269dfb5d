/*
 * Turns three kinds of compressed audio into 16-bit PCM. IMA4 is decoded here by
 * decodeIma4Channel, while the QSCL and EVRC classes bind their functions from PProcDLL.dll with
 * bindAll and work through the handle that its open function returns. Each init checks the codec
 * id and sets channels and rate, and each decode emits whole blocks or frames as long as dst has
 * room. The IMA4 and QSCL decoders queue input in FOldBuf; the EVRC one works directly on the
 * input it is given.
 */
#include "codecs/audio/SpeechAudioCodecs.h"

#include <algorithm>
#include <cstring>
#include "foundation/baseutils/BaseUtils.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"

namespace {
// The standard IMA ADPCM step sizes; an index must stay within 0 to 88.
constexpr int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Step index change by the code's low three bits, the sign bit left out: small differences shrink
// the step, large ones widen it.
constexpr int kImaIndex[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// One channel's 34 bytes: the header, then 64 codes, low nibble first; every step-th sample.
void decodeIma4Channel(const std::uint8_t* block, std::int16_t* out, int step) {
  // The big-endian header holds the predictor in its upper 9 bits and the step index in the lower
  // 7: 0x1234 gives predictor 0x1200 = 4608 and index 0x34 = 52.
  const int header = block[0] << 8 | block[1];
  int predictor = std::int16_t(header & 0xFF80);
  // Seven bits reach 127, beyond the table's last entry at 88.
  int index = std::clamp(header & 0x7F, 0, 88);
  for (int i = 0; i < 64; ++i) {
    const int code = (block[2 + i / 2] >> ((i & 1) * 4)) & 15;
    // The step is taken before the index moves, as a code is scaled by the step its predecessors
    // left.
    const int s = kImaSteps[index];
    index = std::clamp(index + kImaIndex[code & 7], 0, 88);
    // The three low bits add the full step, its half and its quarter to an eighth. With s = 16,
    // code 5 gives 2 + 16 + 4 = 22, and code 13, the same with the sign bit, subtracts 22.
    int diff = s >> 3;
    if (code & 4) diff += s;
    if (code & 2) diff += s >> 1;
    if (code & 1) diff += s >> 2;
    predictor = std::clamp(code & 8 ? predictor - diff : predictor + diff, -32768, 32767);
    out[i * step] = std::int16_t(predictor);
  }
}

// The codec's entry points from its library; false when one is missing.
template <class... F>
bool bindAll(HMODULE h, std::pair<F*, const char*>... entries) {
  // The fold stops at the first missing entry, and the pointers after it are not bound.
  return (BindProc(h, *entries.first, entries.second) && ...);
}
}  // namespace

// The QuickTime layout only: WAVE IMA ADPCM and DK4 blocks (tags 0x11, 0x61) are laid out
// differently and go to the general library.
bool TADPCMAudioCodec::init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  FDLLName = dllName;
  FOldBuf.clear();
  // Bit 0x800000 of the id is ignored, so 0x811000 is accepted like 0x11000. A 16-byte format is
  // enough, as the fields used here all lie before cbSize.
  if ((codecId & ~0x800000u) != 0x11000 || !mt || mt->formattype != FORMAT_WaveFormatEx || !mt->pbFormat ||
      mt->cbFormat < 16)
    return false;
  WAVEFORMATEX wf{};
  std::memcpy(&wf, mt->pbFormat, std::min<size_t>(mt->cbFormat, sizeof wf));
  if (wf.wFormatTag == 0x11 || wf.wFormatTag == 0x61 || wf.nChannels < 1 || wf.nChannels > 2) return false;
  FChannel = wf.nChannels;
  FSampleRate = int(wf.nSamplesPerSec);
  FCodecID = 0x11000;
  dwformat = 0;
  // Two channels make 68 bytes per block. decode also takes a nonzero value as the sign that init
  // succeeded.
  ss_mul = std::uint32_t(wf.nChannels) * 34;
  return true;
}

bool TADPCMAudioCodec::decode(IAudioDelever*, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                              std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  if (!ss_mul) return false;
  FOldBuf.insert(FOldBuf.end(), src, src + srcLength);
  // A block yields 64 samples per channel, so 68 stereo bytes become 256 bytes of PCM.
  const std::uint32_t blockBytes = 64 * std::uint32_t(FChannel) * 2;
  size_t at = 0;
  // Blocks for which the caller has no room stay held for the next call.
  for (; FOldBuf.size() - at >= ss_mul && std::uint32_t(actualDstLength) + blockBytes <= dstLength; at += ss_mul) {
    auto* out = reinterpret_cast<std::int16_t*>(dst + actualDstLength);
    // The channels' 34-byte parts follow one another in the block; writing from out + c in steps
    // of FChannel interleaves them.
    for (int c = 0; c < FChannel; ++c) decodeIma4Channel(FOldBuf.data() + at + size_t(c) * 34, out + c, FChannel);
    actualDstLength += std::int32_t(blockBytes);
  }
  FOldBuf.erase(FOldBuf.begin(), FOldBuf.begin() + std::ptrdiff_t(at));
  FFrameByte = std::int32_t(blockBytes);
  return true;
}

TQSCLAudioCodec::~TQSCLAudioCodec() {
  // Closing the handle runs library code, so the library is freed only afterwards.
  if (han && Close_QSCL) Close_QSCL(han);
  if (FHan) FreeLibrary(FHan);
}

bool TQSCLAudioCodec::init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE*) {
  FDLLName = dllName;
  FHan = LoadAppLibrary(QStringLiteral("PProcDLL.dll"));
  if (!FHan || (codecId & ~0x800000u) != 0x250008) return false;
  if (!bindAll(FHan, std::pair{&Open_QSCL, "Open_QSCL"}, std::pair{&Convert_QSCL, "Convert_QSCL"},
               std::pair{&Close_QSCL, "Close_QSCL"}))
    return false;
  han = Open_QSCL(0);
  FChannel = 1;
  FSampleRate = 8000;
  FCodecID = 0x250008;
  return han != nullptr;
}

// Four frames at a time from at least 150 bytes held (four full-rate frames are 140).
bool TQSCLAudioCodec::decode(IAudioDelever*, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                             std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  if (!han) return false;
  FOldBuf.insert(FOldBuf.end(), src, src + srcLength);
  // Four frames of 160 samples at 2 bytes each: 1280 bytes.
  constexpr std::uint32_t kCall = 4 * 160 * 2;
  // Stays false when too little is held or dst is too small for one call; the input is kept all
  // the same.
  bool result = false;
  size_t at = 0;
  while (FOldBuf.size() - at >= 150 && std::uint32_t(actualDstLength) + kCall <= dstLength) {
    result = true;
    int consumed = 0;
    auto* out = reinterpret_cast<std::int16_t*>(dst + actualDstLength);
    // n counts samples, so 640 of them advance the output by 1280 bytes. consumed tells how many
    // input bytes the four frames took.
    const int n = Convert_QSCL(han, out, FOldBuf.data() + at, 4, &consumed);
    // A call that decoded nothing still stands for its four frames: silence, written.
    if (n == 0) std::memset(out, 0, kCall);
    actualDstLength += n ? n * 2 : std::int32_t(kCall);
    if (consumed <= 0) {  // no progress: what is held cannot be decoded
      at = FOldBuf.size();
      break;
    }
    at += size_t(consumed);
  }
  // consumed comes from the library and may reach past the bytes held, so the erase is limited to
  // the queue's size.
  FOldBuf.erase(FOldBuf.begin(), FOldBuf.begin() + std::ptrdiff_t(std::min(at, FOldBuf.size())));
  return result;
}

TEVRCAudioCodec::~TEVRCAudioCodec() {
  if (han && Close_EVRC) Close_EVRC(han);
  if (FHan) FreeLibrary(FHan);
}

bool TEVRCAudioCodec::init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE*) {
  FDLLName = dllName;
  FHan = LoadAppLibrary(QStringLiteral("PProcDLL.dll"));
  if (!FHan || (codecId & ~0x800000u) != 0x250009) return false;
  if (!bindAll(FHan, std::pair{&Open_EVRC, "Open_EVRC"}, std::pair{&Decode_EVRC, "Decode_EVRC"},
               std::pair{&Close_EVRC, "Close_EVRC"}))
    return false;
  han = Open_EVRC();
  isfirst = 0;
  FChannel = 1;
  FSampleRate = 8000;
  FCodecID = 0x250009;
  return han != nullptr;
}

// Frames of 23 bytes (rate byte, 22 payload bytes); the decoder's first two frames are silence.
bool TEVRCAudioCodec::decode(IAudioDelever*, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                             std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  if (!han) return false;
  // Nothing is carried over between calls: 50 bytes give two frames, and the last 4 are not used.
  for (std::uint32_t at = 0; at + 23 <= srcLength && std::uint32_t(actualDstLength) + 320 <= dstLength; at += 23) {
    std::uint8_t payload[22];
    // The payload's bytes are swapped in pairs: payload[0] comes from src[at + 2] and payload[1]
    // from src[at + 1]. The last pair ends at at + 22, still inside the frame.
    for (int i = 0; i < 22; i += 2) payload[i] = src[at + 2 + i], payload[i + 1] = src[at + 1 + i];
    auto* out = reinterpret_cast<std::int16_t*>(dst + actualDstLength);
    // The first two frames are decoded as well, although their output is then silenced, so that
    // the decoder's state follows the stream.
    Decode_EVRC(han, src[at], payload, out);
    if (isfirst < 2) {
      std::memset(out, 0, 320);
      ++isfirst;
    }
    actualDstLength += 320;
  }
  return true;
}
