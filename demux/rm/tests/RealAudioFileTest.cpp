// Plain RealAudio files built in memory: the header versions, the codec table's exceptions,
// Int4 superblocks and packet times from the byte rate.
#include <gtest/gtest.h>
#include "demux/common/FourCC.h"
#include "demux/rm/RealAudioDemuxer.h"
#include "tests/support/RealBuilder.h"
#include "tests/support/DemuxerBytes.h"

namespace {
TBytesDemuxer openRa(const QByteArray& bytes) { return OpenDemuxerBytes(bytes, OpenRealAudioDemuxer); }

QByteArray counting(int n) {
  QByteArray b(n, '\0');
  for (int i = 0; i < n; ++i) b[i] = char(i);
  return b;
}
}  // namespace

TEST(RealAudioFile, Version3IsFourteenFourBlocks) {
  TRealAudioSpec s;
  s.version = 3;
  const QByteArray head = RealAudioHeader(s, false);
  TBytesDemuxer d = openRa(head + counting(100));
  ASSERT_TRUE(d);
  const Tdemux_audio_header* sh = d->a_streams[0];
  EXPECT_EQ(sh->format, FourCCOf("14_4"));
  EXPECT_EQ(sh->wf->wFormatTag, 0x2002);
  EXPECT_EQ(sh->wf->nSamplesPerSec, 8000u);
  EXPECT_EQ(sh->wf->nChannels, 1);
  EXPECT_EQ(sh->wf->nBlockAlign, 20);
  // The decoder gets the file's first 100 bytes behind the format.
  ASSERT_EQ(sh->wf->cbSize, 100);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sh->wf) + sizeof(WAVEFORMATEX), 100), (head + counting(100)).left(100));
  const std::vector<TDrainedPacket> a = DrainPackets(d->audio);
  ASSERT_EQ(a.size(), 5u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].bytes, counting(100).mid(qsizetype(i) * 20, 20));
    EXPECT_DOUBLE_EQ(a[i].pts, 0.02 * double(i));  // 1000 bytes a second
  }
  double length = -1;
  EXPECT_EQ(d->demux_control(d.get(), DemuxCtrlTimeLength, &length), 0);
  EXPECT_FALSE(d->seekable);
}

TEST(RealAudioFile, SiprRatesAndInt4Superblocks) {
  TRealAudioSpec s;
  s.codec = "sipr";
  s.interleaver = "sipr";
  s.flavor = 1;
  s.sub_packet_h = 2;
  s.frame_size = 40;
  s.coded_frame_size = 20;
  s.rate = 8000;
  s.channels = 1;
  TBytesDemuxer d = openRa(RealAudioHeader(s, false) + counting(80));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->a_streams[0]->wf->nAvgBytesPerSec, 1062u);
  EXPECT_EQ(d->a_streams[0]->wf->nBlockAlign, 20);

  // 28.8 with Int4: one superblock (12 x 228 bytes) per read, cut into 38-byte blocks, the first a key.
  s.codec = "28_8";
  s.interleaver = "Int4";
  s.sub_packet_h = 12;
  s.frame_size = 228;
  s.coded_frame_size = 38;
  s.bytes_per_minute = 60 * 3600;
  d = openRa(RealAudioHeader(s, false) + counting(12 * 228));
  ASSERT_TRUE(d);
  const std::vector<TDrainedPacket> a = DrainPackets(d->audio);
  ASSERT_EQ(a.size(), 72u);
  EXPECT_EQ(a[0].flags, 16);
  EXPECT_EQ(a[1].flags, 0);
  // Sub-packet i's row f lies at f x 456 + i x 38: the 38 bytes read third (i 0, f 2) start block 24.
  EXPECT_EQ(a[24].bytes, counting(12 * 228).mid(2 * 38, 38));
  EXPECT_DOUBLE_EQ(a[1].pts, 38 / 3600.0);
}

TEST(RealAudioFile, AacConfigurationInTheSecondFormat) {
  TRealAudioSpec s;
  s.codec = "raac";
  s.interleaver = "Int0";
  s.frame_size = 256;
  s.codec_data = QByteArray("\x02\x12\x10", 3);
  TBytesDemuxer d = openRa(RealAudioHeader(s, false) + counting(200));
  ASSERT_TRUE(d);
  const Tdemux_audio_header* sh = d->a_streams[0];
  EXPECT_EQ(sh->format, FourCCOf("MP4A"));
  EXPECT_EQ(sh->wf->wFormatTag, 0x2006);
  ASSERT_TRUE(sh->extra_format);
  const auto* wf2 = reinterpret_cast<const WAVEFORMATEX*>(sh->extra_format);
  EXPECT_EQ(wf2->wFormatTag, 0x00FF);
  ASSERT_EQ(wf2->cbSize, 2);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(wf2) + sizeof(WAVEFORMATEX), 2), QByteArray("\x12\x10", 2));
}

// Fields that would write outside the superblock or cut blocks of no size: refused.
TEST(RealAudioFile, BadLayoutsAreRefused) {
  TRealAudioSpec s;
  s.codec = "28_8";
  s.interleaver = "Int4";
  s.sub_packet_h = 6;
  s.frame_size = 100;
  s.coded_frame_size = 38;  // 6 x 38 > 2 x 100
  EXPECT_FALSE(openRa(RealAudioHeader(s, false) + counting(600)));
  s.coded_frame_size = 0;  // blocks of no size
  EXPECT_FALSE(openRa(RealAudioHeader(s, false) + counting(600)));
  s.codec = "cook";
  s.interleaver = "Int4";
  s.frame_size = 0;
  EXPECT_FALSE(openRa(RealAudioHeader(s, false) + counting(600)));
  EXPECT_FALSE(openRa(QByteArray(".ra\xFD\x00\x09", 6) + counting(60)));
}
