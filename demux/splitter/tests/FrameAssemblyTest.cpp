// Pictures joined from PES pieces: H.264 units cut at 3- and 4-byte start codes, length-prefixed
// for an AVC1 header and joined at delimiters and timed packets; in-band H.264 and VC-1 cut at
// their picture starts; the last picture of the stream comes out too.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "demux/common/EsFormats.h"
#include "demux/splitter/SplitterFrameAssembly.h"
#include "pipeline/factory/BuiltInClassIds.h"

namespace {
using TBytes = std::vector<std::uint8_t>;

struct TDemuxerFree {
  void operator()(Tdemuxer* d) const { FreeDemuxer(d); }
};

struct TPiece {
  TBytes bytes;
  double pts;  // 0: untimed
  std::int32_t flags;
};

std::unique_ptr<Tdemuxer, TDemuxerFree> transportStream(std::uint32_t format, std::uint32_t compression,
                                                        const std::vector<TPiece>& pieces) {
  std::unique_ptr<Tdemuxer, TDemuxerFree> d(NewDemuxer(nullptr, 0, -1, 0, -1));
  d->clsid = CLSID_SplitterMPEGTS;
  Tdemux_video_header* sh = NewVideoHeader(d.get(), 0);
  sh->format = format;
  if (compression) {
    sh->bih = static_cast<BITMAPINFOHEADER*>(std::calloc(1, sizeof(BITMAPINFOHEADER)));
    sh->bih->biSize = sizeof(BITMAPINFOHEADER);
    sh->bih->biCompression = compression;
  }
  sh->ds = d->video;
  d->video->sh = sh;
  for (const TPiece& p : pieces) {
    Tdemux_packet* dp = NewDemuxPacket(std::int32_t(p.bytes.size()));
    std::memcpy(dp->buffer, p.bytes.data(), p.bytes.size());
    dp->pts = p.pts;
    dp->flags = p.flags;
    AddStreamPacket(d->video, dp);
  }
  return d;
}

struct TPicture {
  TBytes bytes;
  double pts;
  std::int32_t flags;
};

std::vector<TPicture> pictures(Tdemuxer* d) {
  TVideoFrameAssembler a;
  std::vector<TPicture> out;
  for (int guard = 0; guard < 1000; ++guard) {
    bool consumed = false;
    Tdemux_packet* p = a.Next(d, d->video, consumed);
    if (p) {
      out.push_back({TBytes(p->buffer, p->buffer + p->len), p->pts, p->flags});
      FreeDemuxPacket(p);
    } else if (!consumed) {
      break;
    }
  }
  return out;
}
}  // namespace

TEST(FrameAssembly, AvcUnitsAreLengthPrefixedAndJoinedIntoPictures) {
  // Picture 1: AUD, SPS behind a 4-byte code, IDR slice behind a 3-byte one (as libx264 writes
  // it), split over two packets; picture 2: AUD and a slice, at a timed packet.
  auto d = transportStream(EsH264Video, EsFourCC("AVC1"),
                           {{{0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x65, 0x88}, 1.0, 1},
                            {{0x84, 0x21}, 0, 0},
                            {{0, 0, 0, 1, 0x09, 0xF0, 0, 0, 1, 0x41, 0x9A}, 1.04, 0}});
  const auto got = pictures(d.get());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].bytes, (TBytes{0, 0, 0, 2, 0x09, 0xF0, 0, 0, 0, 2, 0x67, 0x42, 0, 0, 0, 4, 0x65, 0x88, 0x84, 0x21}));
  EXPECT_DOUBLE_EQ(got[0].pts, 1.0);
  EXPECT_EQ(got[0].flags, 1);
  // The last picture is delivered at the end of the stream.
  EXPECT_EQ(got[1].bytes, (TBytes{0, 0, 0, 2, 0x09, 0xF0, 0, 0, 0, 2, 0x41, 0x9A}));
  EXPECT_DOUBLE_EQ(got[1].pts, 1.04);
}

TEST(FrameAssembly, AvcPicturesWithoutDelimitersEndAtTheirFirstSlice) {
  // Two pictures in one untimed run: the second starts with a slice whose first_mb_in_slice is 0.
  auto d = transportStream(EsH264Video, EsFourCC("AVC1"),
                           {{{0, 0, 1, 0x65, 0x88, 0, 0, 1, 0x41, 0x9A, 0, 0, 1, 0x41, 0x22}, 2.0, 1}});
  const auto got = pictures(d.get());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].bytes, (TBytes{0, 0, 0, 2, 0x65, 0x88}));
  // 0x22: first_mb_in_slice is not 0, so that slice belongs to the picture it follows.
  EXPECT_EQ(got[1].bytes, (TBytes{0, 0, 0, 2, 0x41, 0x9A, 0, 0, 0, 2, 0x41, 0x22}));
}

TEST(FrameAssembly, InBandH264AndVc1EndAtPictureStarts) {
  auto h264 = transportStream(EsH264Video, EsFourCC("H264"),
                              {{{0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x65, 0x88, 0, 0, 1, 0x06, 0x05, 0, 0, 1, 0x41, 0x9A}, 1.0, 1}});
  const auto h = pictures(h264.get());
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].bytes, (TBytes{0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x65, 0x88}));
  EXPECT_EQ(h[1].bytes, (TBytes{0, 0, 1, 0x06, 0x05, 0, 0, 1, 0x41, 0x9A}));

  // VC-1: sequence header, entry point and frame; then a frame; every picture is a key frame.
  auto vc1 = transportStream(EsVC1Video, EsFourCC("WVC1"),
                             {{{0, 0, 1, 0x0F, 0xC8, 0, 0, 1, 0x0E, 0x48, 0, 0, 1, 0x0D, 0x11, 0, 0, 1, 0x0D, 0x22}, 1.0, 0}});
  const auto v = pictures(vc1.get());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].bytes, (TBytes{0, 0, 1, 0x0F, 0xC8, 0, 0, 1, 0x0E, 0x48, 0, 0, 1, 0x0D, 0x11}));
  EXPECT_EQ(v[1].bytes, (TBytes{0, 0, 1, 0x0D, 0x22}));
  EXPECT_EQ(v[0].flags, 1);
  EXPECT_EQ(v[1].flags, 1);
}
