/*
 * Recognises the sync word of a raw stream's first frame and derives from its header how many
 * bytes go into one delivered sample and how long that sample lasts. ParseAc3DtsHeader picks the
 * DTS or AC-3 reader; each fills a local result that is copied out on success.
 */
#include "sources/ac3dts/Ac3DtsFormat.h"

#include "foundation/baseutils/AC3DTSHeaders.h"
#include "platform/dshow/MediaGuids.h"

namespace {

constexpr std::int32_t kEac3Rates[6] = {48000, 44100, 32000, 24000, 22050, 16000};
constexpr std::int64_t kEac3Times[4] = {320000, 640000, 960000, 1920000};
constexpr std::int64_t kUnits = 10'000'000;

bool dts(const std::uint8_t* p, int n, TAc3DtsFormat& f) {
  if (n < 12) return false;
  std::int32_t samples = 0, bits = 0, channels = 0;
  const std::int32_t frame = ParseDTSHeader(p, samples, bits, channels);
  if (frame <= 0 || !samples) return false;
  // Seven bits across two bytes. A value of 15 means 16 * 32 = 512 samples per frame, so six
  // frames at 48000 Hz last 640000 units, or 64 ms.
  const int nblks = (p[4] & 1) << 6 | p[5] >> 2;
  f.samplesPerSec = samples;
  f.avgBytesPerSec = (bits + 4) / 8;
  f.bytesPerFrame = 6 * frame;
  // Open, variable and lossless rates carry no bit rate: six frames of their own sample count.
  f.avgTimePerFrame = bits > 0 ? kUnits * f.bytesPerFrame * 8 / bits : kUnits * 6 * (nblks + 1) * 32 / samples;
  f.subtype = MEDIASUBTYPE_DTS;
  f.formatTag = 0x2001;
  f.streamId = 0x88;
  return true;
}

bool ac3(const std::uint8_t* p, int n, bool swapped, TAc3DtsFormat& f) {
  if (n < 6) return false;
  // Flipping the lowest index bit swaps the bytes of each pair: at(4) reads p[5] and at(5) reads
  // p[4].
  auto at = [&](int i) { return swapped ? p[i ^ 1] : p[i]; };
  const int a = at(4), b = at(5), bsid = b >> 3;
  if (bsid <= 8) {
    const int fscod = a >> 6, frmsizecod = a & 0x3F;
    if (frmsizecod >= 38) return false;
    static constexpr std::int32_t rates[4] = {48000, 44100, 32000, 48000};
    const std::int32_t bits = AC3NominalKbps(frmsizecod) * 1000;
    f.samplesPerSec = rates[fscod];
    f.avgBytesPerSec = (bits + 4) / 8;
    // At 384 kbit/s: 48000 bytes per second, 1536 in 32 ms, 4608 for three such runs, lasting
    // 960000 units.
    f.bytesPerFrame = (f.avgBytesPerSec * 32 / 1000) * 3;
    f.avgTimePerFrame = kUnits * f.bytesPerFrame * 8 / bits;
    f.streamId = 0x80;
  } else if (bsid >= 11 && bsid <= 16) {
    const int fscod = a >> 6;
    int numblkscod = (a >> 4) & 3, index = fscod;
    // The index must be taken before numblkscod is overwritten. Block code 3 would give index 6,
    // past the rate table, and is refused.
    if (fscod == 3) index = 3 + numblkscod, numblkscod = 3;
    if (index > 5) return false;
    const int frmsiz = (at(2) & 7) << 8 | at(3);
    f.samplesPerSec = kEac3Rates[index];
    f.bytesPerFrame = 6 * (frmsiz + 1) * 2;
    f.avgBytesPerSec = 0;
    f.avgTimePerFrame = kEac3Times[numblkscod];
    f.streamId = 0xC0;
  } else {
    return false;
  }
  f.subtype = MEDIASUBTYPE_DOLBY_AC3;
  f.formatTag = 0x2000;
  f.swapped = swapped;
  return true;
}

}  // namespace

bool ParseAc3DtsHeader(const std::uint8_t* p, int n, TAc3DtsFormat& out) {
  if (!p || n < 4) return false;
  TAc3DtsFormat f;
  // Assembled lowest byte first, so a stream starting 0B 77 compares as 0x770B and its swapped
  // form as 0x0B77.
  const std::uint32_t s = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
  bool ok = false;
  if (s == 0x0180FE7Fu) ok = dts(p, n, f);
  else if ((s & 0xFFFF) == 0x770B) ok = ac3(p, n, false, f);
  else if ((s & 0xFFFF) == 0x0B77) ok = ac3(p, n, true, f);
  if (ok) out = f;
  return ok;
}
