// The conversions that are the standard ones agree with libswscale byte for byte on the ffmpeg
// tool's test picture; the RGB ones agree within the rounding of the two formulas.
#include <gtest/gtest.h>

#include <cstring>
#include "video/picture/ColorConvert.h"
#include "video/picture/PictureUnit.h"
#include "video/picture/tests/ConversionReference.h"
extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// The name becomes part of the test's name in the instantiation below, so it must hold only
// letters, digits and underscores.
struct TFrame {
  int width, height;
  const char* name;
};
// At 322 wide a chroma row is 161 samples, no multiple of 16, so the packed and NV12 inputs are
// skipped there; 320 and 1920 give 160 and 960 and run them all.
const TFrame kFrames[] = {{322, 242, "322x242"}, {320, 240, "320x240"}, {1920, 1080, "1080p"}};

// Planes as libswscale hands them over: pointers and strides per plane.
struct TSwsPicture {
  // The planes point into this buffer, so it has to outlive any use of them, and a copy of the
  // struct would still point into the original.
  Bytes data;
  std::uint8_t* planes[4] = {};
  int strides[4] = {};
};

// The frame converted by libswscale from one format into another, point sampling.
TSwsPicture swsConvert(const QByteArray& src, AVPixelFormat from, AVPixelFormat to, int w, int h) {
  TSwsPicture out;
  // Source and target have the same size, so nothing is scaled. The accurate and bit-exact flags
  // ask for one defined rounding, without which a byte comparison could depend on the processor's
  // fast paths.
  SwsContext* c = sws_getContext(w, h, from, w, h, to, SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                                 nullptr, nullptr);
  const std::uint8_t* in[4] = {};
  int inStride[4] = {};
  // libswscale reads past the ends of its planes: a padded copy.
  Bytes padded(std::size_t(src.size()) + std::size_t(w) * 8 + 4096, 0);
  std::memcpy(padded.data(), src.constData(), std::size_t(src.size()));
  const std::uint8_t* s = padded.data();
  switch (from) {
    case AV_PIX_FMT_YUV420P:
      // The planes lie tightly one after another: at 322x242 luma takes 77924 bytes, U starts
      // there and V follows 161 * 121 = 19481 bytes later.
      in[0] = s, in[1] = s + w * h, in[2] = s + w * h + w * h / 4, inStride[0] = w, inStride[1] = inStride[2] = w / 2;
      break;
    case AV_PIX_FMT_NV12: in[0] = s, in[1] = s + w * h, inStride[0] = inStride[1] = w; break;
    case AV_PIX_FMT_BGRA: in[0] = s, inStride[0] = 4 * w; break;
    default: in[0] = s, inStride[0] = 2 * w; break;
  }
  // Four bytes a pixel holds the largest target, BGRA; the remainder is slack behind the picture.
  out.data.assign(std::size_t(w) * h * 4 + std::size_t(w) * 8 + 4096, 0);
  std::uint8_t* d = out.data.data();
  switch (to) {
    case AV_PIX_FMT_YUV420P:
      out.planes[0] = d, out.planes[1] = d + w * h, out.planes[2] = d + w * h + w * h / 4;
      out.strides[0] = w, out.strides[1] = out.strides[2] = w / 2;
      break;
    case AV_PIX_FMT_NV12: out.planes[0] = d, out.planes[1] = d + w * h, out.strides[0] = out.strides[1] = w; break;
    case AV_PIX_FMT_BGRA: out.planes[0] = d, out.strides[0] = 4 * w; break;
    case AV_PIX_FMT_BGR24: out.planes[0] = d, out.strides[0] = 3 * w; break;
    default: out.planes[0] = d, out.strides[0] = 2 * w; break;
  }
  sws_scale(c, in, inStride, 0, h, out.planes, out.strides);
  sws_freeContext(c);
  return out;
}

// A picture of the frame's size whose rows lie `pad` bytes apart beyond the width.
struct TWide {
  Bytes y, u, v;
  TYV12Image image;
  int stride;
  // v copies u to get the same size, which relies on u being declared before it. Chroma rows are
  // half the padded width apart: 322 with a pad of 32 gives strides of 354 and 177. Each plane has
  // two spare rows, and image points into this object's own buffers.
  TWide(int w, int h, int pad) : y(std::size_t(w + pad) * (h + 2)), u(std::size_t((w + pad) / 2) * (h / 2 + 2)), v(u), stride(w + pad) {
    image.y_plain = y.data(), image.u_plain = u.data(), image.v_plain = v.data();
  }
  const std::uint8_t* row(const Bytes& plane, int r, int rowStride) const { return plane.data() + std::size_t(r) * rowStride; }
};

// Compares only the visible bytes of each row, so the padding may hold anything. It stops at the
// first difference and names it in where, which stays untouched when the planes agree.
bool planesEqual(const TWide& p, const TSwsPicture& s, int w, int h, QString* where) {
  for (int r = 0; r < h; ++r)
    if (std::memcmp(p.row(p.y, r, p.stride), s.planes[0] + r * s.strides[0], std::size_t(w)) != 0)
      return *where = QStringLiteral("luma row %1").arg(r), false;
  for (int r = 0; r < h / 2; ++r) {
    if (std::memcmp(p.row(p.u, r, p.stride / 2), s.planes[1] + r * s.strides[1], std::size_t(w / 2)) != 0)
      return *where = QStringLiteral("U row %1").arg(r), false;
    if (std::memcmp(p.row(p.v, r, p.stride / 2), s.planes[2] + r * s.strides[2], std::size_t(w / 2)) != 0)
      return *where = QStringLiteral("V row %1").arg(r), false;
  }
  return true;
}

// Each test gets the frame as tight YUV 4:2:0 from the ffmpeg tool and is skipped, not failed,
// when the tool gives nothing.
class SwscaleOracle : public ::testing::TestWithParam<TFrame> {
 protected:
  void SetUp() override {
    yuv = RawTestFrame("yuv420p", GetParam().width, GetParam().height);
    if (yuv.isEmpty()) GTEST_SKIP() << "the ffmpeg tool is missing";
  }
  // The tests switch the picture unit to flags of their own, and that choice outlasts the test:
  // the set for the real processor is put back for whatever runs next.
  void TearDown() override { InitPictureUnit(PictureUnitFlagsFromCpu()); }
  // Spreads the tight frame over rows that lie pad bytes further apart, so that a conversion which
  // mixes up width and stride shows.
  TWide yuvPicture(int pad) const {
    const int w = GetParam().width, h = GetParam().height;
    TWide p(w, h, pad);
    const auto* s = reinterpret_cast<const std::uint8_t*>(yuv.constData());
    PlanarCopy(s, s + w * h, s + w * h + w * h / 4, w, w / 2, p.y.data(), p.u.data(), p.v.data(), p.stride,
               p.stride / 2, w, h, false);
    return p;
  }
  QByteArray yuv;
};

// Flags for InitPictureUnit: no processor extensions at all, then MMX up to SSE2, both held to the
// same expected bytes.
const std::uint32_t kMembers[] = {0, cpuMMX | cpuMMXExt | cpuSSE | cpuSSE2};

TEST_P(SwscaleOracle, PackedAndSemiPlanarIntoYV12AsLibswscale) {
  const int w = GetParam().width, h = GetParam().height;
  const struct {
    const char* fmt;
    AVPixelFormat av;
    std::uint32_t code;
    int bpp;
  } inputs[] = {{"yuyv422", AV_PIX_FMT_YUYV422, csYUY2, 2}, {"uyvy422", AV_PIX_FMT_UYVY422, csUYVY, 2},
                {"nv12", AV_PIX_FMT_NV12, csNV12, 0}, {"yuv420p", AV_PIX_FMT_YUV420P, csI420, 0}};
  for (std::uint32_t flags : kMembers) {
    InitPictureUnit(flags);
    for (const auto& in : inputs) {
      // libswscale's packed readers round the chroma of a last, partial vector group down and its
      // NV12 reader fails on an odd chroma width: they are compared where every group is whole.
      if (in.code != csI420 && (w / 2) % 16 != 0) continue;
      const QByteArray src = RawTestFrame(in.fmt, w, h);
      ASSERT_FALSE(src.isEmpty());
      const TSwsPicture want = swsConvert(src, in.av, AV_PIX_FMT_YUV420P, w, h);
      // Packed sources are read at a stride wider than the width; planar ones are packed.
      const int srcStride = in.bpp ? w + 16 : w;
      // Strides are counted in pixels: at 320 wide a packed row takes 336 * 2 = 672 bytes. The
      // factor 3 / 2 makes room for the chroma of the planar inputs and is spare for packed ones.
      Bytes wide(std::size_t(srcStride) * (in.bpp ? in.bpp : 1) * h * 3 / 2 + 64);
      if (in.bpp)
        for (int r = 0; r < h; ++r) std::memcpy(&wide[std::size_t(r) * srcStride * 2], src.constData() + r * w * 2, std::size_t(w) * 2);
      else
        std::memcpy(wide.data(), src.constData(), std::size_t(src.size()));
      TWide got(w, h, 32);
      ConvertToYV12(&got.image, w, h, got.stride, wide.data(), srcStride, in.code);
      QString where;
      EXPECT_TRUE(planesEqual(got, want, w, h, &where)) << in.fmt << " flags " << flags << ": " << where.toStdString();
    }
  }
}

TEST_P(SwscaleOracle, YV12IntoPlanarAndPackedAsLibswscale) {
  const int w = GetParam().width, h = GetParam().height;
  const struct {
    AVPixelFormat av;
    std::uint32_t code;
    int bpp;  // 0: planar
  } outputs[] = {{AV_PIX_FMT_YUYV422, csYUY2, 2}, {AV_PIX_FMT_UYVY422, csUYVY, 2}, {AV_PIX_FMT_YVYU422, csYVYU, 2},
                 {AV_PIX_FMT_NV12, csNV12, 0}, {AV_PIX_FMT_YUV420P, csI420, 0}};
  const QByteArray& src = yuv;
  for (std::uint32_t flags : kMembers) {
    InitPictureUnit(flags);
    const TWide p = yuvPicture(0);
    for (const auto& out : outputs) {
      const TSwsPicture want = swsConvert(src, AV_PIX_FMT_YUV420P, out.av, w, h);
      Bytes got(PackedBytes(out.code, w, h));
      // YUY2 at a stride of the width takes the interpolating member: the row routines here.
      const int dstStride = out.code == csYUY2 ? w + 2 : w;
      Bytes dst(PackedBytes(out.code, dstStride, h));
      ConvertFromYV12(&p.image, false, w, h, p.stride, dst.data(), dstStride, out.code, 1);
      // Only this many bytes of each row are compared, so the two extra pixels of a YUY2 row do
      // not count.
      const int rowBytes = out.bpp ? w * out.bpp : w;
      for (int r = 0; r < h; ++r)
        ASSERT_EQ(0, std::memcmp(&dst[std::size_t(r) * dstStride * (out.bpp ? out.bpp : 1)], want.planes[0] + r * want.strides[0], std::size_t(rowBytes)))
            << out.code << " row " << r << " flags " << flags;
      if (!out.bpp) {
        // Planar targets are written at a stride of w, so chroma starts right after w * h bytes.
        // NV12 has one plane of interleaved rows w bytes long; I420 has two planes with rows of w
        // / 2, V lying (h / 2) * (w / 2) bytes after U.
        const std::uint8_t* chroma = dst.data() + std::size_t(dstStride) * h;
        const int chromaRow = out.code == csNV12 ? w : w / 2;
        for (int r = 0; r < h / 2; ++r) {
          ASSERT_EQ(0, std::memcmp(chroma + r * chromaRow, want.planes[1] + r * want.strides[1], std::size_t(chromaRow)));
          if (out.code == csI420)
            ASSERT_EQ(0, std::memcmp(chroma + (h / 2) * (w / 2) + r * chromaRow, want.planes[2] + r * want.strides[2], std::size_t(chromaRow)));
        }
      }
    }
  }
}

TEST_P(SwscaleOracle, RgbWithinTheRoundingOfTheFormulas) {
  const int w = GetParam().width, h = GetParam().height;
  const TSwsPicture want = swsConvert(yuv, AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGRA, w, h);
  const TSwsPicture want24 = swsConvert(yuv, AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR24, w, h);
  for (std::uint32_t flags : {0u, std::uint32_t(cpuMMX)}) {
    InitPictureUnit(flags);
    // The source rows are 48 bytes wider than the picture while both targets are tight, which lets
    // the loops below compare by a flat index.
    const TWide p = yuvPicture(48);
    Bytes got(std::size_t(w) * 4 * h), got24(std::size_t(w) * 3 * h);
    ConvertFromYV12(&p.image, false, w, h, p.stride, got.data(), w, csBGRA32, 1);
    ConvertFromYV12(&p.image, false, w, h, p.stride, got24.data(), w, csBGR24, 1);
    int worst = 0, worst24 = 0;
    // The fourth byte of each pixel is not a colour and is left out.
    for (std::size_t i = 0; i < got.size(); ++i)
      if (i % 4 != 3) worst = std::max(worst, std::abs(int(got[i]) - int(want.data[i])));
    for (std::size_t i = 0; i < got24.size(); ++i) worst24 = std::max(worst24, std::abs(int(got24[i]) - int(want24.data[i])));
    EXPECT_LE(worst, 2) << "flags " << flags;
    EXPECT_LE(worst24, 2) << "flags " << flags;
    // Back into YV12: luma within one of libswscale's.
    const QByteArray bgra = RawTestFrame("bgra", w, h);
    const TSwsPicture wantY = swsConvert(bgra, AV_PIX_FMT_BGRA, AV_PIX_FMT_YUV420P, w, h);
    TWide back(w, h, 0);
    ConvertToYV12(&back.image, w, h, w, reinterpret_cast<const std::uint8_t*>(bgra.constData()), w, csBGRA32In);
    int worstY = 0;
    for (int i = 0; i < w * h; ++i) worstY = std::max(worstY, std::abs(int(back.y[std::size_t(i)]) - int(wantY.data[std::size_t(i)])));
    EXPECT_LE(worstY, 1) << "flags " << flags;
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, SwscaleOracle, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return "p" + std::string(info.param.name); });

}  // namespace
