/*
 * Turns decoded planar MPEG-1/2 pictures into their shown form by blending or interpolating their
 * two fields in buffers apart from the decoder's planes. Show picks the mode, works out the chroma
 * size, keeps one aligned buffer per plane and hands all three planes to ShowFields, which treats
 * them one by one. For bob, ShowFields copies a plane and lets InterpolateLines rebuild every
 * other row in place. Show repoints pic.data only as its last step, so any early return leaves the
 * picture as it came.
 */
#include "codecs/video/Mpeg2Fields.h"

#include <emmintrin.h>
#include <cstring>
#include "codecs/video/BaseVideoCodec.h"
#include "foundation/numeric/CpuFeatures.h"
#include "foundation/numeric/SampleClip.h"
#include "foundation/options/OptionVariables.h"
#include "video/picture/PictureOps.h"
#include "video/picture/YV12Image.h"

namespace {

// 16-byte path: (a + b + 1) / 2.
void averageRowSse2(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16)
    _mm_store_si128(reinterpret_cast<__m128i*>(d + i),
                    _mm_avg_epu8(_mm_load_si128(reinterpret_cast<const __m128i*>(a + i)),
                                 _mm_load_si128(reinterpret_cast<const __m128i*>(b + i))));
  for (; i < n; ++i) d[i] = std::uint8_t((a[i] + b[i] + 1) >> 1);
}

// 8-byte groups truncate, as the MMX routine did: (a + b) / 2; the bytes after them round.
void averageRowGroups(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b, int n, bool groups) {
  int i = 0;
  // With n = 20 the first 16 bytes truncate and the last 4 round: 3 and 4 average to 3 in a group
  // but to 4 in the tail.
  if (groups)
    for (const int end = n & ~7; i < end; ++i) d[i] = std::uint8_t((a[i] + b[i]) >> 1);
  for (; i < n; ++i) d[i] = std::uint8_t((a[i] + b[i] + 1) >> 1);
}

}  // namespace

int Mpeg2FieldsMode(bool progressive) {
  const int chosen = Mpeg2DeinterlaceMode.load();
  // Entries sit one above the mode numbers: 1 gives weave, 2 blend, 3 bob, while 0 leaves the
  // choice to the progressive flag.
  return chosen > 0 ? chosen - 1 : progressive ? kFieldsWeave : kFieldsBlend;
}

void InterpolateLines(std::uint8_t* plane, int rowBytes, int rows, std::ptrdiff_t stride) {
  if (rows < 2 || rowBytes <= 0) return;
  const TCPUFeatures& cpu = CPUFeatures();
  // Only odd rows are written, so the rows read are still the originals. With 5 rows, rows 1 and 3
  // are rebuilt; with 6, row 5 has no row below it and is copied from row 4 afterwards.
  for (int r = 0; r < rows - 2; r += 2) {
    std::uint8_t* above = plane + r * stride;
    std::uint8_t* dst = above + stride;
    const std::uint8_t* below = dst + stride;
    // An aligned dst and a stride divisible by 16 make the rows above and below aligned too, which
    // the aligned loads and stores require.
    if (cpu.HasSSE2 && IsAligned16(dst) && stride % 16 == 0) averageRowSse2(dst, above, below, rowBytes);
    else averageRowGroups(dst, above, below, rowBytes, cpu.HasMMX);
  }
  if (rows % 2 == 0) std::memcpy(plane + (rows - 1) * stride, plane + (rows - 2) * stride, std::size_t(rowBytes));
}

void ShowFields(int mode, bool topFieldFirst, const TFieldPlane* planes, int count) {
  for (int i = 0; i < count; ++i) {
    const TFieldPlane& p = planes[i];
    if (p.rows <= 0 || p.width <= 0) continue;
    if (mode == kFieldsBlend && p.rows >= 2) {
      BlendDeinterlacePlane(p.dst, p.src, p.width, p.rows, p.stride);
      continue;
    }
    // Whole strides are copied, padding included, so both buffers must hold stride * rows bytes. A
    // one-row plane in blend mode also ends up here.
    std::memcpy(p.dst, p.src, std::size_t(p.stride) * std::size_t(p.rows));
    if (mode != kFieldsBob) continue;
    // Bottom field first starts one row down: of 6 rows, 1, 3 and 5 are kept, 2 and 4 are rebuilt,
    // and row 0 stays as copied because nothing lies above it.
    const int skip = topFieldFirst ? 0 : 1;
    InterpolateLines(p.dst + skip * p.stride, p.width, p.rows - skip, p.stride);
  }
}

TMpeg2FieldPictures::~TMpeg2FieldPictures() {
  for (std::uint8_t* plane : FPlanes) FreeAlignedMem(plane);
}

void TMpeg2FieldPictures::Show(TAVPicture& pic, int width, int height, int fieldType) {
  // The transform's own deinterlacer takes the fields as they were coded.
  const bool progressive = fieldType == 0 || ::DeInterlace.load(std::memory_order_relaxed) >= 1;
  const int mode = Mpeg2FieldsMode(progressive);
  if (mode == kFieldsWeave || width <= 0 || height <= 0) return;
  int chromaWidth = 0, chromaRows = 0;
  switch (pic.pix_fmt) {
    case kPixFmtYUV420P: chromaWidth = (width + 1) / 2, chromaRows = (height + 1) / 2; break;
    case kPixFmtYUV422P: chromaWidth = (width + 1) / 2, chromaRows = height; break;
    case kPixFmtYUV444P: chromaWidth = width, chromaRows = height; break;
    default: return;
  }
  TFieldPlane planes[3];
  for (int i = 0; i < 3; ++i) {
    const int w = i == 0 ? width : chromaWidth, rows = i == 0 ? height : chromaRows;
    if (!pic.data[i] || pic.linesize[i] < w) return;
    const std::size_t size = std::size_t(pic.linesize[i]) * std::size_t(rows);
    // A buffer is reused while stride times rows stays the same, so allocation happens only on the
    // first picture or a change of size.
    if (!FPlanes[i] || FSizes[i] != size) {
      FreeAlignedMem(FPlanes[i]);
      FPlanes[i] = static_cast<std::uint8_t*>(AllocAlignedMem(size));
      FSizes[i] = FPlanes[i] ? size : 0;
      if (!FPlanes[i]) return;
    }
    planes[i] = TFieldPlane{pic.data[i], FPlanes[i], w, rows, pic.linesize[i]};
  }
  // Only type 2 counts as bottom field first; a progressive picture under a chosen bob is treated
  // as top field first.
  ShowFields(mode, fieldType != 2, planes, 3);
  // The line sizes need no change, since the buffers were laid out with the decoder's own strides.
  for (int i = 0; i < 3; ++i) pic.data[i] = FPlanes[i];
}
