// Any format block (with MPEG sequence headers among them) under each video format type, with
// any subtype the transform takes: its input check and the aspect reading stay inside the block,
// and a picture pushed at the size it accepted is converted without reading past the sample.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "platform/dshow/MediaGuids.h"
#include "codecs/link/VideoMediaTypes.h"
#include "video/transform/VideoTransform.h"

namespace {
const GUID kFormats[] = {FORMAT_VideoInfo, FORMAT_VideoInfo2, FORMAT_MPEGVideo, FORMAT_MPEG2Video};
const GUID kSubtypes[] = {MEDIASUBTYPE_YUY2,  MEDIASUBTYPE_YV12,   MEDIASUBTYPE_IYUV,   MEDIASUBTYPE_UYVY,
                          MEDIASUBTYPE_RGB32, MEDIASUBTYPE_RGB24,  MEDIASUBTYPE_RGB565, MEDIASUBTYPE_RGB555,
                          MEDIASUBTYPE_YVU9,  FourCCGuid("Y800"), FourCCGuid("422P"), FourCCGuid("411P")};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static TVideoTransform* transform = [] {
    auto* t = new TVideoTransform(QStringLiteral("fuzz"), false, false, true);
    t->NonDelegatingAddRef();
    t->AllInputCllorSpace();
    return t;
  }();
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Video;
  mt.formattype = kFormats[data[0] % 4];
  mt.subtype = kSubtypes[(data[0] >> 2) % 12];
  std::vector<BYTE> block(data + 2, data + size);  // an exact copy: a read past it shows
  mt.cbFormat = ULONG(block.size());
  mt.pbFormat = block.empty() ? nullptr : block.data();
  std::uint32_t ax = 0, ay = 0;
  std::int32_t h = 0, w = 0;
  GetMediaTypeAspectRatio(mt, ax, ay, h, w);
  if (transform->CheckInputType(&mt) == S_OK && data[1] & 1) {
    // A small accepted picture goes through the frame path once, from a buffer of its size.
    if (transform->FInWidth > 0 && transform->FInHeight > 0 &&
        std::int64_t(transform->FInWidth) * transform->FInHeight <= 256 * 256) {
      transform->FOutWidth = transform->FRealWidth = transform->FInWidth;
      transform->FOutHeight = transform->FInHeight;
      std::vector<std::uint8_t> picture(std::size_t(transform->FInWidth) * transform->FInHeight * 4, data[1]);
      transform->ProcessInputPicture(picture.data(), nullptr, 0, 0, nullptr, 0, 0);
    }
  }
  return 0;
}
