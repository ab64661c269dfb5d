/*
 * Checks TID3v2 from two sides. The first tests build tags byte by byte: output of frame() goes
 * through tag() into read(), which parses it from memory and returns the filled reader for its
 * fields to be compared. The later ones take MP3 files made with ffmpeg, some tagged by mutagen,
 * and hold the reader's fields against TagLib, the script's own texts and the cover's bytes.
 * Saving is judged by other programs: TagLib and mutagen read the written tag, and a hash of the
 * decoded audio shows that only the tag changed.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include "TagFixtures.h"
#include "platform/vcl/MemoryStream.h"
#include "playlist/tags/Id3v2.h"
#include "playlist/tags/TagCursor.h"

namespace {
// Code page 949 is the Korean one; the last check of the encodings test depends on it, where the
// bytes C7 D1 must become U+D55C.
constexpr unsigned kCp = 949;

// The header is ten bytes: id, size, a zero status byte and the format flags. The size counts the
// data alone and is syncsafe (seven bits a byte) only in version 4; the other versions get a plain
// big-endian number.
QByteArray frame(int version, const QByteArray& id, const QByteArray& data, char formatFlags = 0) {
  const QByteArray size = version == 4 ? SyncSafeBytes(std::uint32_t(data.size())) : BigEndianBytes(std::uint32_t(data.size()), 4);
  return id + size + '\0' + formatFlags + data;
}

// The size in the tag header leaves out the header's own ten bytes but includes the padding. The
// zero padding also ends the frame walk, since no frame id starts with a zero byte.
QByteArray tag(int version, const QByteArray& frames, char flags = 0, int padding = 16) {
  return QByteArray("ID3") + char(version) + '\0' + flags + SyncSafeBytes(std::uint32_t(frames.size() + padding)) + frames +
         QByteArray(padding, '\0');
}

// Encoding byte 0 stands before 8-bit text.
QByteArray latin(const QByteArray& text) { return '\0' + text; }
// Encoding byte 1, the byte order mark FF FE, then the low byte of each unit first. Callers that
// have already written the encoding byte drop it with mid(1).
QByteArray utf16le(const QString& text) {
  QByteArray out("\x01\xFF\xFE", 3);
  for (QChar c : text) out += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
  return out;
}
QByteArray utf16be(const QString& text) {
  QByteArray out("\x01\xFE\xFF", 3);
  for (QChar c : text) out += QByteArray(1, char(c.unicode() >> 8)) + char(c.unicode() & 0xFF);
  return out;
}

// The reader is returned by value after the stream over the caller's bytes is gone, so tests look
// only at what parsing left in its fields.
TID3v2 read(const QByteArray& bytes, bool* result = nullptr) {
  TPointerStream stream(bytes.constData(), bytes.size());
  TID3v2 t(kCp);
  const bool ok = t.ReadFromStream(stream);
  if (result) *result = ok;
  return t;
}
}  // namespace

TEST(Id3v2, HeaderCases) {
  bool ok = true;
  read("ID3\3\0\0\0\0\0", &ok);
  EXPECT_FALSE(ok);  // nine bytes
  // The return value does not tell whether there is a tag: bytes without one still give true, and
  // only Exists() says no.
  TID3v2 none = read(QByteArray(100, 'x'), &ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(none.Exists());
  TID3v2 v5 = read(tag(5, frame(3, "TIT2", latin("x"))) + QByteArray(10, 'a'));
  EXPECT_TRUE(v5.Exists());
  // An unknown version is measured but not decoded: 10 bytes of tag header, 12 of frame (10 of
  // header, the encoding byte and "x") and 16 of padding make 38, while the title stays empty.
  EXPECT_EQ(v5.Size(), 10 + 11 + 1 + 16);
  EXPECT_TRUE(v5.Title.isEmpty());
  TID3v2 over = read(QByteArray("ID3\3\0\0\0\0\x7F\x7F", 10) + QByteArray(30, '\0'));
  EXPECT_TRUE(over.Exists());
  // The size bytes 7F 7F mean 127 x 128 + 127 = 16383, far more than the 40 bytes in the stream,
  // so the tag counts as present with size 0.
  EXPECT_EQ(over.Size(), 0);
}

TEST(Id3v2, FramesAndTheirDecoders) {
  // Each frame stands for one rule: the later of two TIT2 frames wins, a date is cut to its first
  // four characters, "(17)Rock" loses its number, and the description "D" is kept out of the
  // comment. The flag 0x80 marks TALB as compressed in version 3, so the album must stay empty.
  const QByteArray frames = frame(3, "TIT2", latin("first")) + frame(3, "TIT2", latin("second")) +
                            frame(3, "TPE1", latin("")) + frame(3, "TOPE", latin("orig")) +
                            frame(3, "TRCK", latin("7/12")) + frame(3, "TDRC", latin("2009-05-01")) +
                            frame(3, "TCON", latin("(17)Rock")) + frame(3, "COMM", QByteArray("\0engD\0hello\0\0", 13)) +
                            frame(3, "TALB", latin("compressed"), char(0x80)) + frame(3, "TSIZ", latin("12345"));
  TID3v2 t = read(tag(3, frames) + "audio");
  EXPECT_EQ(t.Title, "second");
  EXPECT_EQ(t.Artist, "orig");  // TPE1 empty: TOPE
  EXPECT_EQ(t.Track, 7);
  EXPECT_EQ(t.TrackString, "7/12");
  EXPECT_EQ(t.Year, "2009");
  EXPECT_EQ(t.Genre, "Rock");
  EXPECT_EQ(t.Comment, "hello");
  EXPECT_TRUE(t.Album.isEmpty());
  EXPECT_EQ(t.Gasa(), "12345");

  // A track that does not start with a number gives 0, and a genre of nothing but "(17)" gives an
  // empty text, not a name looked up from the number.
  EXPECT_EQ(read(tag(3, frame(3, "TRCK", latin("x")) + frame(3, "TCON", latin("(17)")))).Track, 0);
  EXPECT_EQ(read(tag(3, frame(3, "TCON", latin("(17)")))).Genre, "");

  // A 6000-byte frame is decoded from its first 5000 bytes and the walk goes on.
  TID3v2 big = read(tag(3, frame(3, "TIT2", latin(QByteArray(5999, 'b'))) + frame(3, "TALB", latin("after"))));
  // The encoding byte is one of the 5000 bytes, which leaves 4999 characters. The album after it
  // is found only if the walk steps by the full 6000.
  EXPECT_EQ(big.Title.size(), 4999);
  EXPECT_EQ(big.Album, "after");
}

TEST(Id3v2, UnicodeTextsOfEveryEncoding) {
  const QString hangul = QString::fromUtf8("안녕하세요 Çağrı");
  // In little-endian UTF-16 these letters are FF 00 and FF 01. The tag has no unsynchronisation
  // flag, so the zero after FF must not be dropped.
  const QString withFF = QString::fromUtf8("caf\u00FF\u01FF");
  // The description of COMM is a trap for the search for its end: "A" and U+0100 are stored as 41
  // 00 00 01, with two zero bytes that straddle two characters. Only a pair at an even offset ends
  // the text; stopping at the first pair would spoil the comment.
  const QByteArray frames = frame(3, "TIT2", utf16be(hangul)) + frame(3, "TPE1", utf16le(withFF)) +
                            frame(3, "TALB", '\3' + hangul.toUtf8()) + frame(3, "TCOM", '\3' + QString(QChar(0xD55C)).toUtf8()) +
                            frame(3, "COMM", QByteArray("\1eng", 4) + utf16le("A\u0100").mid(1) + QByteArray(2, '\0') +
                                                  utf16le(hangul).mid(1));
  TID3v2 t = read(tag(3, frames));
  EXPECT_EQ(t.Title, hangul);
  EXPECT_EQ(t.Artist, withFF);
  EXPECT_EQ(t.Album, hangul);
  EXPECT_EQ(t.Composer, QString(QChar(0xD55C)));
  EXPECT_EQ(t.Comment, hangul);
  // 8-bit texts are in the reader's code page.
  EXPECT_EQ(read(tag(3, frame(3, "TIT2", latin("\xC7\xD1")))).Title, QString(QChar(0xD55C)));
}

TEST(Id3v2, Version24SizesAndExtendedHeader) {
  // A 300-byte comment before the title: its syncsafe size must not derail the walk.
  const QByteArray comment = QByteArray("\0eng\0", 5) + QByteArray(295, 'c');
  // The extended header's size counts itself in version 4: four size bytes and two more make 6.
  // The flag 0x40 announces it, and the first frame is found only after stepping over it.
  const QByteArray ext = SyncSafeBytes(6) + QByteArray("\1\0", 2);
  const QByteArray frames = frame(4, "COMM", comment) + frame(4, "TIT2", '\3' + QByteArray("after"));
  TID3v2 t = read(tag(4, ext + frames, 0x40));
  // 300 is written as 00 00 02 2C (2 x 128 + 44). Read as a plain number it would be 556, and the
  // walk would miss the title.
  EXPECT_EQ(t.Comment, QString(295, 'c'));
  EXPECT_EQ(t.Title, "after");
  // An unsynchronised frame ("FF 00" kept as "FF").
  TID3v2 u = read(tag(4, frame(4, "TIT2", QByteArray("\0a\xFF\0b", 5), 0x02)));
  // Flag 0x02 marks the frame as unsynchronised, so 61 FF 00 62 becomes 61 FF 62. The lone FF is
  // no character in code page 949 and turns into U+FFFD; a zero left in place would show up before
  // "b".
  EXPECT_EQ(u.Title, QString::fromLatin1("a") + QChar(0xFFFD) + "b");
}

TEST(Id3v2, PicturesOfFfmpegAndMutagenEqualTagLibs) {
  TFixtureDir dir;
  const QString cover = dir.Cover();
  // ffmpeg writes the same metadata once as version 2.3 and once as 2.4, so both frame size
  // formats are read from a real file.
  for (const char* version : {"3", "4"}) {
    const QString file = dir.Make(QStringLiteral("v%1.mp3").arg(version),
                                  {"-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "copy", "-id3v2_version", version,
                                   "-metadata", "title=Hello \xec\x95\x88\xeb\x85\x95", "-metadata", "artist=\xc3\x87\x61\xc4\x9f\x72\xc4\xb1",
                                   "-metadata", "album=Album", "-metadata", "track=7/12", "-metadata", "date=2009",
                                   "-metadata", "genre=Rock"},
                                  3.0, {"-i", cover});
    TID3v2 t(kCp);
    ASSERT_TRUE(t.ReadFromFile(file));
    const TTagLibView lib = ReadWithTagLib(file, "id3v2");
    EXPECT_EQ(t.Title, lib.Title) << version;
    EXPECT_EQ(t.Artist, lib.Artist);
    EXPECT_EQ(t.Album, lib.Album);
    EXPECT_EQ(unsigned(t.Track), lib.Track);
    EXPECT_EQ(t.Genre, lib.Genre);
    EXPECT_EQ(t.Year.toUInt(), lib.Year);
    QString mime, description;
    std::uint8_t type = 0;
    TMemoryStream picture;
    ASSERT_TRUE(t.GetPicture(mime, description, type, picture));
    EXPECT_EQ(mime, "image/jpeg");
    EXPECT_EQ(Sha1Of(QByteArray(static_cast<const char*>(picture.Memory()), picture.GetSize())), lib.PictureSha1);
    EXPECT_EQ(lib.PictureSha1, Sha1Of(ReadWholeFile(cover)));
  }
  // mutagen: a UTF-16 description before the picture, COMM and USLT in UTF-16 and UTF-8.
  const QString file = dir.Make("m.mp3", {"-c:a", "libmp3lame"});
  ASSERT_EQ(RunMutagen(QStringLiteral(R"(
from mutagen.id3 import ID3, APIC, COMM, USLT, TIT2
t = ID3()
t.add(TIT2(encoding=3, text='\ud55c\uae00 title'))
t.add(APIC(encoding=1, mime='image/jpeg', type=3, desc='Front \ud55c', data=open('%1','rb').read()))
t.add(COMM(encoding=1, lang='eng', desc='d', text='\ud55c comment'))
t.add(USLT(encoding=3, lang='kor', desc='', text='\uac00\uc0ac\n\ub458'))
t.save('%2', v2_version=%3)
)").arg(cover, file, "4")), 0);
  TID3v2 m(kCp);
  ASSERT_TRUE(m.ReadFromFile(file));
  EXPECT_EQ(m.Title, QString::fromUtf8("한글 title"));
  EXPECT_EQ(m.Comment, QString::fromUtf8("한 comment"));
  EXPECT_EQ(m.Lyrics(), QString::fromUtf8("가사\n둘"));
  QString mime, description;
  std::uint8_t type = 0;
  TMemoryStream picture;
  ASSERT_TRUE(m.GetPicture(mime, description, type, picture));
  EXPECT_EQ(type, 3);
  // The UTF-16 description ends in two zero bytes, and the picture starts right after them; a
  // wrong end would change the description here or the hash below.
  EXPECT_EQ(description, QString::fromUtf8("Front 한"));
  EXPECT_EQ(Sha1Of(QByteArray(static_cast<const char*>(picture.Memory()), picture.GetSize())), Sha1Of(ReadWholeFile(cover)));
}

TEST(Id3v2, SavingKeepsOtherFramesAndTheAudio) {
  TFixtureDir dir;
  const QString cover = dir.Cover();
  const QString file = dir.Make("s.mp3", {"-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "copy", "-id3v2_version",
                                          "4", "-metadata", "title=old", "-metadata", "publisher=Pub"},
                                3.0, {"-i", cover});
  // Taken before the save, since the file itself is rewritten below.
  const QString audio = AudioMd5(file);
  TID3v2 t(kCp);
  ASSERT_TRUE(t.ReadFromFile(file));
  t.Title = QString::fromUtf8("새 제목 Çağrı");
  t.Artist = QStringLiteral("Artist");
  t.TrackString = QStringLiteral("3/9");
  t.Comment = QStringLiteral("note");
  t.SetLyrics(QString::fromUtf8("노래 가사"));
  ASSERT_TRUE(t.SaveToFile(file));  // the old tag is larger than 4096 bytes: rewritten through "~"
  EXPECT_FALSE(QFile::exists(file + "~"));
  EXPECT_EQ(AudioMd5(file), audio);
  TTagLibView lib = ReadWithTagLib(file, "id3v2");
  EXPECT_EQ(lib.Title, t.Title);
  EXPECT_EQ(lib.Artist, "Artist");
  EXPECT_EQ(lib.Track, 3u);
  EXPECT_EQ(lib.Comment, "note");
  EXPECT_EQ(lib.PictureSha1, Sha1Of(ReadWholeFile(cover)));
  // A failing Python assert makes the exit code nonzero, which fails the test here. The tag read
  // from version 4 must come back as 2.3, with the untouched publisher frame still in it and the
  // lyrics filed under "eng" with an empty description.
  ASSERT_EQ(RunMutagen(QStringLiteral(R"(
from mutagen.id3 import ID3
t = ID3('%1')
assert t.version[:2] == (2, 3), t.version
assert str(t['TPUB']) == 'Pub', t.pprint()
assert str(t['USLT::eng']) == '\ub178\ub798 \uac00\uc0ac', t.pprint()
)").arg(file)), 0);

  // A small tag written over a padded one of the same size stays in place.
  const QString small = dir.Make("p.mp3", {"-c:a", "libmp3lame"});
  TID3v2 first(kCp);
  first.Title = QStringLiteral("one");
  ASSERT_TRUE(first.SaveToFile(small));
  const qint64 size = QFileInfo(small).size();
  TID3v2 second(kCp);
  ASSERT_TRUE(second.ReadFromFile(small));
  // The first save padded the tag to 4096 bytes, so the longer title below fits into the padding
  // and the file keeps its length.
  EXPECT_EQ(second.Size(), 4096);
  second.Title = QStringLiteral("two, a little longer");
  ASSERT_TRUE(second.SaveToFile(small));
  EXPECT_EQ(QFileInfo(small).size(), size);
  EXPECT_EQ(ReadWithTagLib(small, "id3v2").Title, "two, a little longer");
  ASSERT_TRUE(second.RemoveFromFile(small));
  EXPECT_FALSE(ReadWithTagLib(small, "id3v2").Valid);
  EXPECT_FALSE(second.RemoveFromFile(small));  // no tag left to remove
  // Neither saving nor removing may leave a "~" file behind in the folder.
  EXPECT_EQ(QDir(dir.Path("")).entryList({"*~"}).size(), 0);
}
