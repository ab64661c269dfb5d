/*
 * Checks the album code from settings and call texts up to whole scans and movie updates, against
 * a temporary program folder and settings store. The scan tests build real media with ffmpeg, and
 * one of them also needs python3 with mutagen. The scan thread reports by SendMessage, so the scan
 * helper must keep dispatching messages on the test's thread until the job has finished. Movie
 * updates run against a local HTTP server.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cstdlib>
#include "foundation/files/DataFolder.h"
#include "foundation/settings/ZuvRegistry.h"
#include "platform/win32/Program.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/win32/registry/RegistryApi.h"
#include "playlist/albumart/AlbumArtInvoke.h"
#include "playlist/albumart/AlbumArtJob.h"
#include "playlist/albumart/AlbumArtSettings.h"
#include "playlist/albumart/AlbumXml.h"
#include "playlist/albumart/DownThread.h"
#include "playlist/albumart/SnapshotThread.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/RangeHttpServer.h"

namespace {
// A program folder and a settings database of the test's own.
class AlbumArt : public ::testing::Test {
 protected:
  // Runs once for the suite. The environment and the program folder are set before SetUp first
  // opens the settings, so that these land in the temporary directory.
  static void SetUpTestSuite() {
    Dir = new QTemporaryDir;
    setenv("ZUV_CONFIG_HOME", (Dir->path() + "/config").toUtf8().constData(), 1);
    QDir().mkpath(Dir->path() + "/program");
    SetProgramFolder(Dir->path() + "/program/");
    FinalizeDataFolder();
  }
  // The directory goes last, because the program folder and the settings point into it until then.
  // Deleting the object also removes the files.
  static void TearDownTestSuite() {
    FinalizeDataFolder();
    SetProgramFolder(QString());
    unsetenv("ZUV_CONFIG_HOME");
    delete Dir;
  }
  // The stored key and the album folder are cleared before the load, so each test starts from the
  // default settings and without albums of an earlier one.
  void SetUp() override {
    TZuvRegistry reg(false);
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKey(SettingsRegistryKey, true)) reg.DeleteKey(QStringLiteral("AlbumArt"));
    reg.CloseKey();
    QDir(GetAlbumArtFolder()).removeRecursively();
    LoadAlbumArtSettings();
  }
  // Writes past the loaded settings, so a test has to call LoadAlbumArtSettings to see the value.
  // A failed ASSERT here leaves only this helper, not the test that called it.
  static void writeSetting(const char* name, int value) {
    TZuvRegistry reg(false);
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(SettingsRegistryKey + "AlbumArt", true));
    reg.WriteInteger(QLatin1String(name), value);
    reg.CloseKey();
  }
  static QTemporaryDir* Dir;
};
QTemporaryDir* AlbumArt::Dir = nullptr;

// A file that cannot be opened gives no bytes and so fails the check for the mark.
QString utf16Text(const QString& file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
  QString text = QStringDecoder(QStringDecoder::Utf16)(bytes);
  return text.remove(QChar(0xFEFF));
}

// A window procedure is a plain function and cannot capture the job, so the job is passed through
// this pointer. It is null outside a scan, and messages then go to DefWindowProc.
TAlbumArtJob* runningJob = nullptr;
LRESULT jobWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (runningJob && runningJob->HandleMessage(msg, wParam, lParam)) return 0;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Runs a scan as the main window does and returns the album file.
QString scan(const QString& folder, QStringList* calls = nullptr) {
  HWND window = CreateMessageWindow(jobWindow);
  TAlbumArtJob job(window, [&](const QString& call) {
    if (calls) *calls << call;
  });
  // Set before the job starts, so that the first message already finds it.
  runningJob = &job;
  job.AlbumArt_StartThumbnailJob(folder);
  QElapsedTimer clock;
  clock.start();
  MSG msg;
  // Messages are taken off the queue and dispatched here; without that the scan thread would stay
  // blocked in its first SendMessage. The sleep keeps an idle loop from using a full core, and the
  // limit of two minutes turns a hang into a failed check.
  while (!job.Finished() && clock.elapsed() < 120000)
    if (PeekMessage(&msg, nullptr, 0, 0, 1)) DispatchMessage(&msg);
    else usleep(2000);
  // Cleared before the window is destroyed, so messages sent during that no longer reach the job.
  runningJob = nullptr;
  DestroyWindow(window);
  EXPECT_TRUE(job.Finished());
  return job.LastAlbumXml();
}

// Runs the ffmpeg found on the PATH, with its error output as the failure message.
void ffmpeg(const QStringList& args) {
  QProcess p;
  p.start("ffmpeg", QStringList{"-loglevel", "error", "-y"} + args);
  p.waitForFinished(60000);
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// A missing file reads as empty, so a comparison with expected content fails without a check of
// its own.
QByteArray fileBytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST_F(AlbumArt, SettingsTakeTheirOwnDefaults) {
  // A reference to the live settings: later loads show through it without fetching it again.
  ALBUMART_REGISTRY_DATA& d = AlbumArtRegistryData();
  EXPECT_EQ(d.nJPG_Quality, 80);
  EXPECT_EQ(d.nRemoveEmptyFolder, 1);  // a fresh install gets the table's defaults
  EXPECT_EQ(d.nAntiBlackThumbnail, 1);
  EXPECT_EQ(d.nExtractTimeSec2, 300);
  EXPECT_EQ(d.wsRunType, "main");
  EXPECT_EQ(d.strThumbnailStorePath, GetAlbumArtFolder());

  writeSetting("JPG_Quality", 90);
  writeSetting("ExtractFrame", 0);  // out of range
  LoadAlbumArtSettings();
  EXPECT_EQ(d.nJPG_Quality, 90);  // one value stored, the missing ones keep their defaults
  EXPECT_EQ(d.nExtractFrame, 200);
  EXPECT_EQ(d.nAntiBlackThumbnail, 1);

  // The digit at the end of the command becomes the view type and has to survive a save and a
  // load.
  SetAlbumArtViewType("cmdviewtype2");
  d.strLastAlbumName = "gone.xml";
  SaveAlbumArtSettings();
  LoadAlbumArtSettings();
  EXPECT_EQ(d.nViewType, 2);
  EXPECT_TRUE(d.strLastAlbumName.isEmpty());  // no such album file
  // Covers a trailing slash, the bare root and a drive letter, which comes out in upper case.
  EXPECT_EQ(AlbumNameOfFolder("/music/Best of/"), "Best of");
  EXPECT_EQ(AlbumNameOfFolder("/"), "/ [drive]");
  EXPECT_EQ(AlbumNameOfFolder("d:/"), "D [drive]");
}

TEST_F(AlbumArt, CallTextsAndTheirArguments) {
  // The file name is the only value here that needs escaping: "<" has to arrive as "&lt;".
  EXPECT_EQ(GetInvokeLoadingProgress("a<b.mp3", 4, 1, 25),
            "<invoke name='requestLoadingProgress' returntype='xml'><arguments><object>"
            "<property id=\"Filename\"><string>a&lt;b.mp3</string></property>"
            "<property id=\"TotalCount\"><string>4</string></property>"
            "<property id=\"CurrentCount\"><string>1</string></property>"
            "<property id=\"Percent\"><string>25</string></property></object></arguments></invoke>");
  EXPECT_EQ(GetInvokeCancelLoad(), "<invoke name='requestCancelLoad' returntype='xml'></invoke>");
  // "%20" and "+" both become a space and "%u00E9" one character. In "x%zzy" the percent sign and
  // the two characters after it are dropped, which leaves "xy". An escape cut short, as in "%u00"
  // or "100%", yields nothing.
  const struct {
    const char* argument;
    QString text;
  } cases[] = {{"a%20b+c%u00E9", QString::fromUtf8("a b cé")},
               {"x%zzy", "xy"},
               {"%u00", ""},
               {"100%", "100"}};
  for (const auto& c : cases)
    EXPECT_EQ(ParseInvokeArgument(QByteArray("<invoke name=\"x\"><arguments><string>") + c.argument +
                                  "</string></arguments></invoke>"),
              c.text)
        << c.argument;
  // Text that is no XML and a call without an argument both give an empty text.
  EXPECT_EQ(ParseInvokeArgument("not xml"), "");
  EXPECT_EQ(ParseInvokeArgument("<invoke><arguments/></invoke>"), "");

  // Two files with one item each. The start call counts and lists only "[main]one.xml", while the
  // search finds the items of both, hence 1 album but 2 hits.
  QDir().mkpath(GetAlbumArtFolder());
  for (const char* name : {"[main]one.xml", "Zuv_ArtAlbumList.xml"}) {
    ALBUMART_XML_ITEM item;
    item.strMediaPath = "/m/";
    item.strMediaFileName = QStringLiteral("song & %1.mp3").arg(name);
    item.strFileSize = "1KB";
    WriteAlbumXml(GetAlbumArtFolder() + name, "one", "/m/", {AlbumItemLine(item)});
  }
  const QString init = GetInvokeInitialize(QString());
  EXPECT_TRUE(init.contains("<property id=\"album_cnt\"><string>1</string></property>")) << init.toStdString();
  EXPECT_TRUE(init.contains("<property id=\"0\"><string>[main]one.xml</string></property>"));
  EXPECT_TRUE(init.contains("<property id=\"last_album_name\"><string>[main]one.xml</string></property>"));
  // The search text is given unescaped and must match a name stored as "song &amp; ...". The hits
  // are XML inside an argument, so their quotes appear as "&quot;", and the album name comes
  // without ".xml".
  const QString found = GetInvokeSearchFinish("song &");
  EXPECT_TRUE(found.contains("total_cnt=&quot;2&quot;")) << found.toStdString();
  EXPECT_TRUE(found.contains("album_name=&quot;[main]one&quot;"));
}

TEST_F(AlbumArt, AlbumFilesAndTheirEdits) {
  // The fraction is dropped, not rounded: 1536 bytes are 1.5KB and give "1KB", and 1.9GB gives
  // "1GB".
  EXPECT_EQ(AlbumSizeText(1023), "1023B");
  EXPECT_EQ(AlbumSizeText(1536), "1KB");
  EXPECT_EQ(AlbumSizeText(std::int64_t(1.9 * 1073741824)), "1GB");
  QDir().mkpath(GetAlbumXmlFolder());
  const QString file = GetAlbumXmlFolder() + "[main]a.xml";
  QStringList lines;
  // The size also serves as the file name, so the removal below can pick one item. The sum is
  // 1536KB, which the total shows as "1MB".
  for (const char* size : {"1024KB", "512KB", "0B"}) {
    ALBUMART_XML_ITEM item;
    item.strMediaPath = "/a&b/";
    item.strMediaFileName = QStringLiteral("%1.mp3").arg(size);
    item.strFileSize = size;
    lines << AlbumItemLine(item);
  }
  ASSERT_TRUE(WriteAlbumXml(file, "a", "/a&b/", lines));
  EXPECT_EQ(ReadAlbumBasePath(file), "/a&b/");
  ASSERT_TRUE(GetAlbumTotalSize(file));
  QDomDocument document;
  ASSERT_TRUE(document.setContent(utf16Text(file).mid(utf16Text(file).indexOf("?>") + 2)));
  EXPECT_EQ(document.documentElement().attribute("filesize"), "1MB");
  // One removal that succeeds, one without a matching item and one on a file that does not exist.
  EXPECT_TRUE(RemoveMediaFromAlbumXml(file, "/a&b/512KB.mp3"));
  EXPECT_FALSE(RemoveMediaFromAlbumXml(file, "/a&b/missing.mp3"));
  EXPECT_FALSE(RemoveMediaFromAlbumXml(GetAlbumXmlFolder() + "none.xml", "/x"));
  const QString text = utf16Text(file);
  // Three items less the removed one. The space after "<item" keeps the "<items" line out of the
  // count.
  EXPECT_EQ(text.count("<item "), 2);
  // The file has been rewritten twice by now: the attribute order must hold and "&" must still be
  // escaped exactly once. The new filesize follows base_path, so the compared text stops before
  // it.
  EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"Unicode\"?>\r\n<items title=\"a\" lastposition=\"0\" base_path=\"/a&amp;b/\""));
  EXPECT_EQ(ReadAlbumBasePath(file), "/a&b/");
}

// The folder and one file name contain "&" and quotes, so escaping is tested in the title, the
// paths and the item names together.
TEST_F(AlbumArt, ScanMakesOneItemPerFileWithItsThumbnail) {
  QTemporaryDir media;
  const QString folder = media.path() + "/My & \"Album\"/";
  QDir().mkpath(folder);
  const QString cover = media.path() + "/cover.jpg";
  ffmpeg({"-f", "lavfi", "-i", "testsrc=s=64x64:d=1", "-frames:v", "1", cover});
  const QStringList sine{"-f", "lavfi", "-i", "sine=d=2"};
  // "-c:v copy" embeds the cover without encoding it again, which is what lets the thumbnail be
  // compared byte for byte below.
  ffmpeg(sine + QStringList{"-i", cover, "-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "copy", "-id3v2_version", "3", folder + "a & \"b\".mp3"});
  ffmpeg(sine + QStringList{"-i", cover, "-map", "0", "-map", "1", "-c:a", "flac", "-c:v", "copy", "-disposition:v", "attached_pic", folder + "c.flac"});
  // Stays without a cover: audioCover reads no pictures from .ogg files.
  ffmpeg(sine + QStringList{"-c:a", "libvorbis", folder + "d.ogg"});
  ffmpeg(sine + QStringList{"-c:a", "wmav2", folder + "e.wma"});
  // Five seconds long, so the grabs at 300, 60 and 30 seconds find nothing and the one at 3
  // delivers the frame.
  ffmpeg({"-f", "lavfi", "-i", "testsrc=d=5:s=160x120", "-c:v", "mpeg4", folder + "v.mp4"});
  // Adds the WMA cover: a type byte, a four-byte length, the MIME text in UTF-16, then four zero
  // bytes that end this text and an empty description, then the picture. The paths stand in single
  // quotes in the script, so they must not contain one.
  QProcess py;
  py.start("/usr/bin/python3", {"-c", QStringLiteral(R"(
from mutagen.asf import ASF, ASFByteArrayAttribute
import struct
f = ASF('%1')
data = open('%2', 'rb').read()
f['WM/Picture'] = [ASFByteArrayAttribute(struct.pack('<bi', 3, len(data)) + 'image/jpeg'.encode('utf-16-le') + b'\0\0\0\0' + data)]
f.save()
)").arg(folder + "e.wma", cover)});
  py.waitForFinished(30000);
  ASSERT_EQ(py.exitCode(), 0);

  QStringList calls;
  const QString album = scan(folder, &calls);
  ASSERT_FALSE(album.isEmpty());
  EXPECT_EQ(album, GetAlbumXmlFolder() + "[main]My & \"Album\".xml");
  QString text = utf16Text(album);
  QDomDocument document;
  ASSERT_TRUE(document.setContent(text.mid(text.indexOf("?>") + 2)));
  const QDomElement items = document.documentElement();
  EXPECT_EQ(items.attribute("title"), "My & \"Album\"");
  EXPECT_EQ(items.attribute("base_path"), folder);
  // The scan lists files unsorted. The map makes the order of the items irrelevant, and its keys
  // come out sorted.
  QMap<QString, QDomElement> byName;
  for (QDomElement e = items.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) byName[e.attribute("media_filename")] = e;
  EXPECT_EQ(byName.keys(), QStringList({"a & \"b\".mp3", "c.flac", "d.ogg", "e.wma", "v.mp4"}));
  const QByteArray coverBytes = fileBytes(cover);
  for (const char* name : {"a & \"b\".mp3", "c.flac", "e.wma"}) {
    EXPECT_EQ(byName[name].attribute("thumbnail"), QString(name) + ".jpg");
    EXPECT_EQ(fileBytes(folder + name + ".jpg"), coverBytes) << name;
  }
  EXPECT_EQ(byName["d.ogg"].attribute("thumbnail"), "");
  EXPECT_FALSE(QFile::exists(folder + "d.ogg.jpg"));
  EXPECT_EQ(byName["v.mp4"].attribute("thumbnail"), "v.mp4.jpg");
  // The encoded frame is not predictable byte for byte, so only a plausible size is checked.
  EXPECT_GT(fileBytes(folder + "v.mp4.jpg").size(), 100);
  EXPECT_EQ(byName["v.mp4"].attribute("media_type"), "0");
  EXPECT_EQ(byName["c.flac"].attribute("media_type"), "1");
  EXPECT_EQ(calls.count(), 5 + 1);  // five progress calls and the album's creation
  EXPECT_TRUE(calls.last().startsWith("<invoke name='requestCreateAlbum2'"));

  // Hidden audio: no items, but the scan still ends with its album.
  AlbumArtRegistryData().nExcludeAudioFile = 1;
  const QString audioOnly = media.path() + "/audio/";
  QDir().mkpath(audioOnly);
  // The only file is audio, so with the exclusion set no file is counted and only the final
  // message arrives.
  QFile::copy(folder + "a & \"b\".mp3", audioOnly + "x.mp3");
  const QString empty = scan(audioOnly);
  ASSERT_FALSE(empty.isEmpty());
  EXPECT_EQ(utf16Text(empty).count("<item "), 0);
  AlbumArtRegistryData().nExcludeAudioFile = 0;
}

// A folder from an archive or a download may hold links named like the thumbnails, pointing
// where the user never asked to write: the scan replaces the link, never what it points to.
TEST_F(AlbumArt, ScanWritesNoThumbnailThroughALink) {
  QTemporaryDir media, elsewhere;
  const QString folder = media.path() + "/";
  const QString cover = elsewhere.filePath("cover.jpg");
  ffmpeg({"-f", "lavfi", "-i", "testsrc=s=64x64:d=1", "-frames:v", "1", cover});
  ffmpeg({"-f", "lavfi", "-i", "sine=d=2", "-i", cover, "-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "copy", "-id3v2_version", "3",
          folder + "song.mp3"});
  ffmpeg({"-f", "lavfi", "-i", "testsrc=d=5:s=160x120", "-c:v", "mpeg4", folder + "v.mp4"});
  // Neither target exists, so exists() is false for both links and the scan goes on to write, once
  // through the cover path and once through the grabbed frame.
  const QString autostart = elsewhere.filePath("x.desktop"), grabbed = elsewhere.filePath("grabbed");
  ASSERT_TRUE(QFile::link(autostart, folder + "song.mp3.jpg"));
  ASSERT_TRUE(QFile::link(grabbed, folder + "v.mp4.jpg"));
  ASSERT_FALSE(scan(folder).isEmpty());
  // A write that followed a link would have created its target.
  EXPECT_FALSE(QFileInfo::exists(autostart));
  EXPECT_FALSE(QFileInfo::exists(grabbed));
  for (const char* name : {"song.mp3.jpg", "v.mp4.jpg"}) {
    const QFileInfo thumbnail(folder + name);
    EXPECT_FALSE(thumbnail.isSymLink()) << name;
    EXPECT_TRUE(thumbnail.isFile()) << name;
  }
  EXPECT_EQ(fileBytes(folder + "song.mp3.jpg"), fileBytes(cover));
  // FF D8 are the first bytes of a JPEG file.
  EXPECT_TRUE(fileBytes(folder + "v.mp4.jpg").startsWith("\xFF\xD8"));
  // Nothing the writes made is left behind.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 4);
}

TEST_F(AlbumArt, MovieUpdateTakesOnlyAMovie) {
  QTemporaryDir dir;
  const QString target = dir.path() + "/album.swf";
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("FWSold");
  old.close();
  // The server answers properly, but the body does not start with a movie's signature, so the old
  // file must stay as it was.
  TRangeHttpServer notMovie{QByteArray("<html>nope</html>")};
  {
    TLoopbackTcpServer server([&](int s) { notMovie(s); });
    EXPECT_TRUE(TDownThread::Run(QStringLiteral("http://127.0.0.1:%1/a.swf").arg(server.Port()), target).contains("requestUpdateAlbumError"));
  }
  EXPECT_EQ(fileBytes(target), "FWSold");
  // Refused for its scheme, before anything is requested.
  EXPECT_TRUE(TDownThread::Run("file:///etc/passwd", target).contains("requestUpdateAlbumError"));
  TRangeHttpServer movie{QByteArray("CWSnew movie")};
  TLoopbackTcpServer server([&](int s) { movie(s); });
  EXPECT_EQ(TDownThread::Run(QStringLiteral("http://127.0.0.1:%1/a.swf").arg(server.Port()), target),
            "<invoke name=\"cmdupdatealbumok\" returntype=\"xml\"><arguments></arguments></invoke>");
  // The new bytes are under the target's name, the old ones under ".bak", and the ".new" file is
  // gone because it was renamed.
  EXPECT_EQ(fileBytes(target), "CWSnew movie");
  EXPECT_EQ(fileBytes(target + ".bak"), "FWSold");
  EXPECT_FALSE(QFile::exists(target + ".new"));
}
