// The RealMedia parser on files built in memory: stream choice, the codec table, the index,
// RealVideo frame assembly and time repair, RealAudio superblocks, AAC units, damage and seeks.
#include <gtest/gtest.h>
#include "demux/common/FourCC.h"
#include "demux/rm/RealDemuxer.h"
#include "tests/support/RealBuilder.h"
#include "tests/support/DemuxerBytes.h"

namespace {

const QByteArray kAudioMime = "audio/x-pn-realaudio";
const QByteArray kVideoMime = "video/x-pn-realvideo";

TBytesDemuxer openReal(const QByteArray& bytes) { return OpenDemuxerBytes(bytes, OpenRealDemuxer); }

QByteArray bytesOf(int n, int base) {
  QByteArray b(n, '\0');
  for (int i = 0; i < n; ++i) b[i] = char(base + i);
  return b;
}

TRealFile videoFile(const char* fourcc = "RV40") {
  TRealFile f;
  f.streams.push_back({0, 100000, kVideoMime, RealVideoHeader(fourcc, 64, 48, 25, QByteArray(8, '\x01'))});
  return f;
}

TRealFile audioFile(const TRealAudioSpec& spec, std::uint32_t bitRate = 64000) {
  TRealFile f;
  f.streams.push_back({0, bitRate, kAudioMime, RealAudioHeader(spec)});
  return f;
}

std::uint32_t entryOffset(const QByteArray& frame, int i) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(frame.constData()) + 1 + 8 * i + 4;
  return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

TEST(RealHeader, CodecTableAndHeightRule) {
  struct TCase {
    const char* codec;
    const char* interleaver;
    std::uint32_t sub_packet_h;
    WORD tag, blockAlign;
  };
  // cook with genr takes the sub-packet size, with Int4 the coded frame size; 0x1234 means 30.
  struct TLayout {
    std::uint32_t w, c, s;
  };
  const std::pair<TCase, TLayout> cases[] = {{{"cook", "genr", 16, 0x2004, 64}, {384, 93, 64}},
                                              {{"cook", "Int4", 0x1234, 0x2004, 24}, {372, 24, 0}},
                                              {{"28_8", "Int4", 6, 0x2003, 93}, {372, 93, 0}},
                                              {{"dnet", "Int0", 1, 0x2000, 186}, {186, 0, 0}}};
  for (const auto& [c, l] : cases) {
    TRealAudioSpec s;
    s.codec = c.codec;
    s.interleaver = c.interleaver;
    s.sub_packet_h = c.sub_packet_h;
    s.frame_size = l.w;
    s.coded_frame_size = l.c;
    s.sub_packet_size = l.s;
    s.codec_data = QByteArray(5, '\x07');
    TRealFile f = audioFile(s);
    f.packets.push_back(RealPacket(0, 0, 2, QByteArray(16, '\0')));
    TBytesDemuxer d = openReal(f.Build());
    ASSERT_TRUE(d) << c.codec << " " << c.interleaver;
    const Tdemux_audio_header* sh = d->a_streams[0];
    ASSERT_TRUE(sh && sh->wf);
    EXPECT_EQ(sh->wf->wFormatTag, c.tag) << c.codec;
    EXPECT_EQ(sh->wf->nBlockAlign, c.blockAlign) << c.codec << " " << c.interleaver;
    EXPECT_EQ(sh->wf->nAvgBytesPerSec, 8000u);
    EXPECT_EQ(RealPriv(d.get())->sub_packet_h[0], c.sub_packet_h == 0x1234 ? 30 : std::int32_t(c.sub_packet_h));
    if (std::string(c.codec) == "cook") {
      EXPECT_EQ(sh->wf->cbSize, 5);
    }
    if (std::string(c.codec) == "dnet") {
      EXPECT_EQ(sh->codec_header_len, 4);
    }
  }
}

// An AAC stream gets its own configuration when the codec data starts with 2, else one made from
// the rate and channels.
TEST(RealHeader, AacConfiguration) {
  for (const QByteArray& data : {QByteArray("\x02\x12\x10", 3), QByteArray("\x01\x00\x00", 3)}) {
    TRealAudioSpec s;
    s.codec = "raac";
    s.interleaver = "Int0";
    s.frame_size = 100;
    s.codec_data = data;
    TRealFile f = audioFile(s);
    f.packets.push_back(RealPacket(0, 0, 2, QByteArray(16, '\0')));
    TBytesDemuxer d = openReal(f.Build());
    ASSERT_TRUE(d);
    const Tdemux_audio_header* sh = d->a_streams[0];
    EXPECT_EQ(sh->format, FourCCOf("MP4A"));
    ASSERT_EQ(sh->wf->cbSize, 2);
    const auto* asc = reinterpret_cast<const std::uint8_t*>(sh->wf) + sizeof(WAVEFORMATEX);
    // 44.1 kHz stereo: low complexity as the file says, else object type 1 as made.
    EXPECT_EQ(asc[0], data[0] == 2 ? 0x12 : 0x0A);
    EXPECT_EQ(asc[1], 0x10);
  }
}

// A superblock layout that would write outside its buffer, or blocks of no size, gives no stream.
TEST(RealHeader, BadSuperblockLayoutsAreRefused) {
  struct TCase {
    const char* interleaver;
    std::uint32_t h, w, c, s;
  };
  for (const TCase c : {TCase{"Int4", 6, 100, 40, 0}, TCase{"genr", 16, 100, 10, 30}, TCase{"genr", 16, 100, 10, 0},
                        TCase{"sipr", 0, 100, 10, 10}, TCase{"Int4", 6, 0, 0, 0}}) {
    TRealAudioSpec s;
    s.codec = "cook";
    s.interleaver = c.interleaver;
    s.sub_packet_h = c.h;
    s.frame_size = c.w;
    s.coded_frame_size = c.c;
    s.sub_packet_size = c.s;
    TRealFile f = audioFile(s);
    f.packets.push_back(RealPacket(0, 0, 2, QByteArray(600, '\0')));
    EXPECT_FALSE(openReal(f.Build())) << c.interleaver << " " << c.h << "x" << c.w;
  }
}

TEST(RealStreams, HigherRateWinsOnlyAfterALogicalDescription) {
  for (bool logical : {false, true}) {
    TRealAudioSpec s;
    s.codec = "dnet";
    s.interleaver = "Int0";
    s.frame_size = 100;
    TRealFile f;
    if (logical) f.streams.push_back({40, 0, "logical-audio/x-pn-multirate-realaudio", LogicalStreams({{1, 8}, {2, 8}})});
    f.streams.push_back({1, 32000, kAudioMime, RealAudioHeader(s)});
    f.streams.push_back({2, 64000, kAudioMime, RealAudioHeader(s)});
    f.packets.push_back(RealPacket(2, 0, 2, QByteArray(16, '\0')));
    TBytesDemuxer d = openReal(f.Build());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->audio->id, logical ? 2 : 1);
  }
}

TEST(RealIndex, ChainsSkipForeignStreamsAndDisbelieveCounts) {
  TRealFile f = videoFile("RV20");
  for (int i = 0; i < 6; ++i)
    f.packets.push_back(RealPacket(0, std::uint32_t(i * 40), i % 3 == 0 ? 2 : 0, VideoSubPacket(0x40, 0, 0, 0, 0, bytesOf(20, i))));
  f.indexes.push_back({40, {{0, 0}}});
  f.indexes.push_back({0, {{0, 0}, {120, 3}}});
  TBytesDemuxer d = openReal(f.Build());
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->seekable);
  const std::vector<Treal_index_entry>& table = (*RealPriv(d.get())->index)[0];
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1].timestamp, 120u);
  EXPECT_EQ(table[1].offset, std::int32_t(f.packetOffsets[3]));
  // A count the file cannot hold: the chunk is not read, and the packets are scanned instead
  // (the key packets at 0 and 120 ms, the scan finds them too).
  f.indexes = {{0, {{0, 0}}, 26214400}};
  d = openReal(f.Build());
  ASSERT_TRUE(d);
  EXPECT_EQ((*RealPriv(d.get())->index)[0].size(), 2u);
  // Without a length in PROP, the last key packet's second is the length.
  double length = -1;
  EXPECT_EQ(d->demux_control(d.get(), DemuxCtrlTimeLength, &length), 0);  // 120 ms: 0 s
}

TEST(RealVideo, FragmentsJoinBehindASegmentTable) {
  TRealFile f = videoFile();
  const QByteArray a = bytesOf(30, 1), b = bytesOf(20, 40), c = bytesOf(10, 80);
  f.packets.push_back(RealPacket(0, 0, 2, VideoSubPacket(0x00, 3, 60, 0, 7, a)));
  f.packets.push_back(RealPacket(0, 0, 0, VideoSubPacket(0x00, 3, 60, 30, 7, b)));
  f.packets.push_back(RealPacket(0, 0, 0, VideoSubPacket(0x80, 3, 60, 10, 7, c)));
  // A new sequence number while a frame is pending delivers it as it stands.
  f.packets.push_back(RealPacket(0, 40, 0, VideoSubPacket(0x00, 2, 50, 0, 8, a)));
  f.packets.push_back(RealPacket(0, 80, 0, VideoSubPacket(0x40, 0, 0, 0, 0, b)));
  TBytesDemuxer d = openReal(f.Build());
  ASSERT_TRUE(d);
  const std::vector<TDrainedPacket> v = DrainPackets(d->video);
  ASSERT_EQ(v.size(), 3u);
  const QByteArray& first = v[0].bytes;
  ASSERT_EQ(std::uint8_t(first[0]), 2);
  EXPECT_EQ(entryOffset(first, 0), 0u);
  EXPECT_EQ(entryOffset(first, 1), 30u);
  EXPECT_EQ(entryOffset(first, 2), 50u);
  // Room for 2 x 3 + 1 entries: the data follows the three used ones; filler after it.
  EXPECT_EQ(first.mid(1 + 3 * 8, 60), a + b + c);
  EXPECT_EQ(first.size(), 1 + 7 * 8 + 60);
  EXPECT_EQ(v[0].flags, 16);
  EXPECT_EQ(std::uint8_t(v[1].bytes[0]), 0);
  EXPECT_EQ(v[1].bytes.mid(1 + 8, 30), a);
  EXPECT_EQ(v[2].bytes.mid(1 + 8, 20), b);
}

// RealVideo 4 in decode order I P B B P: B frames keep their own times, each I or P frame gets
// the time of the I or P frame before it.
TEST(RealVideo, TimeRepairReordersReferenceFrames) {
  struct TFrame {
    int type;  // 0 I, 2 P, 3 B
    std::uint32_t packetMs, displayMs;
  };
  const TFrame frames[] = {{0, 0, 0}, {2, 40, 120}, {3, 80, 40}, {3, 120, 80}, {2, 160, 240}};
  std::int64_t base = 0;
  std::int32_t held = 500;  // the time held from before
  std::vector<double> got;
  for (const TFrame& f : frames) {
    const std::uint32_t x = std::uint32_t(f.type) << 29 | (f.displayMs & 0x1FFF) << 6;
    const std::uint8_t b[4] = {std::uint8_t(x >> 24), std::uint8_t(x >> 16), std::uint8_t(x >> 8), std::uint8_t(x)};
    got.push_back(real_fix_timestamp(b, 4, f.packetMs, FourCCOf("RV40"), base, held));
  }
  EXPECT_EQ(got, (std::vector<double>{0.5, 0.0, 0.04, 0.08, 0.12}));
  // Other codecs keep the packet's time.
  EXPECT_EQ(real_fix_timestamp(nullptr, 0, 1234, FourCCOf("RV20"), base, held), 1.234);
}

TEST(RealAudio, GenrSuperblockComesOutWhole) {
  TRealAudioSpec s;
  s.codec = "cook";
  s.interleaver = "genr";
  s.sub_packet_h = 16;
  s.frame_size = 64;
  s.sub_packet_size = 16;
  s.coded_frame_size = 64;
  TRealFile f = audioFile(s);
  for (int y = 0; y < 16; ++y) f.packets.push_back(RealPacket(0, std::uint32_t(y * 10), y == 0 ? 2 : 0, bytesOf(64, y * 4)));
  TBytesDemuxer d = openReal(f.Build());
  ASSERT_TRUE(d);
  const std::vector<TDrainedPacket> a = DrainPackets(d->audio);
  ASSERT_EQ(a.size(), 16u * 64 / 16);
  EXPECT_EQ(a[0].flags, 16);
  EXPECT_EQ(a[1].flags, 0);
  EXPECT_EQ(a[0].pos, f.packetOffsets[0]);
  // Sub-packet y's x-th piece of 16 bytes lands at 16 x (16 x + b(y)), b = y / 2, plus 8 for odd y.
  for (int y : {0, 1, 6, 15})
    for (int x : {0, 3}) {
      const int b = (y & 1 ? 8 : 0) + y / 2;
      const int block = (16 * x + b) * 16 / 16;
      EXPECT_EQ(a[std::size_t(block)].bytes, bytesOf(64, y * 4).mid(16 * x, 16)) << y << " " << x;
    }
  // The first block of each 64-byte row carries its sub-packet's time, the rest none.
  EXPECT_EQ(a[4].pts, 0.01);
  EXPECT_EQ(a[5].pts, RealNoTime);
}

TEST(RealAudio, AacUnitsAndByteSwappedAc3) {
  TRealAudioSpec s;
  s.codec = "raac";
  s.interleaver = "Int0";
  s.frame_size = 100;
  TRealFile f = audioFile(s);
  const QByteArray units = Be16(0x30) + Be16(3) + Be16(4) + Be16(5) + bytesOf(12, 0);
  f.packets.push_back(RealPacket(0, 100, 2, units));
  f.packets.push_back(RealPacket(0, 100, 0, units));
  TBytesDemuxer d = openReal(f.Build());
  ASSERT_TRUE(d);
  const std::vector<TDrainedPacket> a = DrainPackets(d->audio);
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0].bytes, bytesOf(3, 0));
  EXPECT_EQ(a[2].bytes, bytesOf(5, 7));
  EXPECT_EQ(a[0].pts, 0.1);
  for (std::size_t i = 1; i < a.size(); ++i) EXPECT_EQ(a[i].pts, 0) << i;

  s.codec = "dnet";
  f = audioFile(s);
  f.packets.push_back(RealPacket(0, 0, 2, QByteArray("\x01\x02\x03\x04\x05", 5)));
  d = openReal(f.Build());
  ASSERT_TRUE(d);
  const std::vector<TDrainedPacket> ac3 = DrainPackets(d->audio);
  ASSERT_EQ(ac3.size(), 1u);
  EXPECT_EQ(ac3[0].bytes, QByteArray("\x02\x01\x04\x03\x05", 5));
}

// A broken packet header: with an index, reading goes on at the next indexed picture; without
// one, the next header is found by scanning.
TEST(RealDamage, HeadersAreFoundAgain) {
  for (bool indexed : {true, false}) {
    TRealFile f = videoFile("RV20");
    for (int i = 0; i < 6; ++i) {
      if (i == 2) f.packets.push_back(Be16(0) + Be16(5) + QByteArray(20, '\x55'));
      f.packets.push_back(RealPacket(0, std::uint32_t(i * 40), i % 2 ? 0 : 2, VideoSubPacket(0x40, 0, 0, 0, 0, bytesOf(20, i))));
    }
    if (indexed) f.indexes.push_back({0, {{0, 0}, {40, 1}, {80, 3}, {120, 4}}});
    TBytesDemuxer d = openReal(f.Build());
    ASSERT_TRUE(d);
    std::vector<std::uint8_t> firsts;
    for (const TDrainedPacket& p : DrainPackets(d->video)) firsts.push_back(std::uint8_t(p.bytes[9]));
    // Indexed, the reading goes on at the first indexed packet past the damage, never back to
    // one already read.
    EXPECT_EQ(firsts, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5}));
  }
}

TEST(RealSeek, BeforeTheFirstEntryAndNegativeTimes) {
  TRealFile f = videoFile("RV20");
  for (int i = 0; i < 6; ++i)
    f.packets.push_back(RealPacket(0, std::uint32_t(100 + i * 40), i % 2 == 0 ? 2 : 0, VideoSubPacket(0x40, 0, 0, 0, 0, bytesOf(20, i))));
  TBytesDemuxer d = openReal(f.Build());
  ASSERT_TRUE(d);
  for (double t : {0.05, -3.0, 0.19}) {
    FreeStreamPackets(d->video);
    EXPECT_EQ(d->demux_seek(d.get(), SeekAbsolute, 1, t), -1.0);
    const std::vector<TDrainedPacket> v = DrainPackets(d->video, 1);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].pos, f.packetOffsets[t > 0.1 ? 2 : 0]) << t;
  }
}

// A multirate file keeps each stream's packets in a DATA chunk of its own: reading alternates
// between them by index time, and each chunk's end ends only its stream.
TEST(RealStreams, MultirateChunksAreReadInTimeOrder) {
  TRealAudioSpec s;
  s.codec = "dnet";
  s.interleaver = "Int0";
  s.frame_size = 100;
  TRealFile f;
  f.streams.push_back({40, 0, "logical-audio/x-pn-multirate-realaudio", LogicalStreams({{0, 0}, {1, 0}})});
  f.streams.push_back({0, 100000, kVideoMime, RealVideoHeader("RV20", 64, 48, 25, QByteArray(8, '\x01'))});
  f.streams.push_back({1, 64000, kAudioMime, RealAudioHeader(s)});
  for (int i = 0; i < 5; ++i) {
    f.packets.push_back(RealPacket(0, std::uint32_t(i * 100), 2, VideoSubPacket(0x40, 0, 0, 0, 0, bytesOf(20, i))));
    f.chunkOf.push_back(0);
  }
  for (int i = 0; i < 8; ++i) {
    f.packets.push_back(RealPacket(1, std::uint32_t(i * 60 + 10), 2, bytesOf(10, i)));
    f.chunkOf.push_back(1);
  }
  f.Build();
  f.streams[0].typeSpecific = LogicalStreams({{0, f.dataOffsets[0]}, {1, f.dataOffsets[1]}});
  TBytesDemuxer d = openReal(f.Build());
  ASSERT_TRUE(d);
  EXPECT_EQ(RealPriv(d.get())->multirate, 1);
  ASSERT_EQ(d->video->id, 0);
  ASSERT_EQ(d->audio->id, 1);
  // Which stream each read served, and at what time.
  std::vector<std::pair<char, std::uint32_t>> order;
  for (int guard = 0; guard < 100 && real_demux_fill_buffer(d.get(), nullptr); ++guard) {
    for (Tdemux_stream* ds : {d->video, d->audio})
      while (ds->first) {
        Tdemux_packet* p = ds->first;
        ds->first = p->next;
        if (!ds->first) ds->last = nullptr;
        --ds->packs;
        order.push_back({ds == d->video ? 'v' : 'a', std::uint32_t(p->pts * 1000 + 0.5)});
        FreeDemuxPacket(p);
      }
  }
  // Video at 0, 100 ... 400 ms, sound at 10, 70 ... 430 ms: each read goes to the stream whose
  // next index entry comes first; the sound chunk's end ends only the sound.
  const std::vector<std::pair<char, std::uint32_t>> want = {
      {'v', 0},   {'v', 100}, {'v', 200}, {'a', 10},  {'a', 70},  {'a', 130}, {'v', 300},
      {'a', 190}, {'a', 250}, {'v', 400}, {'a', 310}, {'a', 370}, {'a', 430}};
  EXPECT_EQ(order, want);
  // A seek back starts both streams' alternation again.
  FreeStreamPackets(d->video);
  FreeStreamPackets(d->audio);
  d->video->eof = d->audio->eof = 0;
  d->demux_seek(d.get(), SeekAbsolute, 1, 0.15);
  EXPECT_EQ(RealPriv(d.get())->video_cursor, 1);
  EXPECT_EQ(RealPriv(d.get())->audio_cursor, 2);
  std::size_t more = 0;
  for (int guard = 0; guard < 100 && real_demux_fill_buffer(d.get(), nullptr); ++guard) more = std::size_t(d->video->packs + d->audio->packs);
  EXPECT_GE(more, 8u);
}
