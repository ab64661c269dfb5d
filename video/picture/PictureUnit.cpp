/*
 * Chooses one implementation for each picture operation from a word of processor feature bits and
 * hands the resulting table to callers. InitPictureUnit stores the word, fills the two constant
 * arrays and replaces the shared table, which PictureRoutines returns by reference. The first
 * PictureRoutines call does this itself if nobody has, while PlainPictureRoutines keeps a separate
 * table that no flag affects.
 */
#include "video/picture/PictureUnit.h"

#include <atomic>

#include "foundation/numeric/CpuFeatures.h"
#include "video/picture/BlendRows.h"
#include "video/picture/ColorRows.h"

std::uint32_t CpuFeatureFlags = 0;

namespace {

TPictureRoutines gRoutines;
alignas(16) std::uint16_t g255Words[32];
alignas(16) std::uint8_t gOneBytes[32];

TPictureRoutines plainRoutines() {
  TPictureRoutines r;
  r.yuy2Rows = YUY2RowsPlain;
  r.uyvyRows = UYVYRowsPlain;
  r.bgraRows = RgbRowsPlain<0, 1, 2, 4>;
  r.toBGR24 = YV12ToRgbPlain<0, 1, 2, -1, 3>;
  r.toBGRA32 = YV12ToRgbPlain<0, 1, 2, 3, 4>;
  r.toYUY2 = YV12ToYUY2Plain;
  r.toUYVY = YV12ToUYVYPlain;
  r.blendRow = BlendRowPlain;
  r.maskBlendRow = MaskBlendRowPlain;
  r.averageRows2 = AverageRows2Plain;
  r.averageRows3 = AverageRows3Plain;
  r.gainBytes = GainBytesPlain;
  r.gainWords = GainWordsPlain;
  return r;
}

// Starts from the plain table, so a slot without a faster member is still callable. The two direct
// slots have no plain member and stay null unless cpuMMX or cpuSSE is set, so test them before
// calling. With flags 9 (cpuMMX and cpuSSE2), blendRow ends as BlendRowSse2 while averageRows2
// stays AverageRows2Mmx.
TPictureRoutines routinesFor(std::uint32_t flags) {
  TPictureRoutines r = plainRoutines();
  if (flags & cpuMMX) {
    r.yuy2ToYV12Direct = YUY2ToYV12DirectSimd;
    r.yv12ToYUY2Direct = YV12ToYUY2DirectMmx;
    r.yuy2Rows = YUY2RowsSimd;
    r.uyvyRows = UYVYRowsSimd;
    r.bgraRows = BGRARowsSimd;
    r.toBGR24 = YV12ToBGR24Mmx;
    r.toBGRA32 = YV12ToBGRA32Mmx;
    r.toYUY2 = YV12ToYUY2Simd;
    r.toUYVY = YV12ToUYVYSimd;
    r.blendRow = BlendRowMmx;
    r.maskBlendRow = MaskBlendRowMmx;
    r.averageRows2 = AverageRows2Mmx;
    r.averageRows3 = AverageRows3Mmx;
    r.gainBytes = GainBytesMmx;
    r.gainWords = GainWordsMmx;
  }
  if (flags & cpu3DNow) {
    r.yuy2Rows = YUY2RowsSimd;
    r.uyvyRows = UYVYRowsSimd;
  }
  if (flags & cpuMMXExt) {
    r.yuy2Rows = YUY2RowsSimd;
    r.uyvyRows = UYVYRowsSimd;
  }
  if (flags & cpuSSE) {
    r.yuy2ToYV12Direct = YUY2ToYV12DirectSimd;
    r.yv12ToYUY2Direct = YV12ToYUY2DirectSse;
  }
  if (flags & cpuSSE2) {
    r.blendRow = BlendRowSse2;
    r.maskBlendRow = MaskBlendRowSse2;
  }
  return r;
}

std::atomic<bool> gStarted{false};

}  // namespace

std::uint32_t PictureUnitFlagsFromCpu() {
  std::uint32_t f = 0;
  if (CpuHasMMX) f |= cpuMMX;
  if (CpuHasMMX2) f |= cpuMMXExt;
  if (CpuHasSSE) f |= cpuSSE;
  if (CpuHasSSE2) f |= cpuSSE2;
  if (CpuHas3DNow) f |= cpu3DNow;
  if (CpuHas3DNowExt) f |= cpu3DNowExt;
  return f;
}

void InitPictureUnit(std::uint32_t flags) {
  for (int i = 0; i < 32; ++i) {
    g255Words[i] = i < 17 ? 255 : 0;
    gOneBytes[i] = i < 17 ? 1 : 0;
  }
  CpuFeatureFlags = flags;
  gRoutines = routinesFor(flags);
  (void)YuvToRgbTables();
  // Set last, so that a thread whose acquire load sees this store also sees the filled table.
  gStarted = true;
}

const TPictureRoutines& PictureRoutines() {
  // The unit starts with the first conversion when start-up has not run it yet.
  if (!gStarted.load(std::memory_order_acquire)) InitPictureUnit(PictureUnitFlagsFromCpu());
  return gRoutines;
}

const TPictureRoutines& PlainPictureRoutines() {
  // Built on the first call and never refilled, so it stays plain whatever flags InitPictureUnit
  // is given.
  static const TPictureRoutines plain = plainRoutines();
  return plain;
}

const std::uint16_t* Picture255Words() { return g255Words; }
const std::uint8_t* PictureOneBytes() { return gOneBytes; }
