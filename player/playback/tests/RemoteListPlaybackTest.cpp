// An extensionless web address that answers with an M3U list plays the list's first entry.
#include <QFile>
#include <algorithm>
#include "player/playback/tests/PlaybackTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

TEST_F(PlaybackTest, AnExtensionlessListAddressPlaysItsFirstEntry) {
  TLoopbackHttpServer server;
  QFile song(Fixture("mono64.mp3"));
  ASSERT_TRUE(song.open(QIODevice::ReadOnly));
  server.Serve("/song.mp3", song.readAll());
  // By name: the loopback address by number is the player's own web interface.
  const auto url = [&](const char* path) { return server.Url(path).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")); };
  const QByteArray list = "#EXTINF:2,Song\n" + url("/song.mp3").toUtf8() + "\nhttp://localhost:1/never.mp3\n";
  server.Raw("/radio", "HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\nContent-Length: " + std::to_string(list.size()) +
                           "\r\n\r\n" + list.toStdString());
  ASSERT_TRUE(OpenAndWait(url("/radio"), 0, false, false)) << Boxes.join(u'\n').toStdString();
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, url("/song.mp3"));
  EXPECT_TRUE(MainForm->FSession.FISHTTPMedia);
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > 0; }, 10000));
}

// A file on a web server plays with few requests: the address's probe, one splitter that reads
// it as it comes, and the URL reader; the radio source does not ask a web server's plain answer
// again in its three forms.
TEST_F(PlaybackTest, AnHttpFileOpensWithFewRequests) {
  TLoopbackHttpServer server;
  QFile song(Fixture("mono64.mp3"));
  ASSERT_TRUE(song.open(QIODevice::ReadOnly));
  server.Serve("/song.mp3", song.readAll());
  const QString url = server.Url("/song.mp3").replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
  ASSERT_TRUE(OpenAndWait(url, 0, false, false)) << Boxes.join(u'\n').toStdString();
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > 0; }, 10000));
  const std::vector<std::string> requests = server.Requests();
  EXPECT_LE(std::count(requests.begin(), requests.end(), "/song.mp3"), 3);
}

}  // namespace
