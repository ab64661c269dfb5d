// Web addresses as an open asks for them: a list's first entry plays, a file takes few requests,
// every request is the player's and requests one after another keep one connection, and a server
// that promises more than it sends is given up on soon.
#include <QFile>
#include <algorithm>
#include <set>
#include "foundation/general/NetHelpers.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/strings/MyWideStrings.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "tests/support/KeepAliveHttpServer.h"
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

// Every request an open makes of a web server is the player's, with its user agent: the probe of
// the address, the splitters that read it as it comes, the URL reader, and the subtitle names
// guessed beside a medium (each one the subtitle search asks for). Made one after another they
// keep one connection alive. (The radio source speaks its own protocol with its own agent.)
TEST_F(PlaybackTest, AnOpenAsksAWebServerAsThePlayerOverAKeptAliveConnection) {
  QFile movie(Fixture("play-a.mp4"));
  ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
  BuildSubtitleExtList();
  std::vector<std::string> guesses;
  for (const QString& ext : SubtitleExtList)
    if (ext.toLower() != QLatin1String(".idx")) guesses.push_back("/films/movie" + ext.toLower().toStdString());
  const std::string agent = PlayerUserAgent().toStdString();
  for (const bool plays : {true, false}) {
    SCOPED_TRACE(plays ? "a medium" : "an address that does not play");
    TKeepAliveHttpServer server;
    server.Serve("/films/movie.mp4", movie.readAll(), "video/mp4");
    movie.seek(0);
    // By name: the loopback address by number is the player's own web interface.
    const QString url = server.Url(plays ? "/films/movie.mp4" : "/films/gone.mp4").replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    EXPECT_EQ(OpenAndWait(url, 0, true, false), plays) << Boxes.join(u'\n').toStdString();
    MainForm->CloseMenuClick();
    std::vector<std::string> guessed;
    std::set<int> guessConnections, playerConnections;
    for (const TKeepAliveHttpServer::TRequest& r : server.Requests()) {
      if (r.agent == "shoutcastsource" || r.agent.empty()) continue;
      EXPECT_EQ(r.agent, agent) << r.path;
      if (r.path == "/films/movie.mp4" || r.path == "/films/gone.mp4") {
        playerConnections.insert(r.connection);
        continue;
      }
      guessed.push_back(r.path);
      guessConnections.insert(r.connection);
    }
    if (plays) {
      EXPECT_EQ(guessed, guesses);
      EXPECT_EQ(guessConnections.size(), 1u);
    } else {
      EXPECT_TRUE(guessed.empty());
      EXPECT_EQ(playerConnections.size(), 1u) << "each request waited for the one before";
    }
  }
}

// A server that promises more than it sends (2 GiB announced, 10 bytes sent, then it closes,
// whatever is asked): the open ends with the message after a few requests.
TEST_F(PlaybackTest, AServerThatPromisesMoreThanItSendsIsGivenUpOnSoon) {
  TLoopbackHttpServer server;
  server.Raw("/movie.mp4", "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: 2147483648\r\n\r\n0123456789");
  // By number: read by the URL reader alone.
  EXPECT_FALSE(OpenAndWait(server.Url("/movie.mp4"), 0, false, false));
  EXPECT_FALSE(Boxes.isEmpty()) << "the open says it cannot play the address";
  const std::vector<std::string> asked = server.Requests();
  EXPECT_LE(std::count(asked.begin(), asked.end(), "/movie.mp4"), 8) << testing::PrintToString(asked);
}

// A station's list is fetched once per open, whether it is typed into the address box or handed
// over as the command line does (the list window reads it, and the open takes that answer), and
// whether its address and type name its kind or only its text does. A list the server calls a
// movie is tried as one by the engines first, then read by one request of the probe after them.
TEST_F(PlaybackTest, AStationsListIsFetchedOncePerOpen) {
  QFile song(Fixture("mono64.mp3"));
  ASSERT_TRUE(song.open(QIODevice::ReadOnly));
  const QByteArray audio = song.readAll();
  const struct {
    const char* path;
    const char* type;
    bool pls;
    long fetches;
  } lists[] = {
      {"/radio.m3u", "audio/x-mpegurl", false, 1}, {"/radio.pls", "audio/x-scpls", true, 1},
      {"/listen", "text/plain", false, 1},         {"/tune?sid=1", "text/html", true, 1},
      {"/clip", "video/mp4", false, 4},
  };
  for (const auto& l : lists)
    for (const bool handedOver : {false, true}) {
      SCOPED_TRACE(std::string(l.path) + (handedOver ? " handed over" : " typed"));
      TLoopbackHttpServer server;
      server.Stream("/stream", "ICY 200 OK\r\nicy-name:Test\r\nicy-br:64\r\n\r\n", audio, std::size_t(1) << 20);
      const auto url = [&](const char* path) {
        return server.Url(path).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
      };
      const QByteArray body = l.pls ? "[playlist]\nNumberOfEntries=1\nFile1=" + url("/stream").toUtf8() + "\nTitle1=Test\n"
                                    : "#EXTM3U\n#EXTINF:-1,Test\n" + url("/stream").toUtf8() + "\n";
      server.Raw(l.path, std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + l.type +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body.toStdString());
      if (handedOver) {
        TMyWideStrings handed;
        handed.Add(url(l.path));
        MainForm->PlayFileList(handed, url(l.path));
        ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FCurrentMediaFile == url("/stream") && MainForm->FSession.FMediaControl; },
                            20000));
      } else {
        ASSERT_TRUE(OpenAndWait(url(l.path), 0, true, false)) << Boxes.join(u'\n').toStdString();
        EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, url("/stream"));
      }
      EXPECT_TRUE(MainForm->FSession.FZuvGetTitle) << "the station plays";
      const std::vector<std::string> asked = server.Requests();
      EXPECT_EQ(std::count(asked.begin(), asked.end(), l.path), l.fetches) << testing::PrintToString(asked);
      MainForm->CloseMenuClick();
    }
}

}  // namespace
