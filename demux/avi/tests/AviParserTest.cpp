// The AVI parser on files built in memory: index offsets, OpenDML indexes with delta frames,
// stream formats and names, XSUB posts, the key-frame list and files it refuses.
#include "AviBuilder.h"
#include "demux/avi/AviDemuxer.h"
#include "demux/common/CaptionPosts.h"
#include "foundation/streams/Int64List.h"
#include "platform/win32/messages/WindowMessages.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

struct TChunk {
  const char* id;
  QByteArray data;
  bool key = true;
};

enum class TIndex { Relative, Absolute, None };

QByteArray videoList(const char* compression = "MJPG", std::uint32_t scale = 1, std::uint32_t rate = 25) {
  return List("strl", {Strh("vids", compression, scale, rate, 10), VideoFormat(compression)});
}
QByteArray audioList(const char* handler = "\0\0\0\0", std::initializer_list<QByteArray> more = {}) {
  QByteArray l = Strh("auds", handler, 1, 8000, 80000) + WaveFormat(1, 1, 8000, 2, 16);
  for (const QByteArray& m : more) l += m;
  return List("strl", {l});
}

// RIFF AVI with the stream lists, the chunks in `movi` and an `idx1` of the chosen kind.
QByteArray makeAvi(std::initializer_list<QByteArray> streams, const std::vector<TChunk>& chunks, TIndex kind,
                   const QByteArray& tail = {}) {
  QByteArray hdrl = Chunk("avih", QByteArray(56, 0));
  for (const QByteArray& s : streams) hdrl += s;
  const QByteArray head = List("hdrl", {hdrl});
  const qsizetype moviStart = 12 + head.size() + 12;  // past RIFF header, hdrl and "LIST size movi"
  QByteArray movi, idx1;
  for (const TChunk& c : chunks) {
    const qsizetype at = moviStart + movi.size();
    idx1 += Idx1Entry(c.id, c.key ? 0x10 : 0, std::uint32_t(kind == TIndex::Relative ? at - moviStart + 4 : at),
                      std::uint32_t(c.data.size()));
    movi += Chunk(c.id, c.data);
  }
  QByteArray body = QByteArray("AVI ") + head + List("movi", {movi});
  if (kind != TIndex::None) body += Chunk("idx1", idx1);
  body += tail;
  return QByteArray("RIFF") + Le32(std::uint32_t(body.size())) + body;
}

// The open leaves each stream's first packet taken (as the splitter's reader finds it).
std::vector<QByteArray> drain(Tdemux_stream* ds, std::vector<double>* times = nullptr) {
  std::vector<QByteArray> out;
  for (bool more = ds->current || FillStreamBuffer(ds); more; more = FillStreamBuffer(ds)) {
    out.emplace_back(reinterpret_cast<const char*>(ds->current->buffer), ds->current->len);
    if (times) times->push_back(ds->current->pts);
  }
  return out;
}

const std::vector<TChunk> kAv = {{"00dc", "frame0"}, {"01wb", QByteArray(160, 'a')}, {"00dc", "frame1", false},
                                 {"01wb", QByteArray(160, 'b')}, {"00dc", "frame2"}};

TEST(AviIndex, RelativeAndAbsoluteOffsetsReadTheSameChunks) {
  for (TIndex kind : {TIndex::Relative, TIndex::Absolute}) {
    TTestDemuxer d = OpenAviBytes(makeAvi({videoList(), audioList()}, kAv, kind));
    ASSERT_TRUE(d);
    const Tavi_priv* priv = AviPriv(d.get());
    EXPECT_EQ(priv->idx_offset, kind == TIndex::Relative ? d->movi_start - 4 : 0);
    std::vector<double> times;
    EXPECT_EQ(drain(d->video, &times), (std::vector<QByteArray>{"frame0", "frame1", "frame2"}));
    EXPECT_EQ(times, (std::vector<double>{0.0, 0.04, 0.08}));
    times.clear();
    EXPECT_EQ(drain(d->audio, &times).size(), 2u);
    EXPECT_EQ(times, (std::vector<double>{0.0, 0.01}));  // 160 bytes = 80 blocks of 2 at 8000 Hz
  }
}

TEST(AviHeader, FormatsNamesAndRefusals) {
  const QByteArray longName(70, 'n');
  TTestDemuxer d = OpenAviBytes(makeAvi({videoList(), audioList("Axan", {Chunk("strn", longName + QByteArray(1, 0))})}, kAv,
                                        TIndex::Absolute));
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->a_streams[1]);
  EXPECT_EQ(d->a_streams[1]->format, 0x6E617841u);  // "Axan"
  EXPECT_EQ(QString::fromUtf16(d->a_streams[1]->lang), QString(60, QLatin1Char('n')));
  // No video stream, or no RIFF AVI header: not opened.
  EXPECT_FALSE(OpenAviBytes(makeAvi({audioList()}, {{"00wb", QByteArray(160, 'a')}}, TIndex::Absolute)));
  QByteArray wave = makeAvi({videoList()}, kAv, TIndex::Absolute);
  wave.replace(8, 4, "WAVE");
  EXPECT_FALSE(OpenAviBytes(wave));
}

// OpenDML: a super index in the stream list, its standard index behind the data; entries with
// bit 31 set are delta frames, and deltas stored as `dc` under the index's `db` get their id.
TEST(AviIndex, OpenDmlIndexWithDeltaFrames) {
  const std::vector<TChunk> chunks = {{"00db", "key0"}, {"00dc", "delta1"}, {"00dc", "delta2"}, {"00db", "key3"}};
  // The standard index is placed after idx1: its position is known once the file is made.
  auto build = [&](std::uint64_t ixAt, qsizetype* moviData) {
    QByteArray super = Le16(4) + QByteArray(1, 0) + QByteArray(1, 0) + Le32(1) + QByteArray("00db", 4) + QByteArray(12, 0) +
                       Le64(ixAt) + Le32(32 + 8 * 4) + Le32(4);
    QByteArray strl = Strh("vids", "MJPG", 1, 25, 4) + VideoFormat("MJPG") + Chunk("indx", super);
    QByteArray file = makeAvi({List("strl", {strl})}, chunks, TIndex::None);
    *moviData = file.indexOf("movi") + 4;
    return file;
  };
  qsizetype moviData = 0;
  QByteArray file = build(0, &moviData);
  const auto ixAt = std::uint64_t(file.size());
  file = build(ixAt, &moviData);
  // ix00: base = the `movi` data; entry offsets point at chunk data (header + 8).
  QByteArray entries;
  qsizetype at = moviData;
  for (const TChunk& c : chunks) {
    const bool delta = QByteArray(c.id).endsWith("dc");
    entries += Le32(std::uint32_t(at + 8 - moviData)) + Le32(std::uint32_t(c.data.size()) | (delta ? 0x80000000u : 0));
    at += 8 + ((c.data.size() + 1) & ~1);
  }
  QByteArray ix = Le16(2) + QByteArray(1, 0) + QByteArray(1, 1) + Le32(4) + QByteArray("00db", 4) +
                  Le64(std::uint64_t(moviData)) + Le32(0) + entries;
  file += QByteArray("ix00") + Le32(std::uint32_t(ix.size())) + ix;
  file.replace(4, 4, Le32(std::uint32_t(file.size() - 8)));
  TTestDemuxer d = OpenAviBytes(file);
  ASSERT_TRUE(d);
  const Tavi_priv* priv = AviPriv(d.get());
  EXPECT_EQ(priv->odml, 1);
  ASSERT_EQ(priv->index.size(), 4u);
  EXPECT_TRUE(priv->index[0].flags & AviIndexKeyFrame);
  EXPECT_FALSE(priv->index[1].flags & AviIndexKeyFrame);
  EXPECT_EQ(priv->index[1].ckid, 0x63643030u);  // "00dc", the id the chunk really has
  EXPECT_EQ(priv->index[3].ckid, 0x62643030u);
  EXPECT_EQ(drain(d->video), (std::vector<QByteArray>{"key0", "delta1", "delta2", "key3"}));
}

// All pictures first, then all sound: each stream reads its own chunks through the index.
TEST(AviIndex, NonInterleavedStreamsReadWhole) {
  std::vector<TChunk> chunks;
  for (int i = 0; i < 5; ++i) chunks.push_back({"00dc", QByteArray(20 + i, char('v' + 0)), true});
  for (int i = 0; i < 4; ++i) chunks.push_back({"01wb", QByteArray(160, char('a' + i))});
  TTestDemuxer d = OpenAviBytes(makeAvi({videoList(), audioList()}, chunks, TIndex::Absolute));
  ASSERT_TRUE(d);
  std::vector<double> times;
  EXPECT_EQ(drain(d->video).size(), 5u);
  const std::vector<QByteArray> sound = drain(d->audio, &times);
  ASSERT_EQ(sound.size(), 4u);
  EXPECT_EQ(sound[3], QByteArray(160, 'd'));
  EXPECT_EQ(times, (std::vector<double>{0.0, 0.01, 0.02, 0.03}));
}

// 29.97 frames a second: entries at multiples of 333668 (the rounded frame time, made even).
TEST(AviKeyFrames, ListedAtTheRoundedFrameTime) {
  std::vector<TChunk> chunks;
  for (int i = 0; i < 6; ++i) chunks.push_back({"00dc", QByteArray(8, char('a' + i)), i % 3 == 0});
  TTestDemuxer d = OpenAviBytes(makeAvi({videoList("MJPG", 1001, 30000)}, chunks, TIndex::Absolute));
  ASSERT_TRUE(d);
  TInt64List list;
  d->demux_keyframe(d.get(), &list, 5);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], 5);
  EXPECT_EQ(list[1], 3 * 333668 + 5);
}

struct TPost {
  UINT msg;
  std::int32_t stream, type;
  QByteArray data;
  std::int64_t start, stop;
};
std::vector<TPost> gPosts;
LRESULT collect(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessagePayload payload = TakeMessagePayload();
  if (msg == WM_POSTCAPTIONINIT) {
    auto* r = static_cast<TCaptionInitPost*>(payload.get());
    gPosts.push_back({msg, r->stream, r->type, r->lang.toUtf8(), 0, 0});
  } else if (msg == WM_POSTXSUBCAPTION) {
    auto* r = static_cast<TVobSubCaptionPost*>(payload.get());
    gPosts.push_back({msg, r->stream, 0, r->data, r->start, r->stop});
  } else {
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  return 0;
}

TEST(AviXsub, PicturesArePostedWithTheirTimeRange) {
  gPosts.clear();
  HWND window = CreateMessageWindow(collect);
  ASSERT_TRUE(window);
  const QByteArray picture = QByteArray("[00:00:01.000-00:00:02.500]") + QByteArray(30, 'p');
  const std::vector<TChunk> chunks = {{"00dc", "frame0"}, {"01sb", "short"}, {"00dc", "frame1"}, {"01sb", picture}};
  const QByteArray subs = List("strl", {Strh("vids", "DXSB", 1, 25, 2) + VideoFormat("DXSB")});
  {
    TTestDemuxer d = OpenAviBytes(makeAvi({videoList(), subs}, chunks, TIndex::Absolute), window);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->s_streams[1]);
    EXPECT_EQ(d->s_streams[1]->type, 30);
    EXPECT_EQ(drain(d->video).size(), 2u);
  }
  MSG msg;
  while (PeekMessage(&msg, window, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  DestroyWindow(window);
  std::vector<TPost> init, pictures;
  for (const TPost& p : gPosts)
    if (p.stream == 1) (p.msg == WM_POSTCAPTIONINIT ? init : pictures).push_back(p);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].type, 8);
  EXPECT_EQ(init[0].data, QByteArray("eng"));
  ASSERT_EQ(pictures.size(), 1u);  // the short chunk only announced the stream
  EXPECT_EQ(pictures[0].start, 1000);
  EXPECT_EQ(pictures[0].stop, 2500);
  ASSERT_EQ(pictures[0].data.size(), picture.size() - 25);
  EXPECT_EQ(std::uint8_t(pictures[0].data[0]), picture.size() - 25);
  EXPECT_EQ(pictures[0].data.mid(2), QByteArray(30, 'p'));
}

}  // namespace
