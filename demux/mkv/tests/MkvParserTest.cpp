// The Matroska parser on files built in memory: the header's checks, track headers, lacing,
// block groups, content encodings, chapters, damage between clusters and the seek rules.
#include "MkvBuilder.h"
#include "demux/mkv/MkvEbml.h"
#include "demux/mkv/MkvInternal.h"
#include "platform/vcl/MemoryStream.h"
#include <gtest/gtest.h>
#include <zlib.h>

namespace {
// Assembles small Matroska files as byte arrays, opens them with OpenMkvBytes and compares the
// headers, packets, chapters and indexes that come out with values worked out by hand. Most tests
// go through file(), so that a test lists just the elements it is about, and then read a stream to
// its end with Drain. Every test builds its own bytes and demuxer; what they share is the two
// constants here and the helpers. This one sets 1000000 ns per timecode unit, which makes
// timecodes milliseconds, and a duration of 10000 units, 10 s.
const QByteArray kInfo = El(0x1549A966, {Uint(0x2AD7B1, 1000000), Float(0x4489, 10000.0)});
// The picture track of most files: number 1, type 1 (video), 64 by 48 pixels, with eight bytes of
// codec private data.
const QByteArray kVideo = Track(1, 1, "V_MPEG4/ISO/AVC", {El(0xE0, {Uint(0xB0, 64), Uint(0xBA, 48)}), El(0x63A2, QByteArray(8, 1))});

// Joins the elements at run time behind a Segment head of 12 bytes: four of id and eight of size,
// all size bits set, which means unknown. Positions in Cues and SeekHeads count from the byte
// after that head, so info stands at position 0 and the tracks at info.size().
QByteArray file(std::initializer_list<QByteArray> tracks, std::initializer_list<QByteArray> rest, const QByteArray& info = kInfo) {
  QByteArray t;
  for (const QByteArray& x : tracks) t += x;
  QByteArray body = info + El(0x1654AE6B, t);
  for (const QByteArray& x : rest) body += x;
  return EbmlHeader() + QByteArray("\x18\x53\x80\x67\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12) + body;
}

QByteArray zlibbed(const QByteArray& data) {
  // compressBound gives the worst-case size; compress then stores the real length in len. Without
  // the cut to that length the frame would carry zero bytes after the end of the zlib stream.
  uLongf len = compressBound(uLong(data.size()));
  QByteArray out(qsizetype(len), 0);
  compress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()));
  out.resize(qsizetype(len));
  return out;
}

TEST(MkvEbml, PrimitivesReadTheirForms) {
  struct Case {
    QByteArray bytes;
    std::int64_t size;
    bool unknown;
  };
  // The first set bit of the first byte tells the length. 0x81 is one byte with value 1, 0x40 0x02
  // two bytes with value 2. All value bits set means unknown, in any length, and comes back as
  // EbmlInvalid with the flag raised. A first byte of zero has no length bit, and a lone 0x40
  // promises a second byte that is not there; both are invalid without the flag.
  const Case cases[] = {{QByteArray("\x81", 1), 1, false},
                        {QByteArray("\x40\x02", 2), 2, false},
                        {QByteArray("\xFF", 1), EbmlInvalid, true},
                        {QByteArray("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), EbmlInvalid, true},
                        {QByteArray("\x00\x81", 2), EbmlInvalid, false},
                        {QByteArray("\x40", 1), EbmlInvalid, false}};
  for (const Case& c : cases) {
    TMemoryStream s;
    s.Write(c.bytes.constData(), std::int32_t(c.bytes.size()));
    // Writing leaves the position behind the bytes, so the stream goes back to its start before
    // anything is read.
    s.Seek(0, soBeginning);
    bool unknown = false;
    std::int32_t len = 0;
    EXPECT_EQ(read_ebml_size(&s, &len, &unknown), c.size) << c.bytes.toHex().toStdString();
    EXPECT_EQ(unknown, c.unknown);
  }
  const std::uint8_t signedLace[] = {0x5F, 0xFD};  // two bytes: 0x1FFD - (2^13 - 1) = -2
  EXPECT_EQ(parse_signed_vint(signedLace, 2, nullptr), -2);
  TMemoryStream s;
  // The size byte 0x85 announces five bytes and all five are there, but a float with content is
  // four or eight bytes long, so the error value has to come back.
  const QByteArray odd("\x85\x01\x02\x03\x04\x05", 6);
  s.Write(odd.constData(), 6);
  s.Seek(0, soBeginning);
  EXPECT_EQ(read_ebml_float(&s, nullptr), EbmlFloatError);
  s.Seek(0, soBeginning);
  // In 0x0F the first set bit is the fifth, which would make a five-byte id; Matroska ids have at
  // most four bytes.
  const QByteArray low("\x0F", 1);
  TMemoryStream t;
  t.Write(low.constData(), 1);
  t.Seek(0, soBeginning);
  EXPECT_EQ(read_ebml_id(&t, nullptr), -1);
}

TEST(MkvHeader, DocumentTypesAndVersions) {
  const QByteArray rest = Segment({kInfo, El(0x1654AE6B, {kVideo}), Cluster(0, {})});
  EXPECT_TRUE(OpenMkvBytes(EbmlHeader("webm", 2) + rest));
  EXPECT_TRUE(OpenMkvBytes(EbmlHeader("matroska", 1) + rest));
  // The limit on the read version is tested with webm at 3, the limit on the type with a name that
  // is neither matroska nor webm. The last case has a good header followed by Info with no Segment
  // around it.
  EXPECT_FALSE(OpenMkvBytes(EbmlHeader("webm", 3) + rest));
  EXPECT_FALSE(OpenMkvBytes(EbmlHeader("mkv", 2) + rest));
  EXPECT_FALSE(OpenMkvBytes(EbmlHeader() + kInfo));
}

TEST(MkvHeader, TrackHeadersFollowTheCodecIds) {
  // The stated rate is the 24000 Hz core rate; the SBR codec id makes the parser report the
  // doubled rate, 48000.
  const QByteArray sbr = Track(2, 2, "A_AAC/MPEG4/LC/SBR", {El(0xE1, {Uint(0x9F, 2), Float(0xB5, 24000.0)})});
  const QByteArray pcm = Track(3, 2, "A_PCM/INT/BIG", {El(0xE1, {Uint(0x9F, 2), Float(0xB5, 44100.0), Uint(0x6264, 16)}),
                                                       Str(0x22B59C, "ger"), Str(0x536E, "Director")});
  const QByteArray noRate = Track(4, 1, "V_VP9", {El(0xE0, {Uint(0xB0, 32), Uint(0xBA, 16)})});
  const QByteArray unknown = Track(5, 2, "A_SOMETHING", {});
  TTestDemuxer d = OpenMkvBytes(file({kVideo, sbr, pcm, noRate, unknown}, {Cluster(0, {})}));
  ASSERT_TRUE(d);
  // The stream arrays are indexed by the track number in the file, not by the order among the
  // sound tracks.
  const Tdemux_audio_header* a = d->a_streams[2];
  ASSERT_TRUE(a);
  EXPECT_EQ(a->samplerate, 48000);
  ASSERT_EQ(a->wf->cbSize, 5);
  const auto* config = reinterpret_cast<const std::uint8_t*>(a->wf) + sizeof(WAVEFORMATEX);
  // 13 10 is object type 2, rate index 6 (24000) and 2 channels: (2 << 3) | (6 >> 1) = 0x13 and 2
  // << 3 = 0x10. The three bytes after it announce SBR with rate index 3, 48000.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(config), 5).toHex(), QByteArray("1310" "56e598"));
  const Tdemux_audio_header* p = d->a_streams[3];
  ASSERT_TRUE(p);
  EXPECT_EQ(p->format, FourCCOf("twos"));
  EXPECT_EQ(p->wf->wFormatTag, 1);
  // The track name is added in brackets to the language. A track without a language element, like
  // the SBR one, counts as eng.
  EXPECT_EQ(QString::fromUtf16(p->lang), QStringLiteral("ger[Director]"));
  EXPECT_EQ(QString::fromUtf16(a->lang), QStringLiteral("eng"));
  // With no default duration in the track the frame rate falls back to 25. A codec id the parser
  // does not know leaves its slot null instead of failing the open.
  EXPECT_EQ(d->v_streams[4]->fps, 25.0);
  EXPECT_EQ(d->a_streams[5], nullptr);
  EXPECT_EQ(d->video->id, 1);
  EXPECT_EQ(d->audio->id, 2);
  // A caller's index picks among the sound tracks in file order.
  TTestDemuxer second = OpenMkvBytes(file({kVideo, sbr, pcm}, {Cluster(0, {})}), 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->audio->id, 3);
}

TEST(MkvBlocks, LacedFramesFollowAtTheDefaultDuration) {
  const QByteArray audio = Track(2, 2, "A_MPEG/L3", {Uint(0x23E383, 24000000)});
  QByteArray frames[3] = {QByteArray(100, 'a'), QByteArray(102, 'b'), QByteArray(98, 'c')};
  // EBML lacing: count - 1, the first size, then signed differences (+2 as 0xBF + 2).
  QByteArray laced = QByteArray(1, 2) + QByteArray("\x40\x64", 2) + QByteArray(1, char(0xBF + 2)) + frames[0] + frames[1] + frames[2];
  // Xiph lacing of the same frames.
  QByteArray xiph = QByteArray(1, 2) + QByteArray(1, 100) + QByteArray(1, 102) + frames[0] + frames[1] + frames[2];
  // Flags 0x86 select EBML lacing and 0x82 Xiph lacing. The stored sizes are 100 and 102; the
  // last, 98, is what remains of the block. In the EBML form 0xBF stands for a difference of zero,
  // so 0xC1 gives 100 + 2.
  TTestDemuxer d = OpenMkvBytes(file({kVideo, audio}, {Cluster(1000, {Block(2, 0, 0x86, laced), Block(2, 500, 0x82, xiph)})}));
  ASSERT_TRUE(d);
  const std::vector<TPacketSeen> got = Drain(d->audio);
  ASSERT_EQ(got.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(got[std::size_t(i)].bytes, frames[i % 3]);
    // The cluster stands at 1000 ms but its first frame is expected at 0, so times count from the
    // start of the file's first cluster. Frames in a lace are 24 ms apart, the default duration:
    // the last one comes at 0.5 + 2 * 0.024 = 0.548.
    EXPECT_NEAR(got[std::size_t(i)].pts, (i < 3 ? 0.0 : 0.5) + (i % 3) * 0.024, 1e-9);
  }
}

TEST(MkvBlocks, BlockGroupsCarryTheirReferenceWhereverItStands) {
  // The ReferenceBlock before and after the Block; a signed, negative reference; no Duration.
  const QByteArray info = El(0x1549A966, {Uint(0x2AD7B1, 1000000)});
  // 0xFFD8 is -40 as a signed 16-bit number. A plain Block has no key frame flag, so the parser
  // must judge by the reference: a group without one is a key frame. As the reference may follow
  // the Block, the whole group has to be read before the packet's flag is settled.
  const QByteArray refFirst = El(0xA0, {Uint(0xFB, 0xFFD8), Block(1, 40, 0, "P1", false)});
  const QByteArray refAfter = El(0xA0, {Block(1, 80, 0, "P2", false), Uint(0xFB, 0xFFD8)});
  const QByteArray key = El(0xA0, {Block(1, 0, 0, "I0", false), Uint(0x9B, 40)});
  TTestDemuxer d = OpenMkvBytes(file({kVideo}, {Cluster(0, {key, refFirst, refAfter})}, info));
  ASSERT_TRUE(d);
  const std::vector<TPacketSeen> got = Drain(d->video);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].flags, 1);
  EXPECT_EQ(got[1].flags, 0);
  EXPECT_EQ(got[2].flags, 0);
  EXPECT_EQ(got[2].bytes, QByteArray("P2"));
}

TEST(MkvBlocks, GarbageBetweenClustersIsSteppedOver) {
  // 0x05 has its first set bit in the sixth place and so cannot begin an id. The parser has to
  // search byte by byte or otherwise find the next Cluster id, 300 bytes on.
  const QByteArray garbage(300, char(0x05));
  TTestDemuxer d = OpenMkvBytes(file({kVideo}, {Cluster(0, {Block(1, 0, 0x80, "one")}), garbage,
                                                 Cluster(40, {Block(1, 0, 0x80, "two")})}));
  ASSERT_TRUE(d);
  const std::vector<TPacketSeen> got = Drain(d->video);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].bytes, QByteArray("two"));
  EXPECT_NEAR(got[1].pts, 0.04, 1e-9);
}

TEST(MkvEncodings, StrippedHeadersZlibAndOrder) {
  // Header stripping of 00 00 01; then, in the second track, a compression without an
  // algorithm (zlib) stored after a stripping of order 0 with order 1: kept as 0, 1.
  const QByteArray strip = El(0x6D80, {El(0x6240, {El(0x5034, {Uint(0x4254, 3), El(0x4255, QByteArray("\0\0\1", 3))})})});
  // Decoding undoes the encodings from the highest order down: inflate first (order 1), then put
  // "hd" in front (order 0), so "tone" comes out as "hdtone". The other way round, "hd" would
  // stand before the zlib data and nothing would inflate.
  const QByteArray both = El(0x6D80, {El(0x6240, {Uint(0x5031, 1), El(0x5034, {Uint(0x4254, 3), El(0x4255, QByteArray("hd"))})}),
                                      El(0x6240, {Uint(0x5031, 0), El(0x5034, QByteArray())})});
  const QByteArray video = Track(1, 1, "V_MPEG4/ISO/AVC", {El(0xE0, {Uint(0xB0, 64), Uint(0xBA, 48)}), strip});
  const QByteArray audio = Track(2, 2, "A_MPEG/L3", {both});
  TTestDemuxer d = OpenMkvBytes(file({video, audio}, {Cluster(0, {Block(1, 0, 0x80, "\x65\x88"), Block(2, 0, 0x80, zlibbed("tone")),
                                                                  Block(2, 20, 0x80, "not zlib at all"),
                                                                  Block(2, 40, 0x80, zlibbed("more"))})}));
  ASSERT_TRUE(d);
  const std::vector<TPacketSeen> v = Drain(d->video);
  ASSERT_EQ(v.size(), 1u);
  // The length is given because the literal starts with zero bytes, where a plain C string would
  // end.
  EXPECT_EQ(v[0].bytes, QByteArray("\0\0\1\x65\x88", 5));
  // A frame that does not inflate is dropped; the track reads on.
  const std::vector<TPacketSeen> a = Drain(d->audio);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].bytes, QByteArray("hdtone"));
  EXPECT_EQ(a[1].bytes, QByteArray("hdmore"));
}

// A frame that inflates past what any real frame needs is dropped as damage.
TEST(MkvEncodings, FramesInflatingTooFarAreDropped) {
  const QByteArray zlib = El(0x6D80, {El(0x6240, {El(0x5034, QByteArray())})});
  const QByteArray audio = Track(2, 2, "A_MPEG/L3", {zlib});
  // One byte over the limit must be dropped, while the third frame, of exactly MaxInflatedFrame
  // bytes, must pass: the limit itself is allowed. The frames around them show that the track
  // reads on.
  const QByteArray bomb = zlibbed(QByteArray(MaxInflatedFrame + 1, '\0'));
  TTestDemuxer d = OpenMkvBytes(file({kVideo, audio}, {Cluster(0, {Block(2, 0, 0x80, zlibbed("before")), Block(2, 20, 0x80, bomb),
                                                                  Block(2, 40, 0x80, zlibbed(QByteArray(MaxInflatedFrame, 'x'))),
                                                                  Block(2, 60, 0x80, zlibbed("after"))})}));
  ASSERT_TRUE(d);
  const std::vector<TPacketSeen> a = Drain(d->audio);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].bytes, QByteArray("before"));
  EXPECT_EQ(a[1].bytes.size(), MaxInflatedFrame);
  EXPECT_EQ(a[2].bytes, QByteArray("after"));
}

TEST(MkvChapters, NestedAtomsAreMarked) {
  // ChapString and ChapLanguage with one-byte sizes, as files write them.
  auto display = [](const char* text) {
    // El writes 8-byte sizes, so these children are put together by hand. The size byte is 0x80 |
    // length, 0x84 for "Deep", which holds for titles of up to 126 bytes; 127 would give 0xFF, the
    // unknown size.
    const QByteArray t(text);
    return El(0x80, QByteArray(1, char(0x85)) + char(0x80 | t.size()) + t + QByteArray("\x43\x7C\x83" "eng", 6));
  };
  const QByteArray deep = El(0xB6, {Uint(0x91, 3000000000), display("Deep")});
  const QByteArray part = El(0xB6, {Uint(0x91, 2000000000), display("Part A"), deep});
  // Chapter times are in nanoseconds in the file and in units of 100 ns in the table: 1000000000
  // becomes 10000000. Nested atoms are laid out flat behind their parent, with one plus sign in
  // the title for each level of depth.
  const QByteArray intro = El(0xB6, {Uint(0x91, 1000000000), Uint(0x92, 5000000000), display("Intro"), part});
  const QByteArray chapters = El(0x1043A770, {El(0x45B9, {intro})});
  // The same Chapters again (as a seek head may reach it) leaves the table alone.
  TTestDemuxer d = OpenMkvBytes(file({kVideo}, {chapters, chapters, Cluster(0, {})}));
  ASSERT_TRUE(d);
  ASSERT_EQ(d->chapters.size(), 3u);
  EXPECT_EQ(QString::fromUtf16(d->chapters[0].title), QStringLiteral("Intro"));
  EXPECT_EQ(d->chapters[0].start, 10000000);
  EXPECT_EQ(d->chapters[0]._end, 50000000);
  EXPECT_EQ(QString::fromUtf16(d->chapters[1].title), QStringLiteral("+ Part A"));
  EXPECT_EQ(QString::fromUtf16(d->chapters[2].title), QStringLiteral("++ Deep"));
  EXPECT_EQ(d->chapters[2].start, 30000000);
}

TEST(MkvSeeking, VideoWaitsForAKeyFrameAfterASeek) {
  const QByteArray audio = Track(2, 2, "A_MPEG/L3", {});
  TTestDemuxer d = OpenMkvBytes(file({kVideo, audio},
                                     {Cluster(0, {Block(1, 0, 0x80, "K0"), Block(2, 0, 0x80, "A0"), Block(1, 40, 0, "P1")}),
                                      Cluster(200, {Block(1, 0, 0, "P2"), Block(2, 10, 0x80, "A1"), Block(1, 40, 0x80, "K3"),
                                                   Block(2, 50, 0x80, "A2")})}));
  ASSERT_TRUE(d);
  // The demuxer has seen no cluster yet: the seek scans forward and reads from the first.
  const double reached = SeekDemuxer(d.get(), SeekAbsolute, 1, 0.21);
  // The target of 0.21 s lies between P2 at 200 ms and K3 at 240 ms, so the seek lands on K3. P2
  // is dropped because it is no key frame, and A1 at 210 ms because it lies before the picture
  // reached; sound resumes with A2 at 250 ms.
  EXPECT_NEAR(reached, 0.24, 1e-9);
  const std::vector<TPacketSeen> v = Drain(d->video);
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v[0].bytes, QByteArray("K3"));
  const std::vector<TPacketSeen> a = Drain(d->audio);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].bytes, QByteArray("A2"));
}

// ffmpeg cues a subtitle track in the same points as the video's key frames: each track's
// position goes to that track's index, so playing from the start begins at the first picture.
TEST(MkvSeeking, EveryTrackOfACuePointIsIndexed) {
  const QByteArray subtitles = Track(3, 17, "S_HDMV/PGS", {});
  const QByteArray first = Cluster(0, {Block(1, 0, 0x80, "K0"), Block(1, 40, 0, "P1")});
  const QByteArray second = Cluster(200, {Block(1, 0, 0x80, "K2"), Block(1, 40, 0, "P3")});
  const auto cues = [](std::uint64_t one, std::uint64_t two) {
    const auto track = [](std::uint64_t number, std::uint64_t at) {
      // Eight bytes whatever the value, so that the size of the Cues does not depend on the
      // positions in it. The loop stores the low byte last, as EBML numbers are big-endian.
      QByteArray position(8, 0);
      for (int i = 7; i >= 0; --i, at >>= 8) position[i] = char(at & 0xFF);
      return El(0xB7, {Uint(0xF7, number), El(0xF1, position)});
    };
    return El(0x1C53BB6B, {El(0xBB, {Uint(0xB3, 0), track(1, one), track(3, one)}), El(0xBB, {Uint(0xB3, 200), track(1, two)})});
  };
  // The clusters come after Info, Tracks and Cues. The Cues contain positions that depend on their
  // own size, so they are built once with zeros just to measure them.
  const qsizetype head = kInfo.size() + El(0x1654AE6B, {kVideo, subtitles}).size() + cues(0, 0).size();
  const auto at = [&](qsizetype offset) { return std::uint64_t(head + offset); };
  TTestDemuxer d = OpenMkvBytes(file({kVideo, subtitles}, {cues(at(0), at(first.size())), first, second}));
  ASSERT_TRUE(d);
  const Tmkv_priv* priv = MkvRoot(MkvPriv(d.get()));
  // Track 1 is named in both cue points and track 3 in the first alone, hence two entries and one.
  ASSERT_EQ(priv->indexes[1].size(), 2u);
  EXPECT_EQ(priv->indexes[1][0].iiTimecode, 0);
  EXPECT_EQ(priv->indexes[3].size(), 1u);
  SeekDemuxer(d.get(), SeekAbsolute, 1, 0);
  const std::vector<TPacketSeen> v = Drain(d->video);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].bytes, QByteArray("K0"));
}

// A chain of SeekHeads, each pointing at the next and the last at Cues behind the clusters, is
// followed to its end however long it is.
TEST(MkvHeader, LongSeekHeadChainsAreFollowedToTheirEnd) {
  // Followed by recursion, this many links would nest as many calls.
  constexpr int kLinks = 50000;
  const auto position = [](std::uint64_t at) {
    QByteArray b(8, 0);
    for (int i = 7; i >= 0; --i, at >>= 8) b[i] = char(at & 0xFF);
    return El(0x53AC, b);
  };
  const auto seekHead = [&](const char* id, std::uint64_t at) {
    return El(0x114D9B74, {El(0x4DBB, {El(0x53AB, QByteArray(id, 4)), position(at)})});
  };
  const QByteArray tracks = El(0x1654AE6B, kVideo);
  const QByteArray cluster = Cluster(0, {Block(1, 0, 0x80, "K0")});
  // The position inside has a fixed width, so all links have one size and link i begins at first +
  // link * i.
  const qsizetype link = seekHead("\x11\x4D\x9B\x74", 0).size();
  const qsizetype first = kInfo.size() + tracks.size();
  const std::uint64_t cues = std::uint64_t(first + link * kLinks + cluster.size());
  QByteArray body = kInfo + tracks;
  // The link written in round i is number i - 1 and points at number i; the last link, added after
  // the loop, points at the Cues.
  for (int i = 1; i < kLinks; ++i) body += seekHead("\x11\x4D\x9B\x74", std::uint64_t(first + link * i));
  body += seekHead("\x1C\x53\xBB\x6B", cues);
  body += cluster;
  body += El(0x1C53BB6B, {El(0xBB, {Uint(0xB3, 0), El(0xB7, {Uint(0xF7, 1), Uint(0xF1, std::uint64_t(cues) - cluster.size())})})});
  TTestDemuxer d = OpenMkvBytes(EbmlHeader() + QByteArray("\x18\x53\x80\x67\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12) + body);
  ASSERT_TRUE(d);
  EXPECT_EQ(MkvRoot(MkvPriv(d.get()))->indexes[1].size(), 1u);
  // Every link is recorded once, the one that leads to the Cues included.
  EXPECT_EQ(MkvRoot(MkvPriv(d.get()))->parsed_seekheads.size(), std::size_t(kLinks));
}

}  // namespace
