/*
 * Checks the ID3v1 record at the end of a file together with the Lyrics3 block that may stand in
 * front of it. Small builders make records and blocks with correct sizes, and single tests then
 * put in damaged ones. Reading takes the 128-byte record first and lets the block's longer texts
 * replace its short ones. Saving is tested on a real MP3, where repeated saves must replace the
 * old tags and leave the audio alone.
 */
#include <gtest/gtest.h>
#include <QFile>
#include "TagFixtures.h"
#include "platform/vcl/MemoryStream.h"
#include "playlist/tags/Id3v1.h"

namespace {
constexpr unsigned kCp = 949;

// Cuts or zero-fills to the exact width, since the record's fields are found by position.
QByteArray field(const QByteArray& text, int width) {
  QByteArray f = text.left(width);
  f.resize(width, '\0');
  return f;
}

// The parts add up to 128 bytes: 3 + 30 + 30 + 30 + 4 + 30 + 1. A track number goes into the last
// two bytes of comment30, as marker and number.
QByteArray record(const QByteArray& title, const QByteArray& comment30, std::uint8_t genre = 17) {
  return "TAG" + field(title, 30) + field("Artist", 30) + field("Album", 30) + "1999" + field(comment30, 30) + char(genre);
}

// The six digits count the opening marker and the fields, but not themselves or the closing
// marker, which together add 15 bytes.
QByteArray lyricsBlock(const QByteArray& fields) {
  const QByteArray block = "LYRICSBEGIN" + fields;
  return block + QByteArray::number(block.size()).rightJustified(6, '0') + "LYRICS200";
}

// A three-letter id, the length in five decimal digits, then the text.
QByteArray lyricsField(const char* id, const QByteArray& text) {
  return id + QByteArray::number(text.size()).rightJustified(5, '0') + text;
}

// The read must succeed on whatever bytes it gets; whether a tag was found is a question for
// Exists.
TID3v1 read(const QByteArray& bytes) {
  TPointerStream stream(bytes.constData(), bytes.size());
  TID3v1 tag(kCp);
  EXPECT_TRUE(tag.ReadFromStream(stream));
  return tag;
}
}  // namespace

TEST(Id3v1, VersionTrackAndGenreFromTheRecord) {
  QByteArray blankMarker = field("comment", 28) + ' ' + char(5);
  // A space in place of the zero byte before the track is accepted too, so this is still version
  // 1.1.
  TID3v1 v11 = read(QByteArray(500, 'x') + record("Title", blankMarker));
  EXPECT_TRUE(v11.Exists());
  EXPECT_EQ(v11.VersionID(), 2);
  EXPECT_EQ(v11.Track(), 5);
  EXPECT_EQ(v11.Comment(), "comment");
  EXPECT_EQ(v11.Title(), "Title");
  EXPECT_EQ(v11.Genre(), "Rock");
  EXPECT_EQ(v11.Year(), "1999");

  // Here the marker byte is zero but so is the track, which makes it a version 1.0 record.
  TID3v1 v10 = read(record("T", field("c", 30)));
  EXPECT_EQ(v10.VersionID(), 1);
  EXPECT_EQ(v10.Track(), 0);

  TID3v1 unknown = read(record("T", "", 200));
  // A number outside the genre list is kept as it is and has no name.
  EXPECT_EQ(unknown.GenreID(), 200);
  EXPECT_EQ(unknown.Genre(), "");
  unknown.SetGenre("no such genre");
  // An unknown name sets 255, while a known one is found in any letter case.
  EXPECT_EQ(unknown.GenreID(), 255);
  unknown.SetGenre("psychedelic rock");
  EXPECT_EQ(unknown.GenreID(), 93);
  unknown.SetGenre("Psychadelic");
  EXPECT_EQ(unknown.GenreID(), 67);

  TID3v1 none = read(QByteArray(300, 'y'));
  EXPECT_FALSE(none.Exists());
  // Two bytes are fewer than a record needs, and the read still ends well.
  TID3v1 tiny = read("TA");
  EXPECT_FALSE(tiny.Exists());
}

TEST(Id3v1, Lyrics3FieldsOverrideTheRecord) {
  const QByteArray title40(40, 'L');
  const QByteArray fields = lyricsField("IND", "10") + lyricsField("ETT", title40) + lyricsField("EAR", QByteArray(20, 'R')) +
                            lyricsField("AUT", " Writer ") + lyricsField("LYR", "line one\rline two\r\nthree\nfour") +
                            lyricsField("IMG", " link ");
  TID3v1 tag = read("audio" + lyricsBlock(fields) + record("Short", ""));
  EXPECT_TRUE(tag.ExistsLyrics2());
  EXPECT_EQ(tag.Title(), QString(title40));
  EXPECT_EQ(tag.Artist(), QString(20, 'R'));  // 20 characters: the extended text is cleared
  // The writer loses its outer spaces; the image link below keeps them.
  EXPECT_EQ(tag.Writer, "Writer");
  // A lone CR becomes CR LF, while an existing CR LF and a lone LF stay as they are.
  EXPECT_EQ(tag.Lyrics, "line one\r\nline two\r\nthree\nfour");
  EXPECT_EQ(tag.ImageLink(), " link ");
  EXPECT_EQ(tag.Lyrics2Size(), lyricsBlock(fields).size());
  EXPECT_EQ(tag.TagSize(), lyricsBlock(fields).size() + 128);

  // An unknown id ends the walk; what came before stays.
  TID3v1 cut = read(lyricsBlock(lyricsField("AUT", "W") + lyricsField("XYZ", "?") + lyricsField("LYR", "late")) +
                    record("T", ""));
  EXPECT_EQ(cut.Writer, "W");
  EXPECT_TRUE(cut.Lyrics.isEmpty());

  // A stated size of 200 gives 200 + 15 + 128.
  QByteArray sized = "LYRICSBEGIN" + lyricsField("LYR", QByteArray(200 - 11 - 8, 'a')) + "000200LYRICS200";
  // The block holds 11 bytes of marker, 8 of field header and 181 of text, 200 together.
  EXPECT_EQ(read(sized + record("T", "")).TagSize(), 343);

  // A size of zero, or one with a letter among its digits, means there is no block at all.
  for (const QByteArray trailer : {QByteArray("000000LYRICS200"), QByteArray("00x100LYRICS200")}) {
    TID3v1 no = read("LYRICSBEGIN" + lyricsField("LYR", "x") + trailer + record("T", ""));
    EXPECT_FALSE(no.ExistsLyrics2());
    EXPECT_EQ(no.Lyrics2Size(), 0);
  }
  // A field that claims more than the block holds is not read past the trailer.
  TID3v1 over = read("LYRICSBEGIN" + QByteArray("LYR99999abc") + "000022LYRICS200" + record("T", ""));
  // The stated 22 bytes are the marker (11) and "LYR99999abc" (11), so 3 bytes of text face a
  // claim of 99999. The block counts as present, but the field stays empty.
  EXPECT_TRUE(over.ExistsLyrics2());
  EXPECT_TRUE(over.Lyrics.isEmpty());
}

TEST(Id3v1, LongTextsKeepTheirExtendedFormByBytes) {
  TID3v1 tag(kCp);
  tag.SetTitle(QString(35, 'x'));
  EXPECT_EQ(tag.Title(), QString(35, 'x'));
  // Sixteen Hangul syllables are 32 bytes in code page 949: too long for the field.
  const QString hangul = QString(16, QChar(0xAC00));
  // The limit is counted in encoded bytes: 16 characters would pass a check of 30 characters, yet
  // they take 32 bytes.
  tag.SetArtist(hangul);
  EXPECT_EQ(tag.Artist(), hangul);
  // Thirty bytes exactly fill the field.
  tag.SetAlbum(QString(30, 'a'));
  EXPECT_EQ(tag.Album(), QString(30, 'a'));
}

TEST(Id3v1, SavingLeavesOneRecordAndOneLyricsBlock) {
  TFixtureDir dir;
  const QString file = dir.Make("a.mp3", {"-c:a", "libmp3lame", "-write_id3v1", "1", "-metadata", "title=old"});
  const QString audio = AudioMd5(file);
  const qsizetype records = ReadWholeFile(file).count("TAG");  // the audio may hold the letters too
  TID3v1 tag(kCp);
  ASSERT_TRUE(tag.ReadFromFile(file));
  ASSERT_TRUE(tag.Exists());
  EXPECT_EQ(tag.Title(), ReadWithTagLib(file, "id3v1").Title);

  tag.SetTitle(QString(35, 'T'));
  tag.SetArtist("Artist");
  tag.SetTrack(9);
  tag.SetGenre("Jazz");
  tag.SetYear("2024");
  ASSERT_TRUE(tag.SaveToFile(file));  // no lyrics: the record alone, title cut to 30 bytes
  QByteArray bytes = ReadWholeFile(file);
  EXPECT_FALSE(bytes.contains("LYRICSBEGIN"));
  TTagLibView v1 = ReadWithTagLib(file, "id3v1");
  // The cut affects the record in the file alone. The object keeps all 35 letters, and the later
  // save with lyrics writes them out in full.
  EXPECT_EQ(v1.Title, QString(30, 'T'));
  EXPECT_EQ(v1.Track, 9u);
  EXPECT_EQ(v1.Genre, "Jazz");
  EXPECT_EQ(v1.Year, 2024u);

  tag.Lyrics = "la la\r\nla";
  ASSERT_TRUE(tag.SaveToFile(file));
  // The second save meets the block and record of the first and must replace them, not add another
  // pair.
  ASSERT_TRUE(tag.SaveToFile(file));
  bytes = ReadWholeFile(file);
  EXPECT_EQ(bytes.count("LYRICSBEGIN"), 1);
  EXPECT_EQ(bytes.count("TAG"), records);
  EXPECT_TRUE(bytes.endsWith(char(8)));  // genre 8 closes the file
  TID3v1 back(kCp);
  ASSERT_TRUE(back.ReadFromFile(file));
  // The record has room for 30 letters, so the full title can only have come back through the
  // Lyrics3 block.
  EXPECT_EQ(back.Title(), QString(35, 'T'));
  EXPECT_EQ(back.Lyrics, "la la\r\nla");
  EXPECT_EQ(AudioMd5(file), audio);

  ASSERT_TRUE(back.RemoveFromFile(file, true));  // the Lyrics3 block goes, the record stays
  bytes = ReadWholeFile(file);
  EXPECT_FALSE(bytes.contains("LYRICSBEGIN"));
  // The last 128 bytes must again be a whole record after the block in front of it was taken out.
  EXPECT_EQ(bytes.right(128).left(3), "TAG");
  ASSERT_TRUE(back.RemoveFromFile(file, false));
  EXPECT_FALSE(ReadWithTagLib(file, "id3v1").Valid);
  EXPECT_EQ(AudioMd5(file), audio);
}
