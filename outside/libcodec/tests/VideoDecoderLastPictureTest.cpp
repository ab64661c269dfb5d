#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <vector>
#include "codecs/video/CodecDecodeParam.h"
#include "outside/libcodec/CodecIds.h"
#include "outside/libcodec/VideoDecoder.h"

namespace {

constexpr int kW = 64, kH = 48, kFrames = 6;

// Pictures whose luma is one flat level each (frame i at 40 + 30 i), encoded in-process.
std::vector<std::vector<std::uint8_t>> encode(AVCodecID id, AVPixelFormat format, int bFrames) {
  std::vector<std::vector<std::uint8_t>> packets;
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return packets;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = kW;
  c->height = kH;
  c->pix_fmt = format;
  c->time_base = {1, 25};
  c->max_b_frames = bFrames;
  c->gop_size = kFrames;
  if (avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return packets;
  }
  AVFrame* f = av_frame_alloc();
  f->format = format;
  f->width = kW;
  f->height = kH;
  av_frame_get_buffer(f, 0);
  AVPacket* pkt = av_packet_alloc();
  auto collect = [&] {
    while (avcodec_receive_packet(c, pkt) >= 0) {
      packets.emplace_back(pkt->data, pkt->data + pkt->size);
      av_packet_unref(pkt);
    }
  };
  const bool wide = format == AV_PIX_FMT_YUV420P10;
  for (int i = 0; i < kFrames; ++i) {
    av_frame_make_writable(f);
    for (int plane = 0; plane < 3; ++plane)
      for (int y = 0; y < (plane ? kH / 2 : kH); ++y)
        for (int x = 0; x < (plane ? kW / 2 : kW); ++x) {
          const int v = plane ? 128 : 40 + 30 * i;
          if (wide) reinterpret_cast<std::uint16_t*>(f->data[plane] + y * f->linesize[plane])[x] = std::uint16_t(v << 2);
          else f->data[plane][y * f->linesize[plane] + x] = std::uint8_t(v);
        }
    f->pts = i;
    avcodec_send_frame(c, f);
    collect();
  }
  avcodec_send_frame(c, nullptr);
  collect();
  av_packet_free(&pkt);
  av_frame_free(&f);
  avcodec_free_context(&c);
  return packets;
}

struct TCase {
  const char* name;
  AVCodecID id;
  AVPixelFormat format;  // 10-bit is converted inside the library
  int bFrames;
};

}  // namespace

// After the drain the decoder has nothing more to give, and the picture it handed out last is
// still whole where it said: a repeat of it reads live memory (checked under AddressSanitizer).
TEST(VideoDecoderLastPicture, OutlivesTheCallsThatFindNothing) {
  for (const TCase& c : {TCase{"mpeg4 with B-frames", AV_CODEC_ID_MPEG4, AV_PIX_FMT_YUV420P, 2},
                         TCase{"10-bit ffv1", AV_CODEC_ID_FFV1, AV_PIX_FMT_YUV420P10, 0}}) {
    SCOPED_TRACE(c.name);
    const std::vector<std::vector<std::uint8_t>> packets = encode(c.id, c.format, c.bFrames);
    ASSERT_EQ(packets.size(), std::size_t(kFrames));
    TLibVideoDecoder* d = TLibVideoDecoder::Open(VideoCodecIdFromAV(c.id), kW, kH, 0, nullptr, 0, nullptr);
    ASSERT_NE(d, nullptr);
    TCodecDecodeParam p{};
    p.nSize = sizeof p;
    std::vector<int> levels;
    auto collect = [&] {
      while (d->Process(&p) == 0) {
        levels.push_back(p.data[0][0]);
        p.pSource = nullptr;
        p.cSource = 0;
      }
    };
    for (int i = 0; i < kFrames; ++i) {
      p.pSource = packets[std::size_t(i)].data();
      p.cSource = std::uint32_t(packets[std::size_t(i)].size());
      p.rtStart = i * 400000LL;
      p.rtStop = kNoTime;
      p.vReserved[0] = 0;
      collect();
    }
    p.vReserved[0] = kCodecDecodeDrain;
    collect();
    ASSERT_EQ(levels.size(), std::size_t(kFrames));
    EXPECT_NEAR(levels.back(), 40 + 30 * (kFrames - 1), 2);
    // A seek after the end keeps it too.
    d->Flush();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ASSERT_NEAR(p.data[0][y * p.linesize[0] + x], levels.back(), 2);
    // Decoding starts again from the first picture: until a new picture comes, the buffers the
    // decoder takes for it are not the shown one's.
    const std::size_t shown = levels.size();
    for (int i = 0; i < kFrames && levels.size() == shown; ++i) {
      p.pSource = packets[std::size_t(i)].data();
      p.cSource = std::uint32_t(packets[std::size_t(i)].size());
      p.vReserved[0] = 0;
      if (d->Process(&p) == 0) break;
      ASSERT_NEAR(p.data[0][0], levels.back(), 2) << "while packet " << i << " was decoded";
    }
    delete d;
  }
}

// A caller that takes deep pictures gets the 10 bits as they were coded; any other gets them
// rounded to 8.
TEST(VideoDecoderDeepPictures, GoOutWholeOnlyToACallerThatTakesThem) {
  const std::vector<std::vector<std::uint8_t>> packets = encode(AV_CODEC_ID_FFV1, AV_PIX_FMT_YUV420P10, 0);
  ASSERT_EQ(packets.size(), std::size_t(kFrames));
  for (const bool takes : {true, false}) {
    SCOPED_TRACE(takes ? "takes deep pictures" : "takes 8 bits");
    TLibVideoDecoder* d = TLibVideoDecoder::Open(VideoCodecIdFromAV(AV_CODEC_ID_FFV1), kW, kH, 0, nullptr, 0, nullptr);
    ASSERT_NE(d, nullptr);
    TCodecDecodeParam p{};
    p.nSize = sizeof p;
    p.pSource = packets[0].data();
    p.cSource = std::uint32_t(packets[0].size());
    p.rtStart = 0;
    p.rtStop = kNoTime;
    p.vReserved[0] = takes ? kCodecDecodeTakesDeep : 0;
    ASSERT_EQ(d->Process(&p), 0);
    EXPECT_EQ(p.pix_fmt, takes ? kPixFmtYUV420P10 : kPixFmtYUV420P);
    for (int y = 0; y < kH; ++y) {
      const std::uint8_t* row = p.data[0] + std::ptrdiff_t(y) * p.linesize[0];
      for (int x = 0; x < kW; ++x) {
        const int v = takes ? reinterpret_cast<const std::uint16_t*>(row)[x] : row[x];
        ASSERT_EQ(v, takes ? 40 << 2 : 40) << x << "," << y;
      }
    }
    delete d;
  }
}
