#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QFile>
#include <QLocale>
#include <QThread>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include "foundation/general/FileHelpers.h"
#include "foundation/general/NetHelpers.h"
#include "foundation/general/ProcessHelpers.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/general/UrlHelpers.h"
#include "tests/support/LoopbackHttpServer.h"

TEST(QuoteSplit, Cases) {
  struct Case { const char* in; const char* first; const char* rest; } cases[] = {
      {"  \"C:\\Program Files\\x.exe\" -a -b ", "\"C:\\Program Files\\x.exe\"", " -a -b"},
      {"prog arg1 arg2", "prog ", "arg1 arg2"},
      {"prog", "prog", ""},
      {"\"unclosed arg", "", "\"unclosed arg"},
  };
  for (const auto& c : cases) {
    QString first, rest;
    QuoteSplit(c.in, first, rest);
    EXPECT_EQ(first, c.first) << c.in;
    EXPECT_EQ(rest, c.rest) << c.in;
  }
}

TEST(TimeTexts, PlayTimeAndProgress) {
  EXPECT_EQ(SecondsToTimeText(3723), "01:02:03");
  EXPECT_EQ(FormatPlayTime(125, false, true), "02:05");
  EXPECT_EQ(FormatPlayTime(125, true, false), "125");
  const std::int64_t sec = 10'000'000;
  EXPECT_EQ(FormatProgressText(0, true, false, false, 30 * sec, 120 * sec), "00:01:30(75.00%)");
  EXPECT_EQ(FormatProgressText(2, false, false, true, 30 * sec, 120 * sec), "00:30/02:00");
  EXPECT_EQ(FormatProgressText(1, true, true, false, 5, 0), "5(0.00%)");
  EXPECT_EQ(FormatProgressText(3, false, true, false, 5, 20), "20");
  EXPECT_TRUE(FormatProgressText(4, false, true, false, 5, 20).startsWith(u'['));
}

TEST(TextEscapes, ScriptUrlAndMasks) {
  EXPECT_EQ(EscapeScriptString("a\\b\"c"), "a\\\\b\\\"c");
  EXPECT_EQ(UrlEncode(QByteArray("a&b=c/d?e f+\xEA", 13)), "a&b=c/d?e%20f%2B%EA");
  struct Case { const char* masks; const char* name; bool match; } cases[] = {
      {"MP?", "mp3", true}, {"MP?", "MP34", false}, {"M*", "MKV", true}, {"M*", "M", false},
      {"AVI; *.MKV ;MP4", "*.mkv", true}, {"", "MP3", false}, {"MP3", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchExtensionMask(c.masks, c.name), c.match) << c.masks << " " << c.name;
  EXPECT_LT(CompareByObjectValue(2, 5), 0);
}

TEST(FileSizeText, UnitSteps) {
  QTemporaryDir dir;
  auto make = [&](const QString& name, int size) {
    QFile f(dir.path() + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
    return f.fileName();
  };
  QLocale locale;
  const QString sep = locale.groupSeparator();
  EXPECT_EQ(FileSizeText(make("a", 10240)), "10240B (10" + sep + "240 bytes)");
  EXPECT_EQ(FileSizeText(make("b", 10241)), "10KB (10" + sep + "241 bytes)");
  EXPECT_EQ(FileSizeText(dir.path() + "/missing"), "Unknown");
  EXPECT_EQ(GetFileSize64(dir.path() + "/b"), 10241);
  AppendToFile(dir.path() + "/c", "abc", 3);
  AppendToFile(dir.path() + "/c", "de", 2);
  EXPECT_EQ(GetFileSize64(dir.path() + "/c"), 5);
  // A FIFO beside the media has no size, and asking does not wait for a writer.
  const QByteArray fifo = QFile::encodeName(dir.path() + "/fifo");
  ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
  EXPECT_EQ(GetFileSize64(QFile::decodeName(fifo)), 0);
  EXPECT_EQ(GetFileSize64(dir.path()), 0);
}

TEST(UrlHelpers, Cases) {
  EXPECT_EQ(ExtractUrlFileName("http://host/a/b/song.mp3?x=/y"), "song.mp3");
  EXPECT_EQ(ExtractUrlFileName("C:\\music\\a.mp3"), "a.mp3");
  EXPECT_EQ(ExtractUrlFileName(""), "");
  EXPECT_EQ(NormalizeShoutcastUrl("http://radio.example:8000;stream.nsv"), "http://radio.example:8000/;stream.nsv");
  EXPECT_EQ(NormalizeShoutcastUrl("http://radio.example:8000;/stream.nsv"), "http://radio.example:8000/;stream.nsv");
  EXPECT_EQ(NormalizeShoutcastUrl("http://a/b.mp3"), "http://a/b.mp3");
  EXPECT_TRUE(IsWindowsMediaUrl("mms://host/live"));
  EXPECT_TRUE(IsWindowsMediaUrl("http://host/clip.wmv?session=1"));
  EXPECT_TRUE(IsWindowsMediaUrl("http://host/x?MSWMExt=.asf"));
  EXPECT_FALSE(IsWindowsMediaUrl("http://host/clip.mp4?x.wmv"));
}

TEST(UrlHelpers, StreamMapPicksPreferredQuality) {
  // The page's map is encoded once for its fields and twice inside each stream's address.
  const QByteArray data =
      "url_encoded_fmt_stream_map=itag%3D22%26url%3Dhttp%253A%252F%252Fv.example%252Fhd%253Fid%253D1%26sig%3DAB12"
      "%26quality%3Dhd720%26type%3Dvideo/mp4%2C"
      "itag%3D18%26url%3Dhttp%253A%252F%252Fv.example%252Fsd%253Fid%253D2%26sig%3DCD34%26quality%3Dmedium"
      "%26type%3Dvideo/mp4&other=1";
  QString url;
  DecodeOnlineVideoStreamMap(data, "quality=medium", url);
  EXPECT_EQ(url, "http://v.example/sd?id=2&signature=CD34");
  DecodeOnlineVideoStreamMap(data, "quality=hd720", url);
  EXPECT_EQ(url, "http://v.example/hd?id=1&signature=AB12");
  QString none;
  DecodeOnlineVideoStreamMap("nothing", "", none);
  EXPECT_TRUE(none.isEmpty());
}

TEST(Processes, CommandLinesAndExitCodes) {
  EXPECT_EQ(SplitCommandLine(R"(a "b c" d\"e "f\\" g)"), (QStringList{"a", "b c", "d\"e", "f\\", "g"}));
  EXPECT_EQ(RunHiddenProcess("sh -c \"exit 3\"", true), 3u);
  EXPECT_EQ(RunHiddenProcess("true", false), 0xFFFFFFFFu);
  EXPECT_EQ(RunHiddenProcess("no-such-program-zuv.exe", true), ERROR_FILE_NOT_FOUND);
  QTemporaryDir dir;
  // Arguments are never interpreted by a shell.
  EXPECT_EQ(RunHiddenProcess("touch \"" + dir.path() + "/a;touch b\"", true), 0u);
  EXPECT_TRUE(QFile::exists(dir.path() + "/a;touch b"));
  EXPECT_FALSE(QFile::exists(dir.path() + "/a"));
}


TEST(Network, HttpProbeAndPortProbe) {
  TLoopbackHttpServer server;
  server.Serve("/ok", "ok");
  server.Raw("/found", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n");
  server.Raw("/redirect", "HTTP/1.1 302 Found\r\nLocation: /missing\r\nContent-Length: 0\r\n\r\n");
  server.Stall("/stall");
  EXPECT_TRUE(HttpGetOk(server.Url("/ok")));
  EXPECT_TRUE(HttpGetOk(server.Url("/found")));
  EXPECT_FALSE(HttpGetOk(server.Url("/redirect")));  // followed to a 404
  EXPECT_FALSE(HttpGetOk(server.Url("/missing")));
  EXPECT_FALSE(HttpGetOk(server.Url("/stall")));  // ends within the receive limit
  EXPECT_TRUE(TcpPortOpen(server.Port(), "127.0.0.1"));
  EXPECT_FALSE(TcpPortOpen(server.Port(), "not-an-address"));
  EXPECT_FALSE(HttpGetOk("http://127.0.0.1:1/"));
  EXPECT_FALSE(TcpPortOpen(1, "127.0.0.1"));
  EXPECT_FALSE(HttpGetOk("file:///etc/passwd"));
}

#include <QCoreApplication>
#include "foundation/general/WindowHelpers.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/messages/WindowMessages.h"

namespace {
int received = 0;
LRESULT countingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER + 7) ++received;
  return DefWindowProc(h, msg, w, l);
}
}  // namespace

TEST(WindowHelpers, PostMessageOnceKeepsOneInTheQueue) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  HWND w = CreateMessageWindow(countingProc);
  ASSERT_NE(w, nullptr);
  PostMessageOnce(w, WM_USER + 7, 0, 0);
  PostMessageOnce(w, WM_USER + 7, 0, 0);
  PostMessageOnce(nullptr, WM_USER + 7, 0, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(received, 1);
  PostMessageOnce(w, WM_USER + 7, 0, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(received, 2);
  DestroyWindow(w);
}

TEST(WindowHelpers, MessageBoxGoesToTheInstalledHandler) {
  QString seen;
  auto previous = SetMessageBoxHandler([&](HWND, const QString& text, const QString&, UINT type) {
    seen = text;
    return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
  });
  EXPECT_EQ(ShowMessageBox("Question?", "Rerudoza", MB_YESNO), IDNO);
  EXPECT_EQ(seen, "Question?");
  SetMessageBoxHandler(previous);
  EXPECT_EQ(ShowMessageBox("Headless", "Rerudoza", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include "platform/vcl/Mouse.h"

TEST(WindowHelpers, ClickFormCenterClicksTheActiveFormOnly) {
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  struct Form : QWidget {
    int presses = 0, releases = 0;
    QPoint at;
    void mousePressEvent(QMouseEvent* e) override { ++presses; at = e->position().toPoint(); }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
  } form;
  form.resize(200, 100);
  ClickFormCenter(&form);  // not shown, so not the active window
  EXPECT_EQ(form.presses, 0);
  form.show();
  form.activateWindow();
  QApplication::setActiveWindow(&form);
  QApplication::processEvents();
  if (!form.isActiveWindow()) GTEST_SKIP() << "this platform cannot activate windows";
  ClickFormCenter(&form);
  EXPECT_EQ(form.presses, 1);
  EXPECT_EQ(form.releases, 1);
  EXPECT_EQ(form.at, QPoint(100, 50));
  ClickFormCenter(nullptr);
}

// The browser gets web addresses only, each as one argument whatever quotes it holds.
TEST(Processes, UrlsReachTheOpenerAsOneArgument) {
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("args.txt"));
  const QString opener = dir.filePath(QStringLiteral("xdg-open"));
  {
    QFile f(opener);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n").arg(log).toUtf8());
  }
  QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", dir.path().toUtf8() + ':' + oldPath);
  // The opener runs on its own: wait for its whole line, not just the file it creates.
  auto opened = [&] {
    QString text;
    for (int i = 0; i < 500 && !text.endsWith(u'\n'); ++i) {
      QFile f(log);
      if (f.open(QIODevice::ReadOnly)) text = QString::fromUtf8(f.readAll());
      if (!text.endsWith(u'\n')) QThread::msleep(20);
    }
    return text;
  };
  OpenUrlInBrowser(nullptr, QStringLiteral("http://example.com/a\" --evil \"b"));
  EXPECT_EQ(opened(), QStringLiteral("http://example.com/a\" --evil \"b\n"));
  QFile::remove(log);
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "/etc/passwd", ""})
    OpenUrlInBrowser(nullptr, QString::fromLatin1(refused));
  QThread::msleep(200);
  EXPECT_FALSE(QFile::exists(log));
  qputenv("PATH", oldPath);
}
