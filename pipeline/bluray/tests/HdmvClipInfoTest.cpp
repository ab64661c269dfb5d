// The Blu-ray navigation files on a synthetic BDMV tree.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include "pipeline/bluray/HdmvClipInfo.h"
#include "pipeline/bluray/tests/BdmvTree.h"

namespace {

// Playlist times count 45,000 ticks a second, while the reader's results count 10,000,000 units a
// second.
constexpr std::uint32_t kSecond = 45000;

// Each test gets its own temporary folder, so playlists written by one test can't turn up in
// another's search.
struct Bdmv : ::testing::Test {
  QTemporaryDir dir;
  QString bdmv() const { return dir.path() + QStringLiteral("/Disc/BDMV/"); }
  QString playlist(const char* name) const { return bdmv() + QStringLiteral("PLAYLIST/") + QLatin1String(name); }
};

TEST_F(Bdmv, PlaylistItemsDurationsAndClipPaths) {
  ASSERT_TRUE(WriteFile(playlist("00000.mpls"), MakePlaylist({{"00001", "M2TS", 10 * kSecond, 70 * kSecond},
                                                               {"00002", "M2TS", 0, 45000 * 30}})));
  THdmvClipInfo info;
  TPlayItemList items;
  // Starts at a value the playlist can't give, so the check below proves that the call wrote it.
  std::int64_t duration = -1;
  ASSERT_EQ(info.ReadPlaylist(playlist("00000.mpls"), duration, items), S_OK);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->FileName, bdmv() + QStringLiteral("STREAM/00001.M2TS"));
  // The in point of 10 s is 450,000 ticks, which becomes 10 x 10,000,000 units.
  EXPECT_EQ(items[0]->rtIn, 100000000);
  // The items last 70 - 10 = 60 s and 30 s, so the total is 90 s.
  EXPECT_EQ(duration, 900000000);
  // A clip that exists in another letter case is named as it exists.
  ASSERT_TRUE(WriteFile(bdmv() + QStringLiteral("stream/00002.m2ts"), "x"));
  TPlayItemList found;
  info.ReadPlaylist(playlist("00000.mpls"), duration, found);
  // Just the clip found on disk takes the lower-case path; the other has no file and keeps the
  // default spelling.
  EXPECT_EQ(found[1]->FileName, bdmv() + QStringLiteral("stream/00002.m2ts"));
  EXPECT_EQ(found[0]->FileName, bdmv() + QStringLiteral("STREAM/00001.M2TS"));
  // Read again into the same list: every clip repeats.
  EXPECT_EQ(info.ReadPlaylist(playlist("00000.mpls"), duration, items), S_FALSE);
  // Reading appends: the two items of the first call stay in front of the two new ones, so a
  // caller who wants a fresh list must free and empty it first.
  EXPECT_EQ(items.size(), 4u);
  FreePointerList(items);
  FreePointerList(found);
}

TEST_F(Bdmv, BadFilesAreRefused) {
  THdmvClipInfo info;
  TPlayItemList items;
  std::int64_t d = 0;
  ASSERT_TRUE(WriteFile(playlist("v3.mpls"), MakePlaylist({{"00001", "M2TS", 0, kSecond}}, {}, "0300")));
  EXPECT_EQ(info.ReadPlaylist(playlist("v3.mpls"), d, items), HRESULT(0x8004022F));
  EXPECT_TRUE(items.empty());
  // A play item of another codec ends the read; the items before it stay.
  ASSERT_TRUE(WriteFile(playlist("bad.mpls"), MakePlaylist({{"00001", "M2TS", 0, kSecond}, {"00002", "MPEG", 0, kSecond}})));
  EXPECT_EQ(info.ReadPlaylist(playlist("bad.mpls"), d, items), HRESULT(0x8004022F));
  EXPECT_EQ(items.size(), 1u);
  // The duration covers what was read before the bad item: 1 s from the first one.
  EXPECT_EQ(d, 10000000);
  FreePointerList(items);
  EXPECT_EQ(info.ReadPlaylist(playlist("missing.mpls"), d, items), HRESULT(0x80070002));
  // A truncated file reads zeros, not garbage.
  QByteArray cut = MakePlaylist({{"00001", "M2TS", 0, kSecond}});
  // The full file has 40 + 40 + 6 = 86 bytes, so 56 remain. They end after four of the clip name's
  // five digits, which leaves the codec and both times beyond the end.
  ASSERT_TRUE(WriteFile(playlist("cut.mpls"), cut.left(cut.size() - 30)));
  EXPECT_NE(info.ReadPlaylist(playlist("cut.mpls"), d, items), S_OK);
  FreePointerList(items);
}

TEST_F(Bdmv, ChaptersAreOnThePlaylistsTimeline) {
  const std::vector<TTestPlayItem> items = {{"00001", "M2TS", 10 * kSecond, 40 * kSecond},
                                            {"00002", "M2TS", 5 * kSecond, 25 * kSecond},
                                            {"00003", "M2TS", 100 * kSecond, 200 * kSecond}};
  // Mark times run on the clock of the item they name, not on the playlist's. The second mark
  // names item 2, which starts at 100 s, so 105 s means 5 s into that item.
  ASSERT_TRUE(WriteFile(playlist("00000.mpls"), MakePlaylist(items, {{1, 0, 10 * kSecond}, {1, 2, 105 * kSecond, 1, kSecond}})));
  THdmvClipInfo info;
  TPlayItemList list;
  TMarkList marks;
  std::int64_t d = 0;
  ASSERT_EQ(info.ReadPlaylist(playlist("00000.mpls"), d, list), S_OK);
  ASSERT_EQ(info.ReadChapters(playlist("00000.mpls"), list, marks), S_OK);
  ASSERT_EQ(marks.size(), 2u);
  // The mark sits on the item's in point, 10 - 10 = 0 s, with nothing played before it.
  EXPECT_EQ(marks[0]->rtTime, 0);
  // Items 0 and 1 last 30 s and 20 s; the mark lies 5 s into item 2.
  EXPECT_EQ(marks[1]->rtTime, 550000000);
  EXPECT_EQ(marks[1]->rtMarkDuration, 10000000);
  EXPECT_EQ(marks[1]->PlayItemIndex, 2);
  FreePointerList(list);
  FreePointerList(marks);
}

TEST_F(Bdmv, TheMainMovieIsTheLongestCleanPlaylist) {
  THdmvClipInfo info;
  QString main;
  TPlayItemList movie, lists;
  // Nothing has been written yet, so the search fails instead of returning an empty success.
  EXPECT_EQ(info.FindMainMovie(bdmv(), main, movie, lists), E_FAIL);
  ASSERT_TRUE(WriteFile(playlist("00001.mpls"), MakePlaylist({{"00010", "M2TS", 0, 180 * kSecond}})));
  ASSERT_TRUE(WriteFile(playlist("00002.mpls"), MakePlaylist({{"00011", "M2TS", 0, 180 * kSecond - 1}})));
  // At 3000 s this is the expected winner; the next playlist would reach 6000 s if its repeated
  // clip did not rule it out.
  ASSERT_TRUE(WriteFile(playlist("00003.mpls"), MakePlaylist({{"00012", "M2TS", 0, 3000 * kSecond}})));
  // Longer, but a clip repeats: passed over.
  ASSERT_TRUE(WriteFile(playlist("00004.mpls"),
                        MakePlaylist({{"00013", "M2TS", 0, 3000 * kSecond}, {"00013", "M2TS", 0, 3000 * kSecond}})));
  ASSERT_EQ(info.FindMainMovie(bdmv(), main, movie, lists), S_OK);
  EXPECT_EQ(main, bdmv() + QStringLiteral("PLAYLIST/00003.mpls"));
  // The movie list holds the clips of the chosen playlist, while the other list holds one entry
  // for each playlist that qualifies.
  ASSERT_EQ(movie.size(), 1u);
  EXPECT_TRUE(movie[0]->FileName.endsWith(QStringLiteral("00012.M2TS")));
  // Exactly 180 s is listed, a tick less is not; longest first.
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_TRUE(lists[0]->FileName.endsWith(QStringLiteral("00003.mpls")));
  EXPECT_TRUE(lists[1]->FileName.endsWith(QStringLiteral("00001.mpls")));
  // In a playlist entry rtOut carries the whole length, here 180 s.
  EXPECT_EQ(lists[1]->rtOut, 1800000000);
  FreePointerList(movie);
  FreePointerList(lists);
}

// Lays out a 20-byte header, a 6-byte section start, an 8-byte program block and then the stream
// entries. The test below relies on the order of the stream calls, since it also fetches streams
// by index.
QByteArray clipInfo() {
  QByteArray streams;
  auto stream = [&](std::uint16_t pid, QByteArray info) {
    be16(streams, pid);
    // The length goes into a single byte, so a description must stay below 256 bytes.
    streams.append(char(info.size()));
    streams += info;
  };
  // The test expects the second byte split into halves, 0x61 giving format 6 and rate 1, and the
  // upper half of 0x30 giving aspect ratio 3.
  stream(0x1011, QByteArray("\x1B\x61\x30", 3) + QByteArray(5, '\0'));
  // The language is joined on separately because a hex escape takes in every hex digit that
  // follows: the e of eng would become part of \x31.
  stream(0x1100, QByteArray("\x81\x31", 2) + "eng" + QByteArray(2, '\0'));
  stream(0x1200, QByteArray("\x90", 1) + "KOR");
  // This type has one more byte between type and language than the stream before it, so the reader
  // must pick the language's position by type.
  stream(0x1800, QByteArray("\x92\x01", 2) + "spa");
  QByteArray program;
  be32(program, 0);
  be16(program, 0x100);
  // The stream count must match the number of stream calls above.
  program.append(char(4));
  program.append('\0');
  QByteArray section;
  be32(section, 0);
  section.append('\0');
  section.append(char(1));
  QByteArray file = "HDMV0100";
  be32(file, 0);
  be32(file, 20);
  file += QByteArray(20 - file.size(), '\0');
  return file + section + program + streams;
}

TEST_F(Bdmv, ClipInformationListsTheStreams) {
  const QString clpi = bdmv() + QStringLiteral("CLIPINF/00001.clpi");
  ASSERT_TRUE(WriteFile(clpi, clipInfo()));
  THdmvClipInfo info;
  EXPECT_FALSE(info.IsHdmv());
  ASSERT_EQ(info.ReadInfo(clpi), S_OK);
  EXPECT_TRUE(info.IsHdmv());
  ASSERT_EQ(info.GetStreamNumber(), 4);
  const PBDMV_Stream video = info.FindStream(0x1011);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->_Type, 0x1B);
  EXPECT_EQ(video->_VideoFormat, 6);
  EXPECT_EQ(video->_FrameRate, 1);
  EXPECT_EQ(video->_AspectRatio, 3);
  const PBDMV_Stream audio = info.GetStreamByIndex(1);
  EXPECT_EQ(audio->_ChannelLayout, 3);
  EXPECT_EQ(audio->_SampleRate, 1);
  EXPECT_EQ(audio->_LanguageCode, QStringLiteral("eng"));
  EXPECT_EQ(audio->_LCID, 9u);
  // The file holds KOR in capitals, so the lookup has to ignore letter case.
  EXPECT_EQ(info.GetStreamByIndex(2)->_LCID, 18u);
  EXPECT_EQ(info.GetStreamByIndex(3)->_LanguageCode, QStringLiteral("spa"));
  // Valid indexes run from 0 to 3; one past the end gives null, as an unknown pid does below.
  EXPECT_EQ(info.GetStreamByIndex(4), nullptr);
  EXPECT_EQ(info.FindStream(0x7777), nullptr);
  // The same object has just read a good file, so this also checks that a refused one clears the
  // earlier state.
  ASSERT_TRUE(WriteFile(clpi, "MPLS0200" + QByteArray(40, '\0')));
  EXPECT_EQ(info.ReadInfo(clpi), HRESULT(0x8004022F));
  EXPECT_FALSE(info.IsHdmv());
}

TEST(IsoLanguages, CodesAndTheirIdentifiers) {
  const struct {
    // Of two codes for one language both may be known, as with ger and deu, or just one, as with
    // chi and zho. A result of 0 therefore doesn't prove that a code is invalid.
    const char* code;
    int id;
  } rows[] = {{"ENG", 9}, {"ger", 7}, {"deu", 7}, {"fre", 12}, {"fra", 12}, {"chi", 4}, {"zho", 0}, {"dut", 19},
              {"nld", 0}, {"alb", 28}, {"sqi", 0}, {"jpn", 17}, {"kor", 18}, {"spa", 0}, {"afr", 54}, {"xyz", 0}};
  for (const auto& r : rows) EXPECT_EQ(LanguageCodeToLangId(QLatin1String(r.code)), r.id) << r.code;
}

}  // namespace
