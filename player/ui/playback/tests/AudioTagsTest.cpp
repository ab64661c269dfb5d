// Tags as the user meets them: the title of a tagged file, its lyrics as a subtitle, and the
// title template.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "PlaybackTestSupport.h"
#include "playlist/tags/TitleTemplate.h"
#include "subtitles/SmiAnalysis.h"
#include "tests/support/EnvGuard.h"

namespace {
// Makes four seconds of tone as an MP3 and, on request, tags it in two passes: ffmpeg writes
// title, artist and album, then Python adds the lyrics. A non-zero exit code of either tool gives
// false. Without tags the file has no title to offer, so the tests can expect its file name
// instead.
bool makeTagged(const QString& file, bool tags) {
  QProcess ffmpeg;
  QStringList args{"-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=d=4", "-c:a", "libmp3lame", "-id3v2_version", "3"};
  if (tags) args << "-metadata" << "title=노래" << "-metadata" << "artist=Çağrı" << "-metadata" << "album=Album";
  ffmpeg.start("ffmpeg", args << file);
  ffmpeg.waitForFinished(30000);
  if (ffmpeg.exitCode() != 0) return false;
  if (!tags) return true;
  QProcess py;
  // The doubled backslashes leave \n for Python to read inside its string, while the single ones
  // end the script's lines. The lyrics are thus three lines with an empty one in the middle.
  py.start("/usr/bin/python3", {"-c", QStringLiteral("from mutagen.id3 import ID3, USLT\nt = ID3('%1')\n"
                                                     "t.add(USLT(encoding=1, lang='kor', desc='', text='첫 줄\\n\\n셋째 줄'))\n"
                                                     "t.save(v2_version=3)\n")
                                          .arg(file)});
  py.waitForFinished(30000);
  return py.exitCode() == 0;
}
}  // namespace

TEST_F(PlaybackTest, ATaggedFileShowsItsTagTitleAndLyrics) {
  QTemporaryDir dir;
  const QString tagged = dir.filePath("tagged.mp3"), plain = dir.filePath("plain.mp3");
  ASSERT_TRUE(makeTagged(tagged, true));
  ASSERT_TRUE(makeTagged(plain, false));
  // Despite its name, 0 is the value that lets the tags' titles through; with 1, further down, the
  // file name is shown.
  SetOption(QStringLiteral("CannotGetTitleInfo"), 0);
  Play({tagged});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  const QString title = QString::fromUtf8("Çağrı - 노래(Album)");
  EXPECT_EQ(MainForm->FApplicationTitle, title + " - Rerudoza");
  EXPECT_EQ(MainForm->FSession.FCurrentMediaTitle, title);
  EXPECT_EQ(PlayListForm->GetCurrentTitle(tagged), title);
  TSmiAnalysis* lyrics = MainForm->GetSmiAnalysis(-1, false);
  ASSERT_NE(lyrics, nullptr);
  EXPECT_EQ(lyrics->FSmiFileName, "Lyric");
  ASSERT_GE(lyrics->ClassCount(), 1);
  const TMyWideStrings& entries = *lyrics->FClassList[0].SmiList;
  ASSERT_EQ(entries.GetCount(), 3);
  // Three entries for three lines: the empty middle line keeps its own. Entry 2's start is entry
  // 0's plus 2.
  EXPECT_EQ(EntryStart(entries, 0), 2130706432);
  EXPECT_EQ(EntryStart(entries, 2), 2130706434);

  Play({plain});
  // Running() alone could still be true for the file played before, so the wait also asks for the
  // new file's path.
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == plain; }, 10000));
  EXPECT_EQ(MainForm->FSession.FCurrentMediaTitle, "plain.mp3");
  EXPECT_NE(MainForm->GetSmiAnalysis(-1, false)->FSmiFileName, "Lyric");

  // Titles from tags are off unless the user asks for them.
  const QString copy = dir.filePath("copy.mp3");
  // The copy carries the same tags under another file name, so the title copy.mp3 can come from
  // the name alone.
  ASSERT_TRUE(QFile::copy(tagged, copy));
  SetOption(QStringLiteral("CannotGetTitleInfo"), 1);
  Play({copy});
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == copy; }, 10000));
  EXPECT_EQ(MainForm->FSession.FCurrentMediaTitle, "copy.mp3");
}

// An audio CD's track takes its title from the disc's CD-Text: artist, title, and the track
// number for a template.
TEST_F(PlaybackTest, AnAudioCdTrackIsNamedByItsCdText) {
  QTemporaryDir dir;
  QFile bin(dir.filePath(QStringLiteral("disc.bin")));
  ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
  // An audio sector is 2352 bytes and 75 of them make a second, so 300 sectors last four seconds:
  // two for each track in the toc below.
  bin.write(QByteArray(300 * 2352, '\x11'));
  bin.close();
  const QString toc = dir.filePath(QStringLiteral("disc.toc"));
  QFile t(toc);
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  // Both tracks are cut from the one bin file: the first from its start, the second from two
  // seconds in, each two seconds long.
  t.write("CD_DA\nCD_TEXT {\n LANGUAGE 0 {\n  TITLE \"Tones\"\n }\n}\n"
          "TRACK AUDIO\nCD_TEXT {\n LANGUAGE 0 {\n  TITLE \"First tone\"\n  PERFORMER \"Alpha\"\n }\n}\n"
          "FILE \"" + bin.fileName().toLocal8Bit() + "\" 0 00:02:00\n"
          "TRACK AUDIO\nCD_TEXT {\n LANGUAGE 0 {\n  TITLE \"Second\"\n  PERFORMER \"Beta\"\n }\n}\n"
          "FILE \"" + bin.fileName().toLocal8Bit() + "\" 00:02:00 00:02:00\n");
  // Closing writes out the buffered text, so the toc is whole on disk before its path is given to
  // the drive.
  t.close();
  EnvGuard drive("ZUV_DRIVE_G", toc.toLocal8Bit());
  int ms = -1, abit = 0;
  // An empty template gives performer and title in the default form. The disc's own title, Tones,
  // does not appear.
  EXPECT_EQ(MainForm->FSession.ReadAudioTags(QStringLiteral("G:\\Track02.cda"), QString(), nullptr, &ms, &abit, nullptr),
            QStringLiteral("Beta - Second"));
  EXPECT_EQ(abit, 1536);
  EXPECT_EQ(MainForm->FSession.ReadAudioTags(QStringLiteral("G:\\Track01.cda"), QStringLiteral("%tracknumber%. %title%"), nullptr,
                                   &ms, &abit, nullptr),
            QStringLiteral("1. First tone"));
  // A track the drive does not hold gives no title.
  EXPECT_EQ(MainForm->FSession.ReadAudioTags(QStringLiteral("G:\\Track09.cda"), QString(), nullptr, &ms, &abit, nullptr), QString());
  // Played, the track is titled so when the tags' titles are wanted.
  SetOption(QStringLiteral("CannotGetTitleInfo"), 0);
  Play({QStringLiteral("G:\\Track02.cda")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  EXPECT_EQ(MainForm->FSession.FCurrentMediaTitle, QStringLiteral("Beta - Second"));
}

// With album empty, $if falls to its third argument and $if2 to its second. $pad fills the four
// letters of Song with two dots up to six. Quoted text stays as written, and so does a field that
// is not in the map. The comma inside the artist's value does not split a function's arguments.
TEST(TitleTemplate, FieldsAndFunctions) {
  const QMap<QString, QString> fields{{"artist", "A, B"}, {"title", "Song"}, {"album", ""}, {"bitrate", "128"}};
  const struct {
    const char* format;
    const char* title;
  } cases[] = {{"%artist% - %title%", "A, B - Song"},
               {"$if(%album%,%album%,'no album')", "no album"},
               {"$upper(%title%) [%bitrate%k]", "SONG [128k]"},
               {"$if2(%album%,%artist%)", "A, B"},
               {"$pad(%title%,6,.)|", "Song..|"},
               {"'%title%' is %title%", "%title% is Song"},
               {"%unknown%", "%unknown%"}};
  for (const auto& c : cases) EXPECT_EQ(ExpandAudioTitle(QString::fromUtf8(c.format), fields), QString::fromUtf8(c.title)) << c.format;
}

// A file enqueued while another plays gives the playing one its list position in the title, as
// the enqueued one will show its own when it plays.
TEST_F(PlaybackTest, TheTitleTakesItsListPositionOnceTheListGrows) {
  QTemporaryDir dir;
  const QString first = dir.filePath("first.mp3"), second = dir.filePath("second.mp3");
  // Untagged files, so that the titles expected below are plain file names.
  ASSERT_TRUE(makeTagged(first, false));
  ASSERT_TRUE(makeTagged(second, false));
  Play({first});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  // A list of one file shows no position.
  EXPECT_EQ(MainForm->FApplicationTitle, "first.mp3 - Rerudoza");
  TMyWideStrings added;
  added.Add(second);
  PlayListForm->ListToList(added, true);  // as "/ADD" enqueues
  // Checked with no wait in between: ListToList must have renewed the title of the playing file by
  // the time it returns.
  EXPECT_EQ(MainForm->FApplicationTitle, "[1/2] first.mp3 - Rerudoza");
  EXPECT_EQ(MainForm->windowTitle(), MainForm->FApplicationTitle);
}
