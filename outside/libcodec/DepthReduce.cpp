/*
 * Brings planar 4:2:0 pictures of 9 to 16 bits down to 8. The pixel format's descriptor decides
 * whether a picture qualifies, and the plane pointers, strides and depth then go to
 * ReduceDeepPlanes, which does the work.
 */
#include "outside/libcodec/DepthReduce.h"

#include "foundation/bands/DeepPlanes.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

int deepBits(int format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(format));
  if (!d || d->nb_components != 3 || d->log2_chroma_w != 1 || d->log2_chroma_h != 1) return 0;
  if ((d->flags & (AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PLANAR | AV_PIX_FMT_FLAG_RGB)) != AV_PIX_FMT_FLAG_PLANAR)
    return 0;
  const int bits = d->comp[0].depth;
  // Two-byte steps and no shift mean each sample sits in the low bits of its own plane; layouts
  // with interleaved chroma fail here.
  for (int i = 0; i < 3; ++i)
    if (d->comp[i].step != 2 || d->comp[i].shift != 0 || d->comp[i].depth != bits) return 0;
  return bits > 8 && bits <= 16 ? bits : 0;
}

}  // namespace

bool CanReduceTo8Bit(int format) { return deepBits(format) != 0; }

bool ReduceTo8Bit(const AVFrame* f, AVFrame* to) {
  const int bits = deepBits(f->format);
  if (!bits || to->width != f->width || to->height != f->height) return false;
  const TDeepPlanes from{{f->data[0], f->data[1], f->data[2]}, {f->linesize[0], f->linesize[1], f->linesize[2]}, bits};
  std::uint8_t* const planes[3] = {to->data[0], to->data[1], to->data[2]};
  const int strides[3] = {to->linesize[0], to->linesize[1], to->linesize[2]};
  // Chroma rounds up: a width of 1921 has 961 chroma samples.
  ReduceDeepPlanes(from, planes, strides, TDeepExtent{f->width, f->height, (f->width + 1) / 2, (f->height + 1) / 2});
  return true;
}
