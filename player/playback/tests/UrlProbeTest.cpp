// The URL probe against a loopback server: what each answer is taken for, the one extra pass of
// a list naming an address, and a probe that a newer parse cancels while the window runs on.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include "foundation/options/OptionVariables.h"
#include "player/playback/PlayListParser.h"
#include "player/playback/UrlProbeThread.h"
#include "playlist/PlayListForm.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

// Probes addresses on a loopback server and checks the state that the probe, its body classifier
// and the playlist parser leave behind. A test registers an answer under a path, and Probe runs
// one probe thread to its end and hands back the result. The fixture gives every test its own
// server, while the Qt application and the option variables are set up once for the suite. The
// last test goes through the parser instead, and needs its timers to fire while a parse is still
// waiting.
std::string Reply(const std::string& headers, const QByteArray& body) {
  // Each header passed in has to end in its own CRLF, since the one added here forms the blank
  // line that closes the head. No length is added, so an answer announces one only where the test
  // writes it; /asf and /asf-stream differ in nothing else.
  return "HTTP/1.1 200 OK\r\n" + headers + "\r\n" + body.toStdString();
}

// A probe that takes longer than ten seconds is recorded as a failure without stopping the test,
// and its result is still read.
TUrlProbeState Probe(const QString& url, const QString& ext = QString()) {
  THTTPParserThread probe(url, ext);
  EXPECT_TRUE(probe.WaitProcessed(10000));
  return probe.Result();
}

class UrlProbe : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static;
    // the application itself is not deleted by the suite.
    static int argc = 1;
    static char name[] = "probe_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    InitializeOptionVariables();
  }
  TLoopbackHttpServer Server;
};

TEST_F(UrlProbe, AnswersAreTakenForWhatTheyAre) {
  const QByteArray asf = QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C") + QByteArray(64, '\1');
  // The explicit size of 16 keeps the zero bytes inside the literal; without it the array would
  // end after the fifth byte.
  const QByteArray avi = QByteArray("RIFF\x10\0\0\0AVI LIST", 16) + QByteArray(32, '\0');
  Server.Raw("/list", Reply("Content-Type: audio/x-mpegurl\r\nContent-Length: 18\r\n", "http://x/a.mp3\r\nb\r\n"));
  Server.Raw("/wm", Reply("Content-Type: video/x-ms-asf\r\n", "<ASX version=\"3\"></ASX>"));
  Server.Raw("/asf", Reply("Content-Length: " + std::to_string(asf.size()) + "\r\n", asf));
  Server.Raw("/asf-stream", Reply("", asf));
  Server.Raw("/avi", Reply("", avi));
  // The ICY line stands in the body of an ordinary HTTP answer here, and the row for this path
  // expects both stream flags as well as kept text.
  Server.Raw("/icy", Reply("icy-br: 128\r\n", "ICY 200 OK\r\nmore text"));
  Server.Raw("/ogg", Reply("", QByteArray("OggS") + QByteArray(8, '\0')));
  Server.Raw("/mp4", Reply("Content-Type: video/mp4\r\n", QByteArray(300000, 'x')));
  Server.Raw("/ref", Reply("", "[Reference]\r\nRef1=http://x/y.asf\r\n"));

  // A row holds what is expected of a path: ext is the kind that should come out, not the one
  // passed in, and text tells whether UrlData should be filled.
  struct TCase {
    const char* path;
    const char* ext;
    bool text, windowsMedia, asf, avi, icecast, shoutcast, ogg;
  };
  const TCase cases[] = {
      {"/list", ".M3U", true, false, false, false, false, false, false},
      {"/wm", ".ASX", true, true, false, false, false, false, false},
      {"/asf", "", false, false, true, false, false, false, false},
      {"/asf-stream", "", false, false, false, false, false, false, false},  // no length: not flagged
      {"/avi", "", false, false, false, true, false, false, false},
      {"/icy", "", true, false, false, false, true, true, false},
      {"/ogg", "", false, false, false, false, false, false, true},
      {"/mp4", ".MP3", false, false, false, false, false, false, false},     // caller's kind kept
      {"/ref", "", true, false, false, false, false, false, false},
  };
  for (const TCase& c : cases) {
    // /mp4 alone is probed with a kind already given, so its row shows that .MP3 survives a
    // video/mp4 answer. The other paths start with an empty kind.
    const TUrlProbeState s = Probe(Server.Url(c.path), c.path == std::string("/mp4") ? QStringLiteral(".MP3") : QString());
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(s.Flags.ISHTTPMedia);
    // The row for /ref leaves its kind empty, so it is skipped here and checked after the loop.
    // Neither its path nor a header names a kind, so .ASX has to come from the body.
    if (c.path != std::string("/ref")) EXPECT_EQ(s.Ext, QString::fromLatin1(c.ext));
    EXPECT_EQ(!s.UrlData.isEmpty(), c.text);
    EXPECT_EQ(s.Flags.IsWindowMediaFile, c.windowsMedia);
    EXPECT_EQ(s.Flags.IsMediaAsf, c.asf);
    EXPECT_EQ(s.Flags.IsMediaAVI, c.avi);
    EXPECT_EQ(s.Flags.IsMediaIcecast, c.icecast);
    EXPECT_EQ(s.Flags.IsMediaShoucast, c.shoutcast);
    EXPECT_EQ(s.Flags.IsOggStream, c.ogg);
  }
  EXPECT_EQ(Probe(Server.Url("/ref")).Ext, QStringLiteral(".ASX"));
  EXPECT_EQ(Probe(Server.Url("/mp4")).Flags.ContentLength, 0u) << "an MP4 answer is not read";
  EXPECT_EQ(Probe(Server.Url("/list")).Flags.ContentLength, 18u);

  // An address that cannot be opened leaves everything as it was.
  const TUrlProbeState missing = Probe(Server.Url("/missing"), QStringLiteral(".PLS"));
  EXPECT_FALSE(missing.Flags.ISHTTPMedia);
  EXPECT_EQ(missing.Url, Server.Url("/missing"));
  EXPECT_EQ(missing.Ext, QStringLiteral(".PLS"));
  // Only web addresses are probed.
  EXPECT_FALSE(Probe(QStringLiteral("file:///etc/passwd")).Flags.ISHTTPMedia);
}

TEST_F(UrlProbe, AListNamingAnAddressIsFollowedOnceOnly) {
  Server.Serve("/self.pls", Server.Url("/self.pls").toUtf8());
  const TUrlProbeState s = Probe(Server.Url("/self.pls"));
  EXPECT_EQ(s.Ext, QStringLiteral(".PLS"));
  // The list holds nothing but its own address, so following it without a limit would never end.
  // Two requests are the first fetch and the one extra pass.
  EXPECT_EQ(Server.Requests().size(), 2u);
}

TEST_F(UrlProbe, OnlineVideoPagesAskForTheirInformation) {
  QString information;
  ASSERT_TRUE(OnlineVideoInformationUrl(QStringLiteral("https://www.youtube.com/watch?v=abc123&t=4"), information));
  // The id stops at the ampersand: v=abc123&t=4 gives abc123, and the time is dropped.
  EXPECT_EQ(information, QStringLiteral("https://www.youtube.com/get_video_info?video_id=abc123"));
  EXPECT_FALSE(OnlineVideoInformationUrl(QStringLiteral("http://example.com/watch?v=1"), information));
  TUrlProbeState refused;
  // The reason is decoded and ends at the next pair: "Not+here%21" becomes "Not here!" and x=1 is
  // left out.
  ClassifyProbeBody({}, false, "status=fail&reason=Not+here%21&x=1", true, refused);
  EXPECT_EQ(refused.Flags.YoutubeError, QStringLiteral("Not here!"));
  TUrlProbeState silent;
  // A failure without a reason still has to set an error text, here one that begins with the
  // general message.
  ClassifyProbeBody({}, false, "status=fail", true, silent);
  EXPECT_TRUE(silent.Flags.YoutubeError.startsWith(QStringLiteral("URL이나 파일을 재생할 수 없습니다.")));
}

TEST_F(UrlProbe, TheParserPlaysAnExtensionlessListAndANewerParseCancelsAProbe) {
  THeadlessPlayListHost host;
  // The form is given the host's address and the parser the form's, so declaring them in this
  // order has them destroyed in reverse, the parser first.
  TPlayListForm form(&host);
  TPlayListParser parser(&form);
  // The loopback address by number is the player's own web interface, never parsed.
  const auto url = [&](const char* path) { return Server.Url(path).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")); };
  Server.Raw("/radio", Reply("Content-Type: audio/x-mpegurl\r\n", "#EXTINF:5,One\nhttp://x/one.mp3\nhttp://x/two.mp3\n"));
  QString s = url("/radio"), old = s;
  int index = -1;
  // The path has no extension, so .M3U can be learned only by probing. The call overwrites s with
  // the list's first entry.
  ASSERT_TRUE(parser.ParserPlayList(index, s, old, QString()));
  EXPECT_EQ(s, QStringLiteral("http://x/one.mp3"));
  EXPECT_TRUE(parser.LastProbe.Ran);
  EXPECT_EQ(parser.LastProbe.Ext, QStringLiteral(".M3U"));

  Server.Stall("/slow");
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(50);
  bool cancelled = false;
  // This fires inside the outer ParserPlayList call below, and can do so only because that call
  // keeps handling events while its probe waits.
  QTimer::singleShot(600, [&] {
    QString other = url("/other"), otherOld = other;
    int i = -1;
    cancelled = !parser.ParserPlayList(i, other, otherOld, QString());
  });
  QElapsedTimer clock;
  clock.start();
  QString slow = url("/slow"), slowOld = slow;
  EXPECT_FALSE(parser.ParserPlayList(index, slow, slowOld, QString()));
  EXPECT_TRUE(cancelled);
  // A tick every 50 ms gives about 12 before the newer parse starts at 600 ms; asking for 8 leaves
  // room for late timers.
  EXPECT_GE(ticks, 8) << "the window's timers ran during the probe";
  EXPECT_LT(clock.elapsed(), 5000) << "the cancelled probe was joined at once";
}

}  // namespace
