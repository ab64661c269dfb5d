// listdump against a small parser of each playlist format written here from the formats' own
// descriptions (M3U, PLS, ASX as XML, internet shortcuts, CUE sheets, ZIP through Python).
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>
#include <tuple>
#include <gtest/gtest.h>
#include "tests/support/TestChildProcess.h"

namespace {

// Run times are left out of the comparison, because the parsers below do not read them; listdump()
// hands them over separately.
struct TItem {
  QString Name, Title;
  bool operator==(const TItem& o) const { return Name == o.Name && Title == o.Title; }
};
// GoogleTest finds this by its name and prints items readably when a comparison of lists fails.
void PrintTo(const TItem& i, std::ostream* os) { *os << i.Name.toStdString() << " | " << i.Title.toStdString(); }
using TItems = std::vector<TItem>;

// Turns a name from a list into the form the tool should report. In the folder /t/l,
// "songs\one.mp3" becomes "/t/l/songs/one.mp3", while "/abs/two.mp3" and names holding "://" get
// no folder in front.
QString resolve(const QString& folder, QString name) {
  name.replace(u'\\', u'/');
  return name.startsWith(u'/') || name.contains(QStringLiteral("://")) ? name : folder + u'/' + name;
}

QString text(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // Lists the tool writes start with the UTF-16 little-endian mark, while those written by the
  // tests are UTF-8 without one. The two bytes of the mark are skipped and the rest is halved into
  // 16-bit units.
  if (bytes.startsWith("\xFF\xFE"))
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  return QString::fromUtf8(bytes);
}

QStringList lines(const QString& path) {
  QStringList out = text(path).split(u'\n');
  // Trimming also removes the carriage return left by splitting at the line feed, and the
  // indentation of CUE lines, so the parsers can test how a line starts.
  for (QString& l : out) l = l.trimmed();
  return out;
}

// A path without a slash comes back whole, since -1 + 1 starts at the first character.
QString baseName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// #EXTINF:duration,title before an entry; other "#" lines are comments.
TItems m3u(const QString& path) {
  TItems items;
  QString title;
  for (const QString& l : lines(path)) {
    // Cuts at the first comma only, so a title may hold further commas. This must come before the
    // next test, which drops lines starting with "#".
    if (l.startsWith(QStringLiteral("#EXTINF:"))) title = l.mid(l.indexOf(u',') + 1);
    if (l.isEmpty() || l.startsWith(u'#')) continue;
    const QString name = resolve(QFileInfo(path).absolutePath(), l);
    items.push_back({name, title.isEmpty() ? baseName(name) : title});
    // A title belongs to the next entry alone. Without this, "three.mp3" after the radio address
    // would also be called "Radio".
    title.clear();
  }
  return items;
}

// [playlist] with FileN and TitleN.
TItems pls(const QString& path) {
  QMap<QString, QString> values;
  for (const QString& l : lines(path))
    if (l.contains(u'=')) values[l.left(l.indexOf(u'=')).toLower()] = l.mid(l.indexOf(u'=') + 1);
  TItems items;
  // Counts up from 1 and stops at the first missing number; NumberOfEntries is not consulted.
  for (int n = 1; values.contains(QStringLiteral("file%1").arg(n)); ++n) {
    const QString name = resolve(QFileInfo(path).absolutePath(), values[QStringLiteral("file%1").arg(n)]);
    const QString title = values.value(QStringLiteral("title%1").arg(n));
    items.push_back({name, title.isEmpty() ? baseName(name) : title});
  }
  return items;
}

// Each ENTRY's REF elements, titled by the entry's TITLE.
TItems asx(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&f);
  TItems items;
  QString title;
  bool inEntry = false;
  while (!xml.atEnd()) {
    xml.readNext();
    // Tags and attribute names are compared in upper case, because ASX files spell them either way
    // while the XML reader keeps the case.
    const QString tag = xml.name().toString().toUpper();
    // Clearing the title here keeps an entry without a TITLE from taking over the one before it.
    if (xml.isStartElement() && tag == u"ENTRY") inEntry = true, title.clear();
    if (xml.isEndElement() && tag == u"ENTRY") inEntry = false;
    // The list has a TITLE of its own outside the entries, "All" in the test's file, and inEntry
    // keeps it from naming an item.
    if (xml.isStartElement() && tag == u"TITLE" && inEntry) title = xml.readElementText();
    if (xml.isStartElement() && tag == u"REF") {
      QString href;
      for (const auto& a : xml.attributes())
        if (a.name().toString().toUpper() == u"HREF") href = a.value().toString();
      const QString name = resolve(QFileInfo(path).absolutePath(), href);
      items.push_back({name, title.isEmpty() ? baseName(name) : title});
    }
  }
  // The loop ends on malformed XML as well as at the true end, so the error has to be asked for
  // afterwards.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return items;
}

// Tracks from INDEX 01 to the next track's first index in the same file, in whole seconds.
TItems cue(const QString& path) {
  struct TTrack {
    QString File, Title, Performer;
    int Start = 0, FirstIndex = 0;
  };
  std::vector<TTrack> tracks;
  // The current file and the disc's performer. A new track copies both, and a PERFORMER line after
  // the first TRACK changes that track only.
  QString file, performer;
  const auto quoted = [](const QString& l) { return l.section(u'"', 1, 1); };
  // Reads minutes and seconds and drops the frames: "04:30:50" gives 4 * 60 + 30 = 270.
  const auto seconds = [](const QString& t) { return t.section(u':', 0, 0).toInt() * 60 + t.section(u':', 1, 1).toInt(); };
  for (const QString& l : lines(path)) {
    if (l.startsWith(QStringLiteral("FILE "))) file = QFileInfo(path).absolutePath() + u'/' + quoted(l);
    else if (l.startsWith(QStringLiteral("TRACK "))) tracks.push_back({file, QString(), performer, -1, -1});
    else if (l.startsWith(QStringLiteral("PERFORMER "))) (tracks.empty() ? performer : tracks.back().Performer) = quoted(l);
    else if (l.startsWith(QStringLiteral("TITLE ")) && !tracks.empty()) tracks.back().Title = quoted(l);
    else if (l.startsWith(QStringLiteral("INDEX ")) && !tracks.empty()) {
      const int at = seconds(l.section(u' ', 2, 2));
      // The -1 a track starts with means that no index has been seen, so a pregap's INDEX 00 is
      // kept as the end of the track before, while Start waits for INDEX 01.
      if (tracks.back().FirstIndex < 0) tracks.back().FirstIndex = at;
      if (l.section(u' ', 1, 1) == u"01") tracks.back().Start = at;
    }
  }
  TItems items;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // An end of 0 stands for playing to the end of the file, used for the last track and for one
    // whose successor lies in another file. In the two-file sheet below the tracks get <0,180>,
    // <180,0> and <0,0>.
    const int end = i + 1 < tracks.size() && tracks[i + 1].File == tracks[i].File ? tracks[i + 1].FirstIndex : 0;
    items.push_back({QStringLiteral("<%1,%2>").arg(tracks[i].Start).arg(end) + tracks[i].File,
                     tracks[i].Performer + QStringLiteral(" - ") + tracks[i].Title});
  }
  return items;
}

// The archive's members as Python lists them, media files only.
TItems zip(const QString& path) {
  QProcess py;
  // Prints one member to a line, in the order of the archive's directory.
  py.start(QStringLiteral("python3"), {"-c", "import sys,zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)", path});
  EXPECT_TRUE(py.waitForFinished(30000));
  const QStringList members = QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  TItems items;
  // The number i counts the skipped members and folders too, since the address names a position in
  // the whole archive and not among the media files.
  for (int i = 0; i < members.size(); ++i) {
    const QString ext = QFileInfo(members[i]).suffix().toLower();
    if (ext == u"mp4" || ext == u"mkv" || ext == u"mp3")
      items.push_back({QStringLiteral("zip://%1,%2").arg(path).arg(i), baseName(members[i])});
  }
  return items;
}

// Runs the tool and returns its items. The pointers are optional outputs; runtimes is appended to
// and not cleared, so callers pass an empty vector.
TItems listdump(const QString& path, QString* play = nullptr, const QStringList& save = {}, QString* saved = nullptr,
                std::vector<int>* runtimes = nullptr) {
  QProcess p;
  // The save options go before the list, as the tool takes them only in the order "--save FORMAT
  // OUT FILE".
  p.start(QStringLiteral(LISTDUMP), save + QStringList{path});
  EXPECT_TRUE(p.waitForFinished(60000));
  const QJsonObject out = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  // Output that is no JSON gives an empty object, so a crash or a timeout fails here as well.
  EXPECT_TRUE(out.value("ok").toBool()) << path.toStdString();
  if (play) *play = out.value("play").toString();
  if (saved) *saved = out.value("saved").toString();
  TItems items;
  for (const QJsonValue& v : out.value("items").toArray()) {
    items.push_back({v.toObject().value("name").toString(), v.toObject().value("title").toString()});
    if (runtimes) runtimes->push_back(v.toObject().value("runtime").toInt());
  }
  return items;
}

class ListDump : public ::testing::Test {
 protected:
  // Creates the folders in front of the name and returns the full path. The file is closed on
  // return, so the child sees all of it.
  QString write(const QString& name, const QString& text) {
    const QString path = Dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
  }
  // A new folder for each test, removed with the fixture.
  QTemporaryDir Dir;
};

TEST_F(ListDump, EveryFormatGivesWhatItsOwnParserReads) {
  // Covers a title, a backslash path, a comment, an absolute path, an address and an entry that
  // must fall back to its file name.
  const QString m3uFile = write("l/a.m3u", "#EXTM3U\n#EXTINF:215,Artist - Song\nsongs\\one.mp3\n# comment\n/abs/two.mp3\n"
                                           "#EXTINF:-1,Radio\nhttp://radio.host/live\nthree.mp3\n");
  // Hangul in UTF-8 and no #EXTM3U line in front.
  const QString m3u8File = write("l/b.m3u8", "#EXTINF:10,노래\n곡.mp3\n");
  const QString plsFile = write("l/c.pls", "[playlist]\nFile1=x.mp3\nTitle1=First\nFile2=sub/y.mp3\nNumberOfEntries=2\nVersion=2\n");
  // The second entry breaks the line between HREF= and its value, which XML allows and a reader
  // working line by line could miss.
  const QString asxFile = write("l/d.asx", "<ASX VERSION=\"3.0\">\n<TITLE>All</TITLE>\n"
                                           "<ENTRY><TITLE>Stream</TITLE><REF HREF=\"mms://media.host/a.wmv\"/></ENTRY>\n"
                                           "<ENTRY>\n<TITLE>Local</TITLE>\n<REF HREF=\n\"clips/b.wmv\"/>\n</ENTRY>\n</ASX>\n");
  const QString cueOne = write("l/e.cue", "PERFORMER \"Band\"\nTITLE \"Disc\"\nFILE \"disc.wav\" WAVE\n"
                                          "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                                          "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 04:30:50\n"
                                          "  TRACK 03 AUDIO\n    TITLE \"Three\"\n    INDEX 01 09:01:10\n");
  const QString cueTwo = write("l/f.cue", "PERFORMER \"P\"\nFILE \"a.flac\" WAVE\n TRACK 01 AUDIO\n  TITLE \"A1\"\n  INDEX 01 00:00:00\n"
                                          " TRACK 02 AUDIO\n  TITLE \"A2\"\n  INDEX 01 03:00:00\n"
                                          "FILE \"b.flac\" WAVE\n TRACK 03 AUDIO\n  TITLE \"B1\"\n  INDEX 01 00:00:00\n");
  for (const auto& [file, own] : std::initializer_list<std::pair<QString, TItems>>{
           {m3uFile, m3u(m3uFile)}, {m3u8File, m3u(m3u8File)}, {plsFile, pls(plsFile)}, {asxFile, asx(asxFile)},
           {cueOne, cue(cueOne)},   {cueTwo, cue(cueTwo)}}) {
    SCOPED_TRACE(file.toStdString());
    // Two empty lists would compare equal and prove nothing, and front() below needs an item.
    ASSERT_FALSE(own.empty());
    QString play;
    EXPECT_EQ(listdump(file, &play), own);
    // Opening a list on an empty playlist must choose its first item to play.
    EXPECT_EQ(play, own.front().Name);
  }
  // Holds the CUE parser above to numbers worked out by hand: 4:30 is 270 seconds and 9:01 is 541.
  EXPECT_EQ(cue(cueOne)[1].Name, "<270,541>" + Dir.filePath("l/disc.wav"));

  const QString shortcut = write("l/g.url", "[InternetShortcut]\r\nURL=http://example.host/show.asf\r\n");
  // A shortcut has no title, so the last part of its address serves as one.
  EXPECT_EQ(listdump(shortcut), (TItems{{"http://example.host/show.asf", "show.asf"}}));

  write("z/movie.mp4", "m");
  write("z/cover.jpg", "j");
  write("z/notes.txt", "t");
  write("z/song.mp3", "s");
  const QString zipFile = Dir.filePath("pack.zip");
  QProcess packer;
  // Packed from inside the folder, so the members are named "z/..." and not by their full path.
  packer.setWorkingDirectory(Dir.path());
  packer.start(QStringLiteral("zip"), {"-q", "-r", zipFile, "z"});
  ASSERT_TRUE(packer.waitForFinished(30000));
  const TItems members = zip(zipFile);
  // The picture and the text file must be left out, leaving the film and the song.
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(listdump(zipFile), members);
}

}  // namespace

// A list of many entries costs about 300 bytes an entry at most beyond the tool's own memory,
// read as a PLS and as an M3U, and written as a list again: the text is read and written a line
// at a time, never held whole or as lines, and the playlist keeps one copy of each name. A PLS
// costs what the same M3U does: its entries go into the playlist as they are read.
TEST_F(ListDump, AListOfManyEntriesTakesAFewHundredBytesAnEntry) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory is no measure";
#endif
  constexpr int kEntries = 200000;
  QString pls = QStringLiteral("[playlist]\n"), m3u = QStringLiteral("#EXTM3U\n");
  // Both texts describe the same entries, so their memory use can be compared. Padding to seven
  // digits gives the names one length, as in "/media/music/song0000001.mp3".
  for (int i = 1; i <= kEntries; ++i) {
    const QString name = QStringLiteral("/media/music/song%1.mp3").arg(i, 7, 10, QChar(u'0'));
    pls += QStringLiteral("File%1=%2\nTitle%1=Song %1\nLength%1=%3\n").arg(i).arg(name).arg(i % 600);
    m3u += QStringLiteral("#EXTINF:%1,Song %2\n").arg(i % 600).arg(i) + name + u'\n';
  }
  pls += QStringLiteral("NumberOfEntries=%1\nVersion=2\n").arg(kEntries);
  long base = 0;
  // The peak with a single entry stands for the tool and its libraries, and is subtracted from the
  // peaks below.
  ASSERT_EQ(RunTestProgramPeak(QStringLiteral(LISTDUMP), {write("one.m3u", "/media/a.mp3\n")}, nullptr, base), 0);
  const QString saved = Dir.filePath(QStringLiteral("saved.pls"));
  std::map<std::string, long> peaks;
  // The third run reads the M3U again and also writes it out as a PLS, so the cost of writing is
  // held to the same limit.
  for (const auto& [name, text, save] : {std::tuple{"many.pls", pls, QStringList()}, std::tuple{"many.m3u", m3u, QStringList()},
                                         std::tuple{"again.m3u", m3u, QStringList{"--save", "3", saved}}}) {
    SCOPED_TRACE(name);
    QByteArray out;
    long peak = 0;
    ASSERT_EQ(RunTestProgramPeak(QStringLiteral(LISTDUMP), save + QStringList{write(QString::fromLatin1(name), text)}, &out, peak), 0);
    EXPECT_EQ(out.count("\"name\":"), kEntries);
    // The peaks are in KiB. For 200000 entries the limit of 300 bytes allows about 58594 KiB above
    // the base.
    EXPECT_LE(double(peak - base) * 1024 / kEntries, 300) << "peak " << peak << " KiB, the tool alone " << base << " KiB";
    peaks[name] = peak - base;
  }
  // Allows the PLS a tenth more than the M3U, in whole numbers: 50000 KiB would permit 55000.
  EXPECT_LE(peaks["many.pls"], peaks["many.m3u"] * 11 / 10) << "PLS " << peaks["many.pls"] << " KiB, M3U " << peaks["many.m3u"] << " KiB";
  // The file from the third run must hold a FileN line for each entry, so a low peak cannot come
  // from a list cut short.
  EXPECT_EQ(lines(saved).filter(QStringLiteral("File")).size(), kEntries);
}

TEST_F(ListDump, WrittenListsReadBackInEveryFormat) {
  // A list with Hangul names and titles, run times, an address holding "&" and files under the
  // folder the lists are written to.
  const QString out = Dir.filePath("out");
  // The target folder must exist beforehand, and its "sub" matches an entry of the source so that
  // relative names can be checked.
  QDir().mkpath(out + "/sub");
  const QString source = write("in/source.pls", QStringLiteral("[playlist]\nFile1=%1/노래.mp3\nTitle1=가수 - 노래\nLength1=215000\n"
                                                            "File2=%1/sub/b.mp3\nTitle2=Second\nLength2=61000\n"
                                                            "File3=http://radio.host/live?a=1&b=2\nTitle3=Radio & Talk\n"
                                                            "File4=/elsewhere/c.mp3\nTitle4=Other\nLength4=3000\n"
                                                            "NumberOfEntries=4\nVersion=2\n")
                                                 .arg(out));
  std::vector<int> inTimes;
  // What the tool reads from the source is the measure for the files it writes. The third entry
  // has no length, which the M3U check below relies on.
  const TItems in = listdump(source, nullptr, {}, nullptr, &inTimes);
  ASSERT_EQ(in.size(), 4u);
  // The format number, the name asked for, the name expected on disk, the parser to read it with
  // and whether run times are compared. A name without the format's extension gets it added, so
  // "a.m3u" saved as ASX becomes "a.m3u.ASX"; a fitting one stays.
  const struct {
    int format;
    const char* name;
    const char* written;
    TItems (*own)(const QString&);
    bool times;
  } cases[] = {{1, "a.m3u", "a.m3u.ASX", asx, false},
               {2, "list", "list.M3U", m3u, false},
               {3, "p.pls", "p.pls", pls, true},
               {4, "v.vuv", "v.vuv", pls, true},
               {0, "album.vpl", "album.vpl", pls, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString saved;
    // The items returned here are still the source's; only the saved name matters.
    listdump(source, nullptr, {"--save", QString::number(c.format), out + u'/' + QLatin1String(c.name)}, &saved);
    ASSERT_EQ(saved, out + u'/' + QLatin1String(c.written));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Written lists are UTF-16 little-endian with a mark in front, which text() needs in order to
    // decode them.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString body = text(saved);
    EXPECT_TRUE(body.endsWith("\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(body.count("\r\n"), body.count(u'\n'));
    std::vector<int> times;
    // The file is read back twice, by the tool and then by this file's own parser, so a mistake
    // shared by the tool's writer and reader still shows.
    EXPECT_EQ(listdump(saved, nullptr, {}, nullptr, &times), in);
    if (c.times) EXPECT_EQ(times, inTimes);
    TItems own = c.own(saved);
    // ASX titles stand in quotation marks.
    for (TItem& item : own)
      if (item.Title.startsWith(u'"') && item.Title.endsWith(u'"')) item.Title = item.Title.mid(1, item.Title.size() - 2);
    EXPECT_EQ(own, in);
  }
  // M3U names under the list's folder are relative.
  const QStringList m3uLines = lines(out + "/list.M3U");
  EXPECT_TRUE(m3uLines.contains(QStringLiteral("노래.mp3")));
  EXPECT_TRUE(m3uLines.contains(QStringLiteral("sub/b.mp3")));
  // The source gives 215000 and M3U counts in seconds, so 215 is written.
  EXPECT_TRUE(m3uLines.contains(QStringLiteral("#EXTINF:215,가수 - 노래")));
  // An entry without a length is written as -1.
  EXPECT_TRUE(m3uLines.contains(QStringLiteral("#EXTINF:-1,Radio & Talk")));
  // A file outside the list's folder keeps its absolute path.
  EXPECT_TRUE(m3uLines.contains(QStringLiteral("/elsewhere/c.mp3")));
  // VUV keeps the selected row: the one the open chose to play.
  EXPECT_TRUE(lines(out + "/v.vuv").contains(QStringLiteral("CurrentIndex=0")));
}
