/*
 * Drives the ID3v2 engine through its whole cycle: open a file, look at or change the frames,
 * commit or erase, then close. Reading is tested on tags built byte by byte, with odd flags, bad
 * ids and zlib data that inflates enormously, and on a tag written by mutagen. Writing is tested
 * on a real MP3, which TagLib and mutagen read back while an MD5 shows that the audio is
 * unchanged. Checks on a written file come after the block that holds the engine, because leaving
 * the block closes it.
 */
#include <gtest/gtest.h>
#include <zlib.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "TagFixtures.h"
#include "playlist/tags/Id3Engine.h"
#include "playlist/tags/TagCursor.h"

namespace {
constexpr unsigned kCp = 949;

// An ID3v2.4 frame: id, syncsafe size, a status byte of 0, the format flags, then the extras those
// flags call for and the data. The size counts the extras too, so one group byte before 8 bytes of
// text gives 9.
QByteArray frame4(const QByteArray& id, const QByteArray& data, char format = 0, const QByteArray& extras = {}) {
  return id + SyncSafeBytes(std::uint32_t(extras.size() + data.size())) + '\0' + format + extras + data;
}
// The tag size is syncsafe and covers frames and padding but not the 10-byte tag header.
QByteArray tag4(const QByteArray& frames, int padding = 20) {
  return QByteArray("ID3\4\0\0", 6) + SyncSafeBytes(std::uint32_t(frames.size() + padding)) + frames + QByteArray(padding, '\0');
}

// Encoding byte 0, for Latin-1, then the text without a terminator.
QByteArray text0(const char* text) { return QByteArray(1, '\0') + text; }

// Opens the engine on a file and closes it at the end of the scope, also when an ASSERT leaves the
// test early.
struct TOpenEngine {
  explicit TOpenEngine(const QString& file) : Engine(kCp) {
    Engine.SetFileName(file);
    Engine.SetActive(true);
  }
  ~TOpenEngine() { Engine.SetActive(false); }
  TID3Engine Engine;
};

// Names in stored order, so the tests check the sequence as well as the presence of frames.
QStringList frameNames(TID3Engine& e) {
  QStringList names;
  for (int i = 0; i < e.Frames().Count(); ++i) names << e.Frames().Items(i).Name();
  return names;
}
}  // namespace

TEST(Id3Engine, ImportsAnId3v1TagWhenThereIsNoId3v2) {
  TFixtureDir dir;
  const QString none = dir.Path("none.mp3");
  WriteWholeFile(none, QByteArray(1000, 'a'));
  {
    // A file without any tag still opens; it just has no frames.
    TOpenEngine o(none);
    EXPECT_TRUE(o.Engine.Active());
    EXPECT_EQ(o.Engine.Frames().Count(), 0);
  }
  // An ID3v1.1 record of 128 bytes: the comment has 28, then a zero byte marks that the next one
  // is the track, and the last byte is the genre.
  QByteArray record = "TAG" + QByteArray("Title").leftJustified(30, '\0') + QByteArray("Artist").leftJustified(30, '\0') +
                      QByteArray("Album").leftJustified(30, '\0') + "1999" + QByteArray("note").leftJustified(28, '\0') +
                      '\0' + char(4) + char(17);
  const QString v1 = dir.Path("v1.mp3");
  WriteWholeFile(v1, QByteArray(1000, 'a') + record);
  TOpenEngine o(v1);
  EXPECT_EQ(frameNames(o.Engine), QStringList({"TIT2", "TPE1", "TALB", "TYER", "COMM", "TRCK", "TIT1"}));
  EXPECT_EQ(o.Engine.Genre(), "(17) Rock");
  EXPECT_EQ(o.Engine.Track(), "4");
  // A tag made by the import starts with 250 bytes of padding.
  EXPECT_EQ(o.Engine.Padding(), 250);
  TLanguageID language;
  QString description, comment;
  ASSERT_TRUE(o.Engine.GetComment(language, description, comment, 0));
  // ID3v1 has neither a language nor a description for its comment, so the import supplies both.
  EXPECT_EQ(language, "ENG");
  EXPECT_EQ(description, "MAIN");
  EXPECT_EQ(comment, "note");
  EXPECT_TRUE(o.Engine.Header().ExtendedHeader.TagIsAnUpdate);
}

TEST(Id3Engine, FramesFlagsAndSmallRules) {
  TFixtureDir dir;
  // The data is 305 bytes, or 2 * 128 + 49, stored as 0 0 2 0x31. Read as a plain integer that
  // would be 561, and the walk would miss the next frame.
  const QByteArray comm = QByteArray("\0eng\0", 5) + QByteArray(300, 'c');  // syncsafe size above 127
  const QByteArray compressed = [] {
    const QByteArray text = QByteArray(1, '\0') + QByteArray(1000, 'z');
    // compressBound gives the worst-case size for the buffer. compress then puts the real size in
    // its place, and the buffer is cut to it.
    uLongf size = compressBound(text.size());
    QByteArray out(int(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.constData()), text.size());
    out.resize(int(size));
    return out;
  }();
  // Format 0x09 joins compression (0x08) with a data length indicator (0x01), whose four extra
  // bytes state the inflated size: 1 encoding byte + 1000 letters = 1001. Format 0x40 adds one
  // byte with the group id.
  const QByteArray frames = frame4("COMM", comm) + frame4("COMR", text0("x")) + frame4("TALB", compressed, 0x09, SyncSafeBytes(1001)) +
                            frame4("TIT2", text0("grouped"), 0x40, "\x07") + frame4("TPE1", text0("ok")) +
                            frame4("Txxx", text0("bad")) + frame4("TYER", text0("late"));
  const QString file = dir.Path("f.mp3");
  WriteWholeFile(file, tag4(frames) + QByteArray(500, 'a'));
  TOpenEngine o(file);
  // "Txxx" is not a valid id because of its small letters. It ends the walk, so TYER behind it is
  // not read either.
  EXPECT_EQ(frameNames(o.Engine), QStringList({"COMM", "COMR", "TALB", "TIT2", "TPE1"}));
  EXPECT_EQ(o.Engine.Album(), QString(1000, 'z'));
  EXPECT_TRUE(o.Engine.Frames().Items(2).Compress());
  EXPECT_EQ(o.Engine.Title(), "grouped");
  EXPECT_EQ(o.Engine.Frames().Items(3).GroupID(), 7);
  // COMR shares three letters with COMM but is not counted.
  EXPECT_EQ(o.Engine.CountFrames("COMM"), 1);
  // The returned index counts frames of the same kind, not places in the frame list: five frames
  // are there already, yet the second comment gets 1 and the first picture 0.
  EXPECT_EQ(o.Engine.AddComment("kor", "d", "second"), 1);
  EXPECT_EQ(o.Engine.AddComment("eng", "e", "third"), 2);
  QString mime, description;
  std::uint8_t type = 0;
  TMemoryStream image;
  TPointerStream png("PNGDATA", 7);
  EXPECT_EQ(o.Engine.AddPicture("image/PNG", "cover", 3, png), 0);
  EXPECT_TRUE(o.Engine.GetPicture(mime, description, type, image, 0));
  // The MIME type comes back in small letters.
  EXPECT_EQ(mime, "image/png");
  EXPECT_EQ(description, "cover");
  EXPECT_EQ(type, 3);
  EXPECT_FALSE(o.Engine.GetPicture(mime, description, type, image, 1));
  EXPECT_EQ(o.Engine.Frames().Items(0).GetDisplayName(), "Comments");
  o.Engine.SetPadding(-5);
  // Negative padding is taken as none.
  EXPECT_EQ(o.Engine.Padding(), 0);

  TID3Engine inactive(kCp);
  // An engine that was not opened refuses the frame with -1 and its list stays empty.
  EXPECT_EQ(inactive.AddComment("eng", "x", "y"), -1);
  EXPECT_EQ(inactive.Frames().Count(), 0);
  TID3TagRestrictions r;
  // 0x80 sets the top two bits to binary 10, which is the tag size restriction; the other
  // restrictions stay 0, and saving gives the same byte back.
  r.LoadFromByte(0x80);
  EXPECT_EQ(r.TagSize, sr32Frames_40KB);
  std::uint8_t back = 0;
  r.SaveToByte(back);
  EXPECT_EQ(back, 0x80);

  // A compressed frame that would inflate beyond the cap is dropped, not inflated.
  QByteArray bomb(64 << 20, '\0');
  uLongf size = compressBound(bomb.size());
  QByteArray packed(int(size), '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bomb.constData()), bomb.size(), 9);
  packed.resize(int(size));
  const QString bombFile = dir.Path("bomb.mp3");
  WriteWholeFile(bombFile, tag4(frame4("TIT2", packed, 0x09, SyncSafeBytes(64 << 20)) + frame4("TPE1", text0("after"))));
  TOpenEngine b(bombFile);
  // Unlike the bad id above, a refused frame does not end the walk: TPE1 behind it is still read.
  EXPECT_EQ(frameNames(b.Engine), QStringList({"TPE1"}));
}

// Many frames each under the per-frame cap may not together inflate beyond a few times the
// tag's own size.
TEST(Id3Engine, CompressedFramesShareOneBudgetPerTag) {
  TFixtureDir dir;
  // 15 MiB of zeros pack into very little. Forty such frames would inflate to 600 MiB.
  const QByteArray zeros(15 << 20, '\0');
  uLongf size = compressBound(zeros.size());
  QByteArray packed(int(size), '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(zeros.constData()), zeros.size(), 9);
  packed.resize(int(size));
  QByteArray frames = frame4("TIT2", text0("plain"));
  for (int i = 0; i < 40; ++i) frames += frame4("PRIV", packed, 0x09, SyncSafeBytes(15 << 20));
  frames += frame4("TPE1", text0("after"));
  const QString file = dir.Path("many.mp3");
  WriteWholeFile(file, tag4(frames));
  TOpenEngine o(file);
  qint64 held = 0;
  for (int i = 0; i < o.Engine.Frames().Count(); ++i) held += o.Engine.Frames().Items(i).Data().size();
  // 48 MiB leaves room for three inflated frames of 15 MiB at most. The data kept in memory is
  // measured, not the sizes the frames state.
  EXPECT_LE(held, qint64(48) << 20);
  EXPECT_EQ(frameNames(o.Engine).first(), "TIT2");
  // The plain frame at the end is still read after the budget has run out.
  EXPECT_EQ(frameNames(o.Engine).last(), "TPE1");
}

TEST(Id3Engine, CommitEraseAndId3v1) {
  TFixtureDir dir;
  const QString cover = dir.Cover();
  const QString file = dir.Make("c.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "3", "-metadata", "title=old"});
  const QString audio = AudioMd5(file);
  {
    TOpenEngine o(file);
    o.Engine.SetTitle("New title");
    o.Engine.SetArtist("Artist");
    o.Engine.SetTrack("5");
    o.Engine.SetGenre("(17) Rock");
    TFileStream picture(cover, fmOpenRead);
    o.Engine.AddPicture("image/jpeg", "front", 3, picture);
    // The picture was just added as the last frame. Compressing it makes the readers below inflate
    // it before its checksum can match.
    o.Engine.Frames().Items(o.Engine.Frames().Count() - 1).SetCompress(true);
    o.Engine.WriteID3V1 = true;
    o.Engine.Commit();
  }
  // No temporary file may stay behind in the directory after the commit.
  EXPECT_TRUE(QDir(dir.Path("")).entryList({"*~", "ID3TMP*"}).isEmpty());
  EXPECT_EQ(AudioMd5(file), audio);
  TTagLibView lib = ReadWithTagLib(file, "id3v2");
  EXPECT_EQ(lib.Title, "New title");
  EXPECT_EQ(lib.Artist, "Artist");
  EXPECT_EQ(lib.PictureSha1, Sha1Of(ReadWholeFile(cover)));
  TTagLibView v1 = ReadWithTagLib(file, "id3v1");
  EXPECT_EQ(v1.Title, "New title");
  // The ID3v2 text "(17) Rock" has to end up as a genre number in the ID3v1 record, which TagLib
  // turns back into the plain name.
  EXPECT_EQ(v1.Genre, "Rock");
  EXPECT_EQ(v1.Track, 5u);
  // A failed assert in the script ends it with a nonzero exit code, so the checks made inside
  // Python count here.
  ASSERT_EQ(RunMutagen(QStringLiteral("from mutagen.id3 import ID3\nt = ID3('%1')\nassert str(t['TIT2']) == 'New title'\n"
                                      "assert t.getall('APIC')[0].data == open('%2','rb').read()\n").arg(file, cover)),
            0);

  // Taken before the second commit: a smaller tag must fit the old space, leaving the file size as
  // it was.
  const qint64 size = QFileInfo(file).size();
  {
    TOpenEngine o(file);
    QString mime, description;
    std::uint8_t type = 0;
    TMemoryStream image;
    ASSERT_TRUE(o.Engine.GetPicture(mime, description, type, image, 0));
    EXPECT_EQ(Sha1Of(QByteArray(static_cast<const char*>(image.Memory()), image.GetSize())), Sha1Of(ReadWholeFile(cover)));
    o.Engine.SetTitle("T");  // smaller: written in place
    o.Engine.Commit();
  }
  EXPECT_EQ(QFileInfo(file).size(), size);
  EXPECT_EQ(ReadWithTagLib(file, "id3v2").Title, "T");
  {
    TOpenEngine o(file);
    // Erase works on the file directly; no Commit follows.
    o.Engine.Erase();
  }
  EXPECT_FALSE(ReadWithTagLib(file, "id3v2").Valid);
  EXPECT_EQ(AudioMd5(file), audio);
}

TEST(Id3Engine, ReadsWhatMutagenWrites) {
  TFixtureDir dir;
  // Version 0 tells ffmpeg to write no ID3v2 tag, so what is read below comes from mutagen alone.
  const QString file = dir.Make("m.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "0"});
  ASSERT_EQ(RunMutagen(QStringLiteral(R"(
from mutagen.id3 import ID3, TIT2, TALB, COMM, WXXX
t = ID3()
t.add(COMM(encoding=0, lang='eng', desc='long', text='c' * 400))
t.add(TIT2(encoding=0, text='After a long comment'))
t.add(WXXX(encoding=0, desc='home', url='http://example.org/'))
t.save('%1', v2_version=4)
)").arg(file)), 0);
  TOpenEngine o(file);
  EXPECT_EQ(o.Engine.Header().VersionNumber, 4);
  EXPECT_EQ(o.Engine.Title(), "After a long comment");
  TLanguageID language;
  QString description, comment, url;
  ASSERT_TRUE(o.Engine.GetComment(language, description, comment, 0));
  // The exact length shows that the frame size was read as syncsafe and that no terminator was
  // counted as text.
  EXPECT_EQ(comment.size(), 400);
  ASSERT_TRUE(o.Engine.GetURL(description, url, 0));
  EXPECT_EQ(description, "home");
  EXPECT_EQ(url, "http://example.org/");
}
