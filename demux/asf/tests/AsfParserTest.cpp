// The ASF parser on files built in memory: payload joining, grouped payloads, the audio spread,
// time rebasing, markers, seekability, the simple index, refusals and damage.
#include <gtest/gtest.h>
#include "demux/asf/AsfDemuxer.h"
#include "demux/asf/AsfGuids.h"
#include "tests/support/AsfBuilder.h"
#include "foundation/streams/Int64List.h"
#include "tests/support/DemuxerBytes.h"
#include <random>

namespace {

TBytesDemuxer openAsf(const QByteArray& bytes) { return OpenDemuxerBytes(bytes, OpenAsfDemuxer); }

QByteArray bytesOf(int n, int base) {
  QByteArray b(n, '\0');
  for (int i = 0; i < n; ++i) b[i] = char(base + i);
  return b;
}

// Times from 1000 ms on, the preroll: the packets' times start at 0.
TAsfFile audioVideoFile() {
  TAsfFile f;
  f.preroll = 1000;
  f.headerObjects = {AsfVideoStream(1, "WMV2", 64, 48), AsfAudioStream(2, 0x161, 2, 44100)};
  return f;
}

}  // namespace

// Payloads of one media object are joined across packets; a continuation whose start was lost
// is dropped; the last object of the file is delivered at the end.
TEST(AsfPackets, MediaObjectsAreJoinedAcrossPackets) {
  TAsfFile f = audioVideoFile();
  const QByteArray frame = bytesOf(700, 1);
  f.packets = {{{1, true, 0, 0, 1100, 700, frame.left(400)}},
               {{1, true, 0, 400, 1100, 700, frame.mid(400)}, {2, true, 0, 0, 1100, 0, bytesOf(50, 9)}},
               {{1, false, 5, 200, 1300, 900, bytesOf(100, 3)}},  // no start: dropped
               {{1, false, 6, 0, 1400, 0, bytesOf(30, 4)}}};
  TBytesDemuxer d = openAsf(AsfBuild(f));
  ASSERT_TRUE(d);
  const std::vector<TDrainedPacket> v = DrainPackets(d->video);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].bytes, frame);
  EXPECT_EQ(v[0].flags, 1);
  EXPECT_DOUBLE_EQ(v[0].pts, 0.1);
  EXPECT_EQ(v[1].bytes, bytesOf(30, 4));
  EXPECT_EQ(v[1].flags, 0);
  EXPECT_DOUBLE_EQ(v[1].pts, 0.4);
  const std::vector<TDrainedPacket> a = DrainPackets(d->audio);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].bytes, bytesOf(50, 9));
}

// Each sub-payload of a grouped payload is a packet of its own, at the group's time.
TEST(AsfPackets, GroupedPayloadsGiveOnePacketEach) {
  TAsfFile f = audioVideoFile();
  const QByteArray subs = Text8(bytesOf(10, 1)) + Text8(bytesOf(20, 2)) + Text8(bytesOf(5, 3));
  TAsfPayload grouped{2, true, 7, 0, 1250, 0, subs, true};
  f.packets = {{grouped, TAsfPayload{1, true, 0, 0, 1250, 0, bytesOf(8, 0)}}};
  TBytesDemuxer d = openAsf(AsfBuild(f));
  ASSERT_TRUE(d);
  const std::vector<TDrainedPacket> a = DrainPackets(d->audio);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].bytes, bytesOf(10, 1));
  EXPECT_EQ(a[1].bytes, bytesOf(20, 2));
  EXPECT_EQ(a[2].bytes, bytesOf(5, 3));
  for (const TDrainedPacket& p : a) EXPECT_DOUBLE_EQ(p.pts, 0.25);
}

// Span 3, width 2, block 4: each group of 24 bytes is read column by column; the bytes of a last
// incomplete group are zero.
TEST(AsfPackets, AudioSpreadIsUndone) {
  TAsfFile f;
  f.headerObjects = {AsfAudioStream(1, 0x161, 2, 44100, {}, 3, 8, 4)};
  const QByteArray object = bytesOf(52, 0);
  f.packets = {{{1, true, 0, 0, 0, 0, object}}, {{1, true, 1, 0, 10, 0, bytesOf(4, 0)}}};
  TBytesDemuxer d = openAsf(AsfBuild(f));
  ASSERT_TRUE(d);
  const std::vector<TDrainedPacket> a = DrainPackets(d->audio);
  ASSERT_EQ(a.size(), 2u);
  QByteArray want;
  for (int group = 0; group < 2; ++group)
    for (int block : {0, 2, 4, 1, 3, 5}) want += object.mid(group * 24 + block * 4, 4);
  want += QByteArray(4, '\0');
  EXPECT_EQ(a[0].bytes, want);
  std::vector<std::uint8_t> small{1, 2, 3};
  AsfDescramble(small.data(), 3, 3, 2, 4);
  EXPECT_EQ(small, (std::vector<std::uint8_t>{0, 0, 0}));
}

// A late first payload (above twice the preroll) starts the time line at 0; an early one is
// only less the preroll.
TEST(AsfPackets, TimesAreRebased) {
  struct TCase {
    std::uint32_t first, second;
    double firstPts, secondPts;
  } cases[] = {{5000, 6000, 0.0, 1.0}, {3000, 4000, 1.0, 2.0}};
  for (const TCase& c : cases) {
    TAsfFile f = audioVideoFile();
    f.preroll = 2000;
    f.packets = {{{1, true, 0, 0, c.first, 0, bytesOf(10, 0)}}, {{1, true, 1, 0, c.second, 0, bytesOf(10, 0)}}};
    TBytesDemuxer d = openAsf(AsfBuild(f));
    ASSERT_TRUE(d);
    const std::vector<TDrainedPacket> v = DrainPackets(d->video);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_DOUBLE_EQ(v[0].pts, c.firstPts) << c.first;
    EXPECT_DOUBLE_EQ(v[1].pts, c.secondPts) << c.first;
  }
}

// Chapters come from the markers on the packets' time line; a description of more than 499
// bytes leaves the title empty.
TEST(AsfHeader, MarkersBecomeChapters) {
  TAsfFile f = audioVideoFile();
  f.headerObjects.push_back(AsfMarkers({{10000000, QStringLiteral("One")}, {35000000, QString(300, QLatin1Char('x'))}}));
  f.packets = {{{1, true, 0, 0, 1000, 0, bytesOf(10, 0)}}};
  TBytesDemuxer d = openAsf(AsfBuild(f));
  ASSERT_TRUE(d);
  ASSERT_EQ(d->num_chapters, 2);
  EXPECT_EQ(d->chapters[0].start, 0);
  EXPECT_EQ(QString::fromUtf16(d->chapters[0].title), QStringLiteral("One"));
  EXPECT_EQ(d->chapters[1].start, 25000000);
  EXPECT_EQ(d->chapters[1].title[0], 0);
}

// Header refusals: encryption, no packet size, no audio or video stream, a damaged content
// description, a missing data object.
TEST(AsfHeader, RefusesWhatItCannotRead) {
  TAsfFile good = audioVideoFile();
  good.packets = {{{1, true, 0, 0, 0, 0, bytesOf(10, 0)}}};
  ASSERT_TRUE(openAsf(AsfBuild(good)));
  TAsfFile encrypted = good;
  encrypted.headerObjects.push_back(AsfObject("{2211B3FB-BD23-11D2-B4B7-00A0C955FC6E}", QByteArray(8, '\0')));
  EXPECT_FALSE(openAsf(AsfBuild(encrypted)));
  TAsfFile noSize = good;
  noSize.packetSize = 0;
  noSize.packets.clear();
  EXPECT_FALSE(openAsf(AsfBuild(noSize)));
  TAsfFile noStreams = good;
  noStreams.headerObjects.clear();
  EXPECT_FALSE(openAsf(AsfBuild(noStreams)));
  TAsfFile badDescription = good;
  badDescription.headerObjects.push_back(AsfObject("{75B22633-668E-11CF-A6D9-00AA0062CE6C}", Le16(60000) + QByteArray(8, '\0')));
  EXPECT_FALSE(openAsf(AsfBuild(badDescription)));
  QByteArray noData = AsfBuild(good);
  noData[int(noData.indexOf(AsfGuidBytes("{75B22636-668E-11CF-A6D9-00AA0062CE6C}")))] = 'X';
  EXPECT_FALSE(openAsf(noData));
  QByteArray tooManyObjects = AsfBuild(good);
  tooManyObjects[24] = char(1);
  tooManyObjects[25] = char(1);  // 257 header objects
  EXPECT_FALSE(openAsf(tooManyObjects));
}

// Only the first MiB of a large header is parsed; the rest is passed over and the packets read.
TEST(AsfHeader, LargeHeaderIsSkippedPastItsFirstMiB) {
  TAsfFile f = audioVideoFile();
  f.headerObjects.push_back(AsfObject("{00000000-0000-0000-0000-000000000001}", QByteArray(3000000, '\0')));
  f.packets = {{{1, true, 0, 0, 0, 0, bytesOf(10, 7)}}};
  TBytesDemuxer d = openAsf(AsfBuild(f));
  ASSERT_TRUE(d);
  const std::vector<TDrainedPacket> v = DrainPackets(d->video);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].bytes, bytesOf(10, 7));
}

// A movie under a second is not seekable; a seek to 0 on an indexed file lands on the first
// packet; the key-frame list comes from the index less the preroll.
TEST(AsfSeekTest, SeekabilityIndexAndKeyFrames) {
  TAsfFile shortFile = audioVideoFile();
  shortFile.sendDuration = 9000000;
  shortFile.packets = {{{1, true, 0, 0, 0, 0, bytesOf(10, 0)}}};
  TBytesDemuxer s = openAsf(AsfBuild(shortFile));
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->seekable);
  EXPECT_EQ(AsfSeek(s.get(), SeekAbsolute, 0, 0.0), -1.0);

  TAsfFile f = audioVideoFile();
  f.sendDuration = 40000000;
  for (std::uint32_t i = 0; i < 8; ++i)
    f.packets.push_back({{1, i % 2 == 0, i, 0, 1000 + 500 * i, 0, bytesOf(20, int(i))}});
  f.simpleIndex = true;
  f.indexPackets = {0, 0, 2, 4, 6};
  TBytesDemuxer d = openAsf(AsfBuild(f));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->seekable);
  EXPECT_EQ(SeekDemuxer(d.get(), SeekAbsolute, 0, 0.0), 0.0);
  EXPECT_EQ(d->video->pos, d->movi_start);
  // 2.2 s: index entry 3 (3.2 s with the preroll) names packet 4, the key frame at 2.0 s.
  EXPECT_DOUBLE_EQ(SeekDemuxer(d.get(), SeekAbsolute, 0, 2.2), 2.0);
  EXPECT_EQ(d->video->pos, d->movi_start + 4 * 512);
  TInt64List list;
  AsfKeyFrames(d.get(), &list, 5);
  std::vector<std::int64_t> got;
  for (int i = 0; i < list.Count(); ++i) got.push_back(list[i]);
  EXPECT_EQ(got, (std::vector<std::int64_t>{5, 10000005, 20000005, 30000005}));
  double length = 0;
  EXPECT_EQ(AsfControl(d.get(), DemuxCtrlTimeLength, &length), DemuxCtrlExact);
  EXPECT_EQ(length, 4.0);
}

// The header searches: past the object header, not within the last 19 bytes; backwards from 16
// bytes before the offset.
TEST(AsfGuidSearch, FindsObjectsByGuid) {
  const QByteArray g = AsfGuidBytes("{75B22630-668E-11CF-A6D9-00AA0062CE6C}");
  const QByteArray b = QByteArray(5, 'x') + g + QByteArray(8, '\0') + QByteArray(3, 'y');
  const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData());
  EXPECT_EQ(AsfFindGuid(p, asf::Header, 0, b.size()), 29);
  EXPECT_EQ(AsfFindGuid(p, asf::Header, 6, b.size()), -1);
  EXPECT_EQ(AsfFindGuid(p, asf::Header, 0, 5 + 19), -1);
  EXPECT_EQ(AsfFindGuidBackwards(p, asf::Header, 21), 29);
  EXPECT_EQ(AsfFindGuidBackwards(p, asf::Header, 20), -1);
}

// Damage: cut anywhere and bit-flipped copies end every stream without a fault.
TEST(AsfDamage, CutAndFlippedFilesEndCleanly) {
  TAsfFile f = audioVideoFile();
  f.headerObjects.push_back(AsfMarkers({{0, QStringLiteral("A")}}));
  for (std::uint32_t i = 0; i < 12; ++i)
    f.packets.push_back({{1, i % 3 == 0, i / 2, (i % 2) * 200, 1000 + 100 * i, 400, bytesOf(200, int(i))},
                         {2, true, i, 0, 1000 + 100 * i, 0, Text8(bytesOf(30, 1)) + Text8(bytesOf(40, 2)), i % 4 == 1}});
  f.simpleIndex = true;
  f.indexPackets = {0, 3, 6, 9};
  const QByteArray good = AsfBuild(f);
  std::mt19937 rng(13);
  for (int run = 0; run < 300; ++run) {
    QByteArray b = good;
    if (run % 3 == 0) b.truncate(qsizetype(rng() % std::uint32_t(b.size())));
    for (int k = 0; k < 1 + run % 7; ++k) b[qsizetype(rng() % std::uint32_t(b.size()))] ^= char(1 << (rng() % 8));
    TBytesDemuxer d = openAsf(b);
    if (!d) continue;
    DrainPackets(d->video, 1000);
    DrainPackets(d->audio, 1000);
    SeekDemuxer(d.get(), SeekAbsolute, run % 2, 0.7);
    DrainPackets(d->video, 1000);
  }
}

// DVR-MS pictures are cut at the first start code after a slice, also when the code is split
// between payloads; a frame without the key flag carries no time.
TEST(AsfDvrMs, FramesAreCutAtStartCodes) {
  TAsfFile f;
  f.preroll = 1000;
  f.headerObjects = {AsfVideoStream(1, "DVR ", 720, 576)};
  const QByteArray a = QByteArray::fromHex("000001B312345678" "00000100AA" "00000101BBBB");
  const QByteArray b = QByteArray::fromHex("BB00000100CC00000101DD");
  const QByteArray c = QByteArray::fromHex("DD0000");
  const QByteArray e = QByteArray::fromHex("0100EE00000101FF");
  f.packets = {{{1, true, 0, 0, 1000, 0, a}}, {{1, false, 1, 0, 1040, 0, b}}, {{1, false, 2, 0, 1080, 0, c}},
               {{1, true, 3, 0, 1120, 0, e}}};
  TBytesDemuxer d = openAsf(AsfBuild(f));
  ASSERT_TRUE(d);
  const std::vector<TDrainedPacket> v = DrainPackets(d->video);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].bytes, a + QByteArray::fromHex("BB"));
  EXPECT_EQ(v[1].bytes, QByteArray::fromHex("00000100CC00000101DDDD"));
  EXPECT_EQ(v[2].bytes, QByteArray::fromHex("00000100EE00000101FF"));
  EXPECT_DOUBLE_EQ(v[0].pts, 0.0);
  EXPECT_DOUBLE_EQ(v[1].pts, -100000.0);
  EXPECT_DOUBLE_EQ(v[2].pts, 0.12);
}
