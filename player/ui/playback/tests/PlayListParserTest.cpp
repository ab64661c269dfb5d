// Playlist files as playlist entries: each format's rules and its damaged forms.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include "foundation/options/OptionVariables.h"
#include "foundation/zip/UnrarApi.h"
#include "player/ui/playback/PlayListParser.h"
#include "tests/support/RarBuilder.h"
#include "playlist/PlayListForm.h"
#include "platform/win32/FileNames.h"
#include "tests/support/ByteNamedFile.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ThreadProcessorClock.h"

namespace {

// Writes playlist files into a temporary folder, parses them and compares the entries that land in
// the form's FPlayList with what each format should give. The form, the parser and a host without
// a window are tied together in SetUp: the parser fills the form, and the form reaches the parser
// through the host's callback when a list is handed over. Most tests go through open, which also
// turns the string it is given into the entry to play first. Entries pile up in the form from one
// parse to the next, so a test with several lists clears it in between.
class PlayListParser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv, so they are static and outlive this
    // function. The application is made once and left alive, since the widgets of later tests need
    // it.
    static int argc = 1;
    static char name[] = "parser_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    InitializeOptionVariables();
  }
  void SetUp() override {
    Form = std::make_unique<TPlayListForm>(&Host);
    Parser = std::make_unique<TPlayListParser>(Form.get());
    // The lambda looks Parser up when it is called, so it uses the parser of the current test.
    Host.Parser = [this](int& index, QString& s, QString& old, const QString& ext) {
      return Parser->ParserPlayList(index, s, old, ext);
    };
  }
  // Makes the folders in the name as well, so "lists/a.m3u" works in an empty directory. The file
  // is closed on return, before anything parses it.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = Dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Opens a list as the player does: the list itself is the entry to replace.
  bool open(QString& s) {
    // s goes in as the list's path and, after a successful parse, comes out as the first entry to
    // play; old keeps the path that is being replaced. The extension is passed with its dot in
    // upper case, so "a.m3u" gives ".M3U", and a name without a suffix gives an empty string.
    QString old = s;
    int index = -1;
    return Parser->ParserPlayList(index, s, old, QFileInfo(s).suffix().isEmpty() ? QString() : u'.' + QFileInfo(s).suffix().toUpper());
  }
  QStringList names() const {
    QStringList out;
    for (int i = 0; i < Form->FPlayList->GetCount(); ++i) out << Form->GetListFileName(i);
    return out;
  }
  QStringList titles() const {
    QStringList out;
    for (int i = 0; i < Form->FPlayList->GetCount(); ++i) out << Form->FPlayList->Get2(i);
    return out;
  }

  // Members are destroyed in reverse order: the parser goes before the form it was given a pointer
  // to, and the form before its host.
  QTemporaryDir Dir;
  THeadlessPlayListHost Host;
  std::unique_ptr<TPlayListForm> Form;
  std::unique_ptr<TPlayListParser> Parser;
};

TEST_F(PlayListParser, M3uNamesTitlesAndComments) {
  // Backslashes become slashes, a name from the root or with a scheme is kept, and any other is
  // joined to the list's own folder. The comment and the empty line give no entry.
  QString s = write("lists/a.m3u", "#EXTM3U\r\n#EXTINF:12,Artist - Song, live\r\nsub\\one.mp3\r\n# a comment\r\n"
                                    "\\abs\\two.mp3\r\n\r\nhttp://host/three.mp3\r\n/root/four.mp3\r\n"
                                    "#EXTINF:3,Mix\r\nMy #EXTRA mix.mp3\r\n leading space.mp3\r\n");
  ASSERT_TRUE(open(s));
  const QString folder = Dir.filePath("lists");
  // Only lines that start with '#' are tags: a name may hold "#EXT", and keeps a leading space.
  EXPECT_EQ(names(), (QStringList{folder + "/sub/one.mp3", "/abs/two.mp3", "http://host/three.mp3", "/root/four.mp3",
                                  folder + "/My #EXTRA mix.mp3", folder + "/ leading space.mp3"}));
  // A title belongs to the next name only: the second EXTINF comes before the fifth name, so entry
  // 4 has it.
  EXPECT_EQ(Form->FPlayList->Get2(4), QStringLiteral("Mix"));
  // Only the first comma ends the duration; later ones are part of the title.
  EXPECT_EQ(Form->FPlayList->Get2(0), QStringLiteral("Artist - Song, live"));
  EXPECT_EQ(s, folder + "/sub/one.mp3");

  Form->FPlayList->Clear();
  QString utf8 = write("b.m3u8", QStringLiteral("#EXTINF:1,노래 제목\nsong.mp3\n").toUtf8());
  ASSERT_TRUE(open(utf8));
  EXPECT_EQ(titles(), QStringList{"노래 제목"});
}

// A list from another system names its files in their bytes: names that are no UTF-8 and names
// with U+FEFF are the files themselves, listed once however often the list names them.
TEST_F(PlayListParser, M3uNamesFilesInOtherEncodingsByTheirBytes) {
  const QByteArray folder = EncodeFileName(Dir.path()) + '/';
  // In the first name E9 is followed by a plain letter or a dot, which is not valid UTF-8; the
  // second holds the three bytes of U+FEFF in its middle, where they must not be dropped as a byte
  // order mark.
  for (const char* name : {"latin\xE9t\xE9.mp3", "bom\xEF\xBB\xBFname.mp3"}) ASSERT_TRUE(WriteByteNamedFile(folder + name, "mp3"));
  // The Latin list has three lines, two of them the same name; with this check on, two entries
  // remain.
  CheckPlayListDuplicate = true;
  for (const char* list : {"latin.m3u", "utf8.m3u8"}) {
    SCOPED_TRACE(list);
    Form->FPlayList->Clear();
    const bool latin = list[0] == 'l';
    QString s = write(QString::fromLatin1(list), latin ? QByteArray("#EXTM3U\r\nlatin\xE9t\xE9.mp3\r\nbom\xEF\xBB\xBFname.mp3\r\n"
                                                                     "latin\xE9t\xE9.mp3\r\n")
                                                          : QByteArray("#EXTM3U\nbom\xEF\xBB\xBFname.mp3\n"));
    ASSERT_TRUE(open(s));
    QList<QByteArray> bytes;
    // Compared as bytes on disk, because the text form of an undecodable name says little about
    // which file it opens.
    for (const QString& name : names()) bytes << EncodeFileName(name);
    const QList<QByteArray> want = latin ? QList<QByteArray>{folder + "latin\xE9t\xE9.mp3", folder + "bom\xEF\xBB\xBFname.mp3"}
                                         : QList<QByteArray>{folder + "bom\xEF\xBB\xBFname.mp3"};
    EXPECT_EQ(bytes, want);
  }
  // A name that names no file stays as the list's text gave it.
  Form->FPlayList->Clear();
  QString s = write(QStringLiteral("missing.m3u"), "gone\xE9.mp3\r\n");
  ASSERT_TRUE(open(s));
  ASSERT_EQ(names().size(), 1);
  // With no such file on disk the name is decoded as text, so encoding it again no longer gives
  // the lone byte E9.
  EXPECT_FALSE(EncodeFileName(names()[0]).contains('\xE9'));
}

TEST_F(PlayListParser, PlsAndVuvWithTheirFields) {
  QString pls = write("a.pls", "[playlist]\nNumberOfEntries=2\nFile1=x.mp3\nTitle1=First\nLength1=100\n"
                               "File2=http://radio/stream\nTitle2=Radio\n");
  ASSERT_TRUE(open(pls));
  EXPECT_EQ(names(), (QStringList{Dir.filePath("x.mp3"), "http://radio/stream"}));
  EXPECT_EQ(titles(), (QStringList{"First", "Radio"}));
  EXPECT_EQ(Form->FPlayList->GetRunTime(0), 100);

  Form->FPlayList->Clear();
  QByteArray vuv = QByteArray("\xFF\xFE");
  const QString text = QStringLiteral("[playlist]\r\nFile1=a.avi\r\nTitle1=A\r\nPlayed1=1\r\nSize1=5000000000\r\n"
                                      "Image1=http://img/a.jpg\r\nExtAPI1=ext-a\r\nFile2=b.avi\r\nFile3=c.avi\r\nCurrentIndex=1\r\n");
  // Each QString unit is two bytes, hence size times two. The units are in the machine's own
  // order, which matches the FF FE mark on a little-endian one.
  vuv.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);  // UTF-16 passes the text test
  QString v = write("list.vuv", vuv);
  ASSERT_TRUE(open(v));
  ASSERT_EQ(Form->FPlayList->GetCount(), 3);
  // Played1=1 is held as a non-null object pointer on the entry.
  EXPECT_NE(Form->FPlayList->GetObj(0), nullptr);
  // The size does not fit in 32 bits, so a narrower field anywhere on the way would show here.
  EXPECT_EQ(Form->FPlayList->GetFileSize(0), 5000000000LL);
  EXPECT_EQ(Form->FPlayList->GetItem(0)->ImageURL(), QStringLiteral("http://img/a.jpg"));
  EXPECT_EQ(Form->FPlayList->GetItem(0)->ExtedAPI(), QStringLiteral("ext-a"));
  EXPECT_EQ(Form->OldPlayList->ItemIndex(), 1);

  Form->FPlayList->Clear();
  // Lists without a [playlist] header are read too. File3 is missing, so reading stops after two
  // and File4 is left out.
  QString bare = write("bare.pls", "File1=one.mp3\nFile2=two.mp3\nnothing\nFile4=four.mp3\n");
  ASSERT_TRUE(open(bare));
  EXPECT_EQ(names(), (QStringList{Dir.filePath("one.mp3"), Dir.filePath("two.mp3")}));
}

// An entry's keys may stand anywhere in the list: each entry gets what its lines give, however
// late they come, the first line of a key counts, and the list ends at the first entry without
// a file (an entry without a title shows its file's name).
TEST_F(PlayListParser, PlsKeysInAnyOrder) {
  // Each wanted line reads path, title, run time, size, image, ExtAPI value and played mark,
  // parted by bars. In "section over names" File1 and Length1 come from the section, while File2
  // and Title2, which stand outside it, still fill entry 2. In "no section" the names and titles
  // are found but Length1=6 is not taken, so the run time is 0.
  const struct {
    const char* name;
    const char* text;
    QStringList want;
  } cases[] = {
      {"reversed", "[playlist]\nTitle2=Two\nFile3=/m/c.mp3\nLength1=10\nFile2=/m/b.mp3\nFile1=/m/a.mp3\nTitle1=One\nTitle3=Three\n",
       {"/m/a.mp3|One|10|0|||0", "/m/b.mp3|Two|0|0|||0", "/m/c.mp3|Three|0|0|||0"}},
      {"late file", "[playlist]\nFile1=/m/a.mp3\nFile2=/m/b.mp3\nFile4=/m/d.mp3\nTitle4=D\nNumberOfEntries=4\nFile3=/m/c.mp3\n",
       {"/m/a.mp3|a.mp3|0|0|||0", "/m/b.mp3|b.mp3|0|0|||0", "/m/c.mp3|c.mp3|0|0|||0", "/m/d.mp3|D|0|0|||0"}},
      {"missing entry", "[playlist]\nFile1=/m/a.mp3\nFile2=/m/b.mp3\nFile4=/m/d.mp3\nTitle4=D\n",
       {"/m/a.mp3|a.mp3|0|0|||0", "/m/b.mp3|b.mp3|0|0|||0"}},
      {"first line counts", "[playlist]\nFile1=/m/a.mp3\nTitle1=A\nFile1=/m/z.mp3\nTitle1=Z\nLength1=3\nLength1=4\n",
       {"/m/a.mp3|A|3|0|||0"}},
      {"rare fields late", "[playlist]\nImage2=i2\nFile1=/m/a.mp3\nFile2=/m/b.mp3\nSize1=7\nPlayed2=1\nExtAPI1=e1\nSize1=8\n",
       {"/m/a.mp3|a.mp3|0|7||e1|0", "/m/b.mp3|b.mp3|0|0|i2||1"}},
      {"section over names", "File1=/m/outside.mp3\nTitle2=Named\n[playlist]\nFile1=/m/inside.mp3\nLength1=5\n[other]\n"
                             "Length1=9\nFile2=/m/named.mp3\n",
       {"/m/inside.mp3|inside.mp3|5|0|||0", "/m/named.mp3|Named|0|0|||0"}},
      {"no section", "File2=/m/b.mp3\nTitle1=A\nFile1=/m/a.mp3\nLength1=6\n", {"/m/a.mp3|A|0|0|||0", "/m/b.mp3|b.mp3|0|0|||0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form->FPlayList->Clear();
    QString s = write(QStringLiteral("keys.pls"), c.text);
    ASSERT_TRUE(open(s));
    QStringList got;
    const TMyWideStrings& list = *Form->FPlayList;
    for (int i = 0; i < list.GetCount(); ++i) {
      const PMyWStringItem item = list.GetItem(i);
      got << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                 .arg(list.Get(i), list.Get2(i), QString::number(list.GetRunTime(i)), QString::number(list.GetFileSize(i)),
                      item->ImageURL(), item->ExtedAPI())
                 .arg(qint64(reinterpret_cast<std::intptr_t>(list.GetObj(i))));
    }
    EXPECT_EQ(got.join(u'\n').toStdString(), c.want.join(u'\n').toStdString());
    // The caller's string becomes the path of entry 1, wherever its line stands in the file.
    EXPECT_EQ(s, c.want.front().section(u'|', 0, 0));
  }
}

TEST_F(PlayListParser, CueTracksAsClipRanges) {
  QString one = write("disc/d.cue", "REM GENRE Rock\nPERFORMER \"Band\"\nTITLE \"Disc\"\nFILE \"disc.wav\" WAVE\n"
                                    "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                                    "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 04:30:50\n"
                                    "  TRACK 03 AUDIO\n    PERFORMER \"Guest\"\n    TITLE \"Three\"\n    INDEX 01 09:01:10\n");
  ASSERT_TRUE(open(one));
  const QString wav = Dir.filePath("disc/disc.wav");
  // Ranges are in whole seconds: 04:30:50 is 4 * 60 + 30 = 270, its 50 frames dropped, and
  // 09:01:10 is 541. Each track ends where the next one starts, and an end of 0 means the end of
  // the file.
  EXPECT_EQ(names(), (QStringList{"<0,270>" + wav, "<270,541>" + wav, "<541,0>" + wav}));
  // A track without its own PERFORMER takes the one of the disc; track 3 has its own.
  EXPECT_EQ(titles(), (QStringList{"Band - One", "Band - Two", "Guest - Three"}));

  Form->FPlayList->Clear();
  QString two = write("two.cue", "FILE \"a.flac\" WAVE\n TRACK 01 AUDIO\n  TITLE \"A1\"\n  INDEX 01 00:00:00\n"
                                 " TRACK 02 AUDIO\n  TITLE \"A2\"\n  INDEX 00 02:58:00\n  INDEX 01 03:00:00\n"
                                 "FILE \"b.flac\" WAVE\n TRACK 03 AUDIO\n  TITLE \"B1\"\n  INDEX 01 00:00:00\n");
  ASSERT_TRUE(open(two));
  // INDEX 00 marks the gap before a track: track 1 ends there, at 178 s, and track 2 starts at its
  // INDEX 01, at 180 s. Track 2 is the last of its file, so its end is 0 although another track
  // follows in b.flac.
  EXPECT_EQ(names(), (QStringList{"<0,178>" + Dir.filePath("a.flac"), "<180,0>" + Dir.filePath("a.flac"),
                                  "<0,0>" + Dir.filePath("b.flac")}));

  // Times no int holds in seconds, or negative, are damage: they count as 0.
  Form->FPlayList->Clear();
  QString vast = write("vast.cue", "FILE \"c.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:10:00\n"
                                  " TRACK 02 AUDIO\n  INDEX 01 99999999:00:00\n TRACK 03 AUDIO\n  INDEX 01 -5:00:00\n");
  ASSERT_TRUE(open(vast));
  const QString c = Dir.filePath("c.wav");
  // 99999999 minutes are about 6 thousand million seconds, more than a 32-bit int holds. With that
  // start counted as 0, track 1 gets the end 0, and tracks 2 and 3 both come to <0,0>, which is
  // listed once.
  EXPECT_EQ(names(), (QStringList{"<10,0>" + c, "<0,0>" + c}));
}

TEST_F(PlayListParser, AsxFamilyAndShortcuts) {
  QString asx = write("x.asx", "<ASX version=\"3.0\">\n<TITLE>The list</TITLE>\n<ENTRY>\n<TITLE>\"Song\"</TITLE>\n"
                               "<AUTHOR>Someone</AUTHOR>\n<REF HREF=\"mms://media.host/a.wmv\" />\n</ENTRY>\n"
                               "<ENTRY><TITLE>Split</TITLE><REF HREF=\n\"clips/b.wmv\"/></ENTRY>\n"
                               "<ENTRY><REF HREF=\"http://web.host/c.mp3\"/></ENTRY>\n</ASX>\n");
  ASSERT_TRUE(open(asx));
  // The second HREF has its value on the next line and is still found, then joined to the list's
  // folder.
  EXPECT_EQ(names(), (QStringList{"mms://media.host/a.wmv", Dir.filePath("clips/b.wmv"), "http://web.host/c.mp3"}));
  // Quotes around a title are taken off, and the title of the whole list is not given to the first
  // entry. The third entry has no title of its own, so only two are compared.
  EXPECT_EQ(titles().mid(0, 2), (QStringList{"Song", "Split"}));

  Form->FPlayList->Clear();
  QString url = write("site.url", "[InternetShortcut]\r\nURL=http://example.host/live.asf\r\n");
  ASSERT_TRUE(open(url));
  EXPECT_EQ(names(), QStringList{"http://example.host/live.asf"});
}

// Long lists in their awkward forms: an ASX written on one line, a PLS without titles and a CUE
// sheet of many tracks over one file give every entry, each ASX entry with its own title.
TEST_F(PlayListParser, LongListsGiveEveryEntry) {
  constexpr int kEntries = 20000;
  QByteArray asx = "<asx version=\"3.0\">";
  QByteArray pls = "[playlist]\n";
  QByteArray cue = "FILE \"a.wav\" WAVE\n";
  QStringList asxNames, asxTitles, plsNames;
  for (int i = 0; i < kEntries; ++i) {
    const QByteArray n = QByteArray::number(i);
    asx += "<entry><title>t" + n + "</title><ref href=\"http://h/" + n + ".mp3\"/></entry>";
    asxNames << "http://h/" + n + ".mp3";
    asxTitles << "t" + n;
    pls += "File" + QByteArray::number(i + 1) + "=" + n + ".mp3\n";
    plsNames << Dir.filePath(n + ".mp3");
    // Tracks a frame apart: a second holds 75 of them, with the same name in the list.
    cue += "  TRACK " + QByteArray::number(i + 1) + " AUDIO\n    INDEX 01 " + QByteArray::number(i / 4500) + ":" +
           QByteArray::number(i / 75 % 60) + ":" + QByteArray::number(i % 75) + "\n";
  }
  QString one = write("one.asx", asx + "</asx>");
  ASSERT_TRUE(open(one));
  EXPECT_EQ(names(), asxNames);
  EXPECT_EQ(titles(), asxTitles);

  Form->FPlayList->Clear();
  QString plain = write("plain.pls", pls + "NumberOfEntries=" + QByteArray::number(kEntries) + "\n");
  ASSERT_TRUE(open(plain));
  EXPECT_EQ(names(), plsNames);

  Form->FPlayList->Clear();
  QString sheet = write("many.cue", cue);
  ASSERT_TRUE(open(sheet));
  // Each track runs from its second to the next track's; a name already listed is not added again.
  const QString wav = Dir.filePath("a.wav");
  QStringList want;
  for (int i = 0; i < kEntries; ++i) {
    // Tracks 0 to 73 all give <0,0>, track 74 gives <0,1> and track 75 starts <1,1>, so 20000
    // tracks leave some two names for each second. That keeps the linear search in want cheap.
    const QString name = QStringLiteral("<%1,%2>").arg(i / 75).arg(i + 1 < kEntries ? (i + 1) / 75 : 0) + wav;
    if (want.isEmpty() || !want.contains(name)) want << name;
  }
  EXPECT_EQ(names(), want);
}

// Sheets of many tracks of one file read in time linear in their tracks, even when each track
// repeats one far before it (the duplicate check finds it) or none has an index.
TEST_F(PlayListParser, ManyTracksOfOneFileReadInLinearTime) {
  auto sheetOf = [](int tracks, bool indexed) {
    QByteArray cue = "FILE \"a.wav\" WAVE\n";
    for (int i = 0; i < tracks; ++i) {
      cue += "  TRACK " + QByteArray::number(i + 1) + " AUDIO\n";
      // The seconds start again halfway, so each track of the second half has the same range as
      // the one tracks / 2 before it: a search back through the list would have to go that far
      // every time.
      const int second = i % (tracks / 2);
      if (indexed) cue += "    INDEX 01 " + QByteArray::number(second / 60) + ":" + QByteArray::number(second % 60) + ":00\n";
    }
    return cue;
  };
  auto seconds = [&](int tracks, bool indexed) {
    Form->FPlayList->Clear();
    QString sheet = write("sheet.cue", sheetOf(tracks, indexed));
    // The clock starts after the sheet is written, and counts this thread's processor time, so
    // disk waits and other processes weigh little.
    const TThreadProcessorClock clock;
    // A sheet without any index may be refused; only its time matters then.
    EXPECT_TRUE(open(sheet) || !indexed);
    // The floor keeps the ratio below meaningful when the small sheet takes next to no time.
    return std::max(clock.Seconds(), 0.005);
  };
  for (bool indexed : {true, false}) {
    const double small = seconds(12500, indexed), large = seconds(100000, indexed);
    // The large sheet has 8 times the tracks: linear work gives a ratio near 8, quadratic work one
    // near 64, and 16 leaves room for noise.
    EXPECT_LT(large / small, 16.0) << indexed << ": " << small << " s, then " << large << " s";
  }
}

TEST_F(PlayListParser, ZipMembersByMediaExtension) {
  const QString zipFile = Dir.filePath("pack.zip");
  write("in/movie.mp4", "x");
  write("in/cover.jpg", "x");
  write("in/second.avi", "x");
  ASSERT_EQ(QProcess::execute("zip", {"-j", "-q", zipFile, Dir.filePath("in/movie.mp4"), Dir.filePath("in/cover.jpg"),
                                      Dir.filePath("in/second.avi")}),
            0);
  QString s = zipFile;
  ASSERT_TRUE(open(s));
  // The number after the comma is the member's place among all members, not among the listed ones:
  // the picture holds place 1, so the second film is 2.
  EXPECT_EQ(names(), (QStringList{"zip://" + zipFile + ",0", "zip://" + zipFile + ",2"}));
  EXPECT_EQ(titles(), (QStringList{"movie.mp4", "second.avi"}));
  EXPECT_EQ(s, "zip://" + zipFile + ",0");
}

// A RAR archive lists its media members as rar:// entries by their place in the archive, titled
// with the member's own name; pictures and texts are left out.
TEST_F(PlayListParser, RarMembersByMediaExtension) {
  // Has to come before the first archive is opened, as the parser reads RAR files through this
  // module.
  RegisterUnrarModule();
  const QString rarFile = Dir.filePath("pack.rar");
  QFile f(rarFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(RarStored({{"movie.mp4", "x"}, {"cover.jpg", "x"}, {"notes.txt", "x"}, {"dir\\second.avi", "x"}}));
  f.close();
  QString s = rarFile;
  ASSERT_TRUE(open(s));
  // The picture and the text take places 1 and 2, so the film in the folder is number 3; its title
  // drops the folder.
  EXPECT_EQ(names(), (QStringList{"rar://" + rarFile + ",0", "rar://" + rarFile + ",3"}));
  EXPECT_EQ(titles(), (QStringList{"movie.mp4", "second.avi"}));
  EXPECT_EQ(s, "rar://" + rarFile + ",0");
  // A file that is no archive gives nothing and stays what it was.
  QString bad = write("bad.rar", "Rar! not really");
  EXPECT_FALSE(open(bad));
  EXPECT_EQ(bad, Dir.filePath("bad.rar"));
}

TEST_F(PlayListParser, RandomModeStartsAtARandomEntry) {
  Host.FPlayNextMode = 2;
  std::set<QString> starts;
  // The loop ends as soon as both names have come first. If each is equally likely, 40 rounds that
  // all start with the same one are practically impossible.
  for (int round = 0; round < 40 && starts.size() < 2; ++round) {
    Form->FPlayList->Clear();
    QString s = write("r.m3u", "a.mp3\nb.mp3\n");
    ASSERT_TRUE(open(s));
    starts.insert(s);
  }
  EXPECT_EQ(starts.size(), 2u);
}

TEST_F(PlayListParser, RefusalsAndDamage) {
  QString local = QStringLiteral("http://127.0.0.1:1234/list.m3u");
  EXPECT_FALSE(open(local));
  // The length is given because the text holds a zero byte, at which the constructor would
  // otherwise stop. Such bytes mark the file as no text, so even its good first line gives
  // nothing.
  QString binary = write("bin.m3u", QByteArray("a.mp3\n\0\x01\x02", 9));
  EXPECT_FALSE(open(binary));
  QString missing = Dir.filePath("none.m3u");
  EXPECT_FALSE(open(missing));
  // A refusal leaves the caller's string as it was, so it can still be treated as a plain file
  // name.
  EXPECT_EQ(missing, Dir.filePath("none.m3u"));
  // The content would do for a list; it is the extension that rules it out.
  QString other = write("notes.txt", "a.mp3\n");
  EXPECT_FALSE(open(other));
  QString badZip = write("bad.zip", "PK\x03\x04 not really");
  EXPECT_FALSE(open(badZip));
  for (const char* broken : {"[playlist]\nFile1=\n", "FILE \"x.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 99:99\nTRACK",
                             "<ASX><REF HREF=\"", "<TITLE>unclosed\n<REF HREF", "\xEF\xBB\xBF#EXTINF\n"}) {
    for (const char* ext : {"pls", "cue", "asx", "m3u"}) {
      QString s = write(QStringLiteral("broken.%1").arg(ext), broken);
      // The result is ignored on purpose: each damaged text is read under each extension, also
      // those of other formats, and what counts is that the parse comes to an end.
      open(s);
    }
  }
  // The list is not cleared between the 20 parses, so the damage has to give less than one entry
  // for each.
  EXPECT_TRUE(Form->FPlayList->GetCount() < 20);
}

TEST_F(PlayListParser, RemoteListsResolveByUrlAndNameNoLocalFiles) {
  TLoopbackHttpServer server;
  server.Serve("/music/list.m3u", QByteArray("#EXTINF:1,Rel\nsongs/a.mp3\n../b.mp3\n/top/c.mp3\n\\\\server\\share\\d.mp3\n"
                                             "file:///etc/passwd\nC:\\e.mp3\nhttp:/nohost.mp3\nhttp://other.host/f.mp3\n"
                                             "zip:///local.zip,3\nrar:///home/x.rar,1\ndvd:///folder\nCDA://D,2\nmms://other.host/g\n"));
  // By name: the loopback address is the player's own web interface, which is never parsed.
  const auto url = [&](const char* path) { return server.Url(path).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")); };
  QString s = url("/music/list.m3u");
  ASSERT_TRUE(open(s));
  const QString base = url("");
  // Archive members, discs and CD tracks are local things too.
  EXPECT_EQ(names(), (QStringList{base + "/music/songs/a.mp3", base + "/b.mp3", "http://other.host/f.mp3", "mms://other.host/g"}));
  EXPECT_EQ(Form->FPlayList->Get2(0), QStringLiteral("Rel"));
  QString media = url("/video.mp4");
  EXPECT_FALSE(open(media));  // probed, but no list
  // One request for the list and one to probe the video: the entries themselves are not fetched
  // while parsing.
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(PlayListParser, ASavedCopyOfARemoteListIsParsedAsThatList) {
  write("copy.m3u", "a.mp3\n/etc/hostname\n");
  // The origin makes the local copy follow the rules of a remote list: "a.mp3" is joined to the
  // origin's folder instead of the temporary one, and the path from the root is dropped.
  Parser->ListOrigin = QStringLiteral("http://h.example/dir/list");
  QString s = Dir.filePath("copy.m3u");
  ASSERT_TRUE(open(s));
  EXPECT_EQ(names(), QStringList{QStringLiteral("http://h.example/dir/a.mp3")});
  EXPECT_TRUE(Parser->ListOrigin.isEmpty());  // for one parse only
  Form->FPlayList->Clear();
  write("copy.cue", "PERFORMER \"P\"\nFILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                    "FILE \"/etc/x.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:10:00\n");
  // Set again because the parse before used it up; without it the sheet would be read as a local
  // one.
  Parser->ListOrigin = QStringLiteral("http://h.example/dir/list");
  QString cue = Dir.filePath("copy.cue");
  ASSERT_TRUE(open(cue));
  // The second FILE is a local path and gives no entry, but the index of its track, at 10 s, still
  // ends track 1.
  EXPECT_EQ(names(), QStringList{QStringLiteral("<0,10>http://h.example/dir/a.wav")});
}

TEST_F(PlayListParser, ListsHandedOverByTheWindow) {
  // The playlist window's list hand-over gives playlist files to the parser.
  write("x.m3u", "one.mp3\ntwo.mp3\n");
  TMyWideStrings dropped;
  dropped.Add(Dir.filePath("x.m3u"));
  dropped.Add(Dir.filePath("three.mp3"));
  Form->ListToList(dropped, true);
  // The list's entries stand where the list itself stood, before the plain file that followed it.
  EXPECT_EQ(names(), (QStringList{Dir.filePath("one.mp3"), Dir.filePath("two.mp3"), Dir.filePath("three.mp3")}));
  // A list the parser refuses is an entry like any other name.
  write("bad.m3u", QByteArray("\0\0", 2));
  TMyWideStrings refused;
  refused.Add(Dir.filePath("bad.m3u"));
  Form->ListToList(refused, false);
  // Entries 0 to 2 are from the first hand-over, so the refused list itself is entry 3.
  EXPECT_EQ(Form->GetListFileName(3), Dir.filePath("bad.m3u"));
}

}  // namespace
