// The start-code reader over demux stream packets, the sequence-header parsers on hand-made
// headers (VC-1, MPEG-2 extensions, bit codes) and the AC-3/DTS header edge cases.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "demux/common/VideoSequenceHeaders.h"
#include "demux/common/VideoStartCodes.h"
#include "foundation/baseutils/AC3DTSHeaders.h"

namespace {
struct TDemuxerFree {
  void operator()(Tdemuxer* d) const { FreeDemuxer(d); }
};

// A demuxer whose video stream holds the given packets and nothing more.
std::unique_ptr<Tdemuxer, TDemuxerFree> withPackets(const std::vector<std::vector<std::uint8_t>>& packets) {
  std::unique_ptr<Tdemuxer, TDemuxerFree> d(NewDemuxer(nullptr, 0, -1, 0, -1));
  for (const auto& p : packets) {
    Tdemux_packet* dp = NewDemuxPacket(std::int32_t(p.size()));
    std::memcpy(dp->buffer, p.data(), p.size());
    AddStreamPacket(d->video, dp);
  }
  return d;
}

std::vector<std::uint8_t> bufferOf(const Tdemuxer* d) {
  return {d->videobuffer, d->videobuffer + d->videobuf_len};
}
}  // namespace

TEST(VideoStartCodes, UnitsAreCutAcrossPackets) {
  // 00 00 | 01 B3 11 22 00 | 00 01 B5 33
  auto d = withPackets({{0x00, 0x00}, {0x01, 0xB3, 0x11, 0x22, 0x00}, {0x00, 0x01, 0xB5, 0x33}});
  Tdemux_stream* ds = d->video;
  ResetVideoBuffer(d.get());
  ASSERT_EQ(SyncVideoPacket(ds), 0x1B3);
  EXPECT_EQ(SyncVideoPacket(ds), 0x1B3) << "a code already read is answered again";
  EXPECT_EQ(ReadVideoPacket(ds), 6);
  // The unit ends with its last byte (the zero before the next start code belongs to the unit).
  EXPECT_EQ(bufferOf(d.get()), (std::vector<std::uint8_t>{0, 0, 1, 0xB3, 0x11, 0x22}));
  EXPECT_EQ(SyncVideoPacket(ds), 0x1B5);
  EXPECT_EQ(ReadVideoPacket(ds), 5);
  EXPECT_EQ(SkipVideoPacket(ds), 0) << "the packets end without another start code";
}

TEST(VideoStartCodes, AFullBufferTakesNoUnit) {
  auto d = withPackets({{0, 0, 1, 0xB3, 1, 2, 3}});
  ASSERT_TRUE(EnsureVideoBuffer(d.get()));
  d->videobuf_len = VideoBufferFill - 4;
  ASSERT_EQ(SyncVideoPacket(d->video), 0x1B3);
  EXPECT_EQ(ReadVideoPacket(d->video), 0);
  EXPECT_EQ(d->videobuf_len, VideoBufferFill - 4);
}

// In memory, against a byte-by-byte search: codes at the very start and end, back to back,
// four-byte codes, 00 00 00 01 runs and near misses, searched from every offset.
TEST(VideoStartCodes, FoundInMemoryAsAPlainSearchFindsThem) {
  std::vector<std::uint8_t> b(3000);
  std::uint32_t seed = 7;
  for (auto& v : b) {
    seed = seed * 1103515245 + 12345;
    v = std::uint8_t(seed >> 16) % 4;  // many zeros and ones
  }
  const std::vector<std::vector<std::uint8_t>> plant{{0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0, 1}, {0, 0, 2, 0, 0, 1}};
  for (std::size_t at = 0, k = 0; at + 8 < b.size(); at += 97, ++k) std::memcpy(&b[at], plant[k % 4].data(), plant[k % 4].size());
  const std::int32_t n = std::int32_t(b.size());
  for (std::int32_t from = 0; from < n; ++from) {
    std::int32_t want = n;
    for (std::int32_t i = from; i + 3 <= n; ++i)
      if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
        want = i;
        break;
      }
    std::int32_t end = -1;
    ASSERT_EQ(FindStartCodeIn(b.data(), n, from, end), want) << from;
    EXPECT_EQ(end, want < n && want > 0 && b[want - 1] == 0 ? want - 1 : want) << from;
  }
  std::int32_t end = -1;
  const std::uint8_t tail[] = {5, 0, 0, 1};
  EXPECT_EQ(FindStartCodeIn(tail, 4, 0, end), 1);
  EXPECT_EQ(FindStartCodeIn(tail, 3, 0, end), 3);  // the code's 01 lies past the end
  EXPECT_EQ(end, 3);
}

// The packet a seek lands in begins at the code found: the tail of the picture before is
// dropped (its picture starts counted), a four-byte code keeps its zero, and the reader goes on
// where it was; a code that began in an earlier packet leaves the packet whole.
TEST(VideoStartCodes, DroppingTheBytesBeforeACode) {
  struct TCase {
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<std::uint8_t> left;
    std::int32_t pictures;
  };
  const TCase cases[] = {
      {{{9, 0, 0, 1, 0, 7, 7, 0, 0, 1, 0xB3, 5, 6}}, {0, 0, 1, 0xB3, 5, 6}, 1},
      {{{9, 9, 0, 0, 0, 1, 0xB3, 5}}, {0, 0, 0, 1, 0xB3, 5}, 0},
      {{{0, 0, 1, 0xB3, 5}}, {0, 0, 1, 0xB3, 5}, 0},
      {{{7, 0, 0}, {1, 0xB3, 5, 6}}, {1, 0xB3, 5, 6}, 0},
  };
  for (const TCase& c : cases) {
    auto d = withPackets(c.packets);
    Tdemux_stream* ds = d->video;
    ResetVideoBuffer(d.get());
    std::int32_t code = SyncVideoPacket(ds);
    while (code && code != 0x1B3) code = SkipVideoPacket(ds);
    ASSERT_EQ(code, 0x1B3);
    EXPECT_EQ(DropBeforeStartCode(ds), c.pictures);
    EXPECT_EQ(std::vector<std::uint8_t>(ds->current->buffer, ds->current->buffer + ds->current->len), c.left);
    EXPECT_EQ(ds->buffer_size, ds->current->len);
    EXPECT_EQ(DemuxGetChar(ds), 5) << "the reader goes on after the code";
  }
}

TEST(VideoStartCodes, ReadDataCrossesPackets) {
  auto d = withPackets({{1, 2}, {3}, {4, 5}});
  std::uint8_t out[5] = {};
  EXPECT_EQ(DemuxReadData(d->video, out, 4), 4);
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(DemuxGetChar(d->video), 5);
  EXPECT_EQ(DemuxGetChar(d->video), -1);
}

TEST(SequenceHeaders, ExpGolombAndEmulationBytes) {
  // 1 | 010 | 011 | 00100 | 00101: ue 0, 1, 2, 3, 4; se of 1..4: 1, -1, 2, -2.
  const std::uint8_t bits[] = {0xA6, 0x42, 0x80};
  std::int32_t pos = 0;
  for (std::uint32_t want : {0u, 1u, 2u, 3u, 4u}) EXPECT_EQ(ReadExpGolomb(bits, 3, pos), want);
  pos = 1;
  for (std::int32_t want : {1, -1, 2, -2}) EXPECT_EQ(ReadExpGolombSigned(bits, 3, pos), want);
  std::uint8_t src[] = {0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x03};
  std::uint8_t dst[sizeof src];
  ASSERT_EQ(RemoveEmulationBytes(dst, src, sizeof src), 5);
  EXPECT_EQ(std::vector<std::uint8_t>(src, src + 5), (std::vector<std::uint8_t>{0, 0, 1, 0, 0}));
}

TEST(SequenceHeaders, MpegExtensions) {
  TVideoSequenceInfo info{};
  // 720x480, 16:9, 29.97, marker set.
  const std::uint8_t seq[] = {0x2D, 0x01, 0xE0, 0x34, 0x01, 0x86, 0xA0, 0x20};
  ASSERT_EQ(ParseMpegSequenceHeader(info, seq, sizeof seq), 0);
  EXPECT_EQ(info.width, 720);
  EXPECT_EQ(info.height, 480);
  EXPECT_EQ(info.aspect_code, 3);
  EXPECT_EQ(info.fps, 299700);
  // Sequence extension, progressive, 4:2:0; then one that sets a size extension is refused.
  const std::uint8_t ext[] = {0x14, 0x8A, 0x00, 0x01, 0x00, 0x00};
  ASSERT_EQ(ParseMpegExtension(info, ext, sizeof ext), 0);
  EXPECT_EQ(info.mpeg1, 0);
  EXPECT_EQ(info.progressive_sequence, 1);
  const std::uint8_t sized[] = {0x14, 0x8B, 0x00, 0x01, 0x00, 0x00};
  EXPECT_EQ(ParseMpegExtension(info, sized, sizeof sized), 1);
  EXPECT_EQ(info.width, 720);
  // Picture coding extension: frame picture, top field first, repeat first field.
  const std::uint8_t pic[] = {0x8F, 0xFF, 0x03, 0x82, 0x80};
  ASSERT_EQ(ParseMpegExtension(info, pic, sizeof pic), 0);
  EXPECT_EQ(info.display_time, 300);
  const std::uint8_t noMarker[] = {0x2D, 0x01, 0xE0, 0x34, 0x01, 0x86, 0xA0 & 0xDF, 0};
  EXPECT_EQ(ParseMpegSequenceHeader(info, noMarker, sizeof noMarker), 1);
}

namespace {
// An advanced-profile VC-1 sequence header with a display extension and the given aspect
// fields, written bit by bit.
std::vector<std::uint8_t> vc1Header(std::uint32_t profile, std::uint32_t aspectCode, std::uint32_t ax = 0, std::uint32_t ay = 0) {
  std::vector<std::uint8_t> out(16, 0);
  std::int32_t pos = 0;
  auto put = [&](std::uint32_t v, std::int32_t n) {
    for (std::int32_t i = n - 1; i >= 0; --i, ++pos)
      if ((v >> i) & 1) out[std::size_t(pos / 8)] |= std::uint8_t(0x80 >> (pos % 8));
  };
  put(profile, 2);
  put(0, 14);         // level .. postproc
  put(639, 12);       // coded width: 1280
  put(359, 12);       // coded height: 720
  put(0, 6);          // pulldown .. psf
  put(1, 1);          // display extension
  put(1279, 14);
  put(719, 14);
  put(1, 1);          // aspect ratio flag
  put(aspectCode, 4);
  if (aspectCode == 15) {
    put(ax, 8);
    put(ay, 8);
  }
  put(1, 1);  // frame rate flag
  put(0, 1);  // numerator and denominator codes
  put(2, 8);  // 25000
  put(1, 4);  // / 1000
  return out;
}
}  // namespace

TEST(SequenceHeaders, VC1AdvancedProfile) {
  struct TCase {
    std::uint32_t code, ax, ay;
    std::int32_t x, y;
  };
  for (const TCase& c : {TCase{13, 0, 0, 160, 99}, TCase{1, 0, 0, 1, 1}, TCase{15, 15, 8, 16, 9}}) {
    TVideoSequenceInfo info{};
    const auto h = vc1Header(3, c.code, c.ax, c.ay);
    ASSERT_NE(ParseVC1SequenceHeader(info, h.data(), std::int32_t(h.size())), 0);
    EXPECT_EQ(info.width, 1280);
    EXPECT_EQ(info.height, 720);
    EXPECT_EQ(info.aspect_x, c.x);
    EXPECT_EQ(info.aspect_y, c.y);
    EXPECT_DOUBLE_EQ(info.fps, 25.0);
  }
  TVideoSequenceInfo info{};
  const auto simple = vc1Header(0, 1);
  EXPECT_EQ(ParseVC1SequenceHeader(info, simple.data(), std::int32_t(simple.size())), 0);
}

TEST(AudioFrameHeaders, AC3AndDTSEdgeCases) {
  std::int32_t rate = -1, bitRate = -1, channels = -1;
  // AC-3, bsid 9 (half rate), 48 kHz code, 192 kbit/s code, 3/2 with LFE.
  const std::uint8_t half[] = {0x0B, 0x77, 0, 0, 0x14, 9 << 3, 0xE1};
  EXPECT_EQ(ParseAC3Header(half, rate, bitRate, channels), 2 * 384);
  EXPECT_EQ(rate, 24000);
  EXPECT_EQ(bitRate, 96000);
  EXPECT_EQ(channels, 6);
  // E-AC-3 with fscod 3 and fscod2 1: 22050 Hz, six blocks; a frame of 2048 words.
  const std::uint8_t eac3[] = {0x0B, 0x77, 0x07, 0xFF, 0xD7, 16 << 3, 0};
  EXPECT_EQ(ParseAC3Header(eac3, rate, bitRate, channels), 4096);
  EXPECT_EQ(rate, 22050);
  EXPECT_EQ(bitRate, 4096 * 8 * 22050 / (6 * 256));
  EXPECT_EQ(channels, 3 + 1);
  const std::uint8_t bsid17[] = {0x0B, 0x77, 0, 0, 0x14, 0x88, 0};
  rate = -1;
  EXPECT_EQ(ParseAC3Header(bsid17, rate, bitRate, channels), 0);
  EXPECT_EQ(rate, -1) << "nothing written for a refused header";
  // DTS, 48 kHz, rate index 15, arrangement 9 (3/2).
  const std::uint8_t dts[] = {0x7F, 0xFE, 0x80, 0x01, 0xFC, 0x7F, 0xFF, 0xF2, 0x75, 0xE0};
  EXPECT_EQ(ParseDTSHeader(dts, rate, bitRate, channels), 0x3FFF + 1);
  EXPECT_EQ(rate, 48000);
  EXPECT_EQ(bitRate, 754500);
  EXPECT_EQ(channels, 5);
}
