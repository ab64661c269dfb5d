// The URL probe against a loopback server: what each answer is taken for, the one extra pass of
// a list naming an address, and the parse of an address with and without a window to go on in.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include "foundation/options/OptionVariables.h"
#include "player/ui/playback/PlayListParser.h"
#include "player/ui/playback/UrlProbeThread.h"
#include "playlist/PlayListForm.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

// Sets up canned answers on a loopback server and checks what the probe makes of them. Probe runs
// one THTTPParserThread to its end and hands back its state, which the first tests compare field
// by field; the parser tests reach the same probing through ParserPlayList. Headers given to Reply
// must each end with a line break, because the blank line that closes them is added here, and no
// length is declared unless a test passes one. The fixture supplies the application object, the
// options and a server for each test. Where a parser's work is queued, the test must pump events
// before that work can show.
std::string Reply(const std::string& headers, const QByteArray& body) {
  return "HTTP/1.1 200 OK\r\n" + headers + "\r\n" + body.toStdString();
}

// Waits up to ten seconds. A timeout is recorded as a failure but does not stop the test, so the
// state is still returned and later expectations may fail as a consequence.
TUrlProbeState Probe(const QString& url, const QString& ext = QString()) {
  THTTPParserThread probe(url, ext);
  EXPECT_TRUE(probe.WaitProcessed(10000));
  return probe.Result();
}

class UrlProbe : public ::testing::Test {
 protected:
  // QApplication keeps a reference to argc and uses argv for as long as it lives, hence the
  // statics. The object is not deleted, so another suite in the same process finds it through
  // instance() and does not create a second one.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "probe_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    InitializeOptionVariables();
  }
  // The loopback address by number is the player's own web interface, never parsed.
  QString LocalUrl(const char* path) { return Server.Url(path).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")); }
  // The condition is tested before the clock, so one that already holds succeeds even with no time
  // left. Queued calls run inside processEvents, which is why a plain sleep would not do here.
  static bool WaitWithEvents(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > ms) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }
  // The test framework builds a new fixture for each test, so routes and the request log start
  // empty; the request count in the self-naming list test relies on that.
  TLoopbackHttpServer Server;
};

TEST_F(UrlProbe, AnswersAreTakenForWhatTheyAre) {
  const QByteArray asf = QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C") + QByteArray(64, '\1');
  // The explicit 16 is needed because the literal holds zero bytes: without it the array would end
  // at the first one, after 5 bytes.
  const QByteArray avi = QByteArray("RIFF\x10\0\0\0AVI LIST", 16) + QByteArray(32, '\0');
  Server.Raw("/list", Reply("Content-Type: audio/x-mpegurl\r\nContent-Length: 18\r\n", "http://x/a.mp3\r\nb\r\n"));
  Server.Raw("/wm", Reply("Content-Type: video/x-ms-asf\r\n", "<ASX version=\"3\"></ASX>"));
  Server.Raw("/asf", Reply("Content-Length: " + std::to_string(asf.size()) + "\r\n", asf));
  Server.Raw("/asf-stream", Reply("", asf));
  Server.Raw("/avi", Reply("", avi));
  Server.Raw("/icy", Reply("icy-br: 128\r\n", "ICY 200 OK\r\nmore text"));
  Server.Raw("/ogg", Reply("", QByteArray("OggS") + QByteArray(8, '\0')));
  Server.Raw("/mp4", Reply("Content-Type: video/mp4\r\n", QByteArray(300000, 'x')));
  Server.Raw("/ref", Reply("", "[Reference]\r\nRef1=http://x/y.asf\r\n"));

  // One row per answer: the path, the extension expected afterwards, whether the body is kept as
  // text in UrlData, then the expected flags. An empty ext means that the probe must leave the
  // extension empty.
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
    // The comparison goes through std::string so that contents are compared and not pointers. Only
    // "/mp4" starts with a caller's extension, so in the other rows an extension in the result
    // comes from the probe itself.
    const TUrlProbeState s = Probe(Server.Url(c.path), c.path == std::string("/mp4") ? QStringLiteral(".MP3") : QString());
    // Names the path in the failures below. A timeout inside Probe happens before this line and is
    // reported without it.
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(s.Flags.ISHTTPMedia);
    // "/ref" is left out because its row has an empty extension while the probe answers ".ASX";
    // that value is checked after the loop.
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

// The body served is the list's own address, so a probe that followed lists without a limit would
// go round until the wait ran out. Two requests are expected: the first one and a single extra
// pass.
TEST_F(UrlProbe, AListNamingAnAddressIsFollowedOnceOnly) {
  Server.Serve("/self.pls", Server.Url("/self.pls").toUtf8());
  const TUrlProbeState s = Probe(Server.Url("/self.pls"));
  EXPECT_EQ(s.Ext, QStringLiteral(".PLS"));
  EXPECT_EQ(Server.Requests().size(), 2u);
}

// The information address carries just the video's id: "v=abc123&t=4" becomes "video_id=abc123"
// and the time is dropped. The same query on another host is refused. The refusal texts are
// checked by calling ClassifyProbeBody directly, without a server.
TEST_F(UrlProbe, OnlineVideoPagesAskForTheirInformation) {
  QString information;
  ASSERT_TRUE(OnlineVideoInformationUrl(QStringLiteral("https://www.youtube.com/watch?v=abc123&t=4"), information));
  EXPECT_EQ(information, QStringLiteral("https://www.youtube.com/get_video_info?video_id=abc123"));
  EXPECT_FALSE(OnlineVideoInformationUrl(QStringLiteral("http://example.com/watch?v=1"), information));
  TUrlProbeState refused;
  // The reason is form-encoded: "+" stands for a space and "%21" for "!", which turns
  // "Not+here%21" into "Not here!".
  ClassifyProbeBody({}, false, "status=fail&reason=Not+here%21&x=1", true, refused);
  EXPECT_EQ(refused.Flags.YoutubeError, QStringLiteral("Not here!"));
  TUrlProbeState silent;
  // Without a reason the error falls back to a standard message. Only its beginning is compared,
  // so text may follow it.
  ClassifyProbeBody({}, false, "status=fail", true, silent);
  EXPECT_TRUE(silent.Flags.YoutubeError.startsWith(QStringLiteral("URL이나 파일을 재생할 수 없습니다.")));
}

// No Post is set on this parser, and that is the difference from the next test. ParserPlayList
// therefore finishes the probe before it returns, and the result can be read at once from s and
// LastProbe.
TEST_F(UrlProbe, AParserWithNoWindowWaitsForItsProbeAndPlaysAnExtensionlessList) {
  THeadlessPlayListHost host;
  TPlayListForm form(&host);
  TPlayListParser parser(&form);
  const QString radio = LocalUrl("/radio");
  Server.Raw("/radio", Reply("Content-Type: audio/x-mpegurl\r\n", "#EXTINF:5,One\nhttp://x/one.mp3\nhttp://x/two.mp3\n"));
  QString s = radio, old = s;
  int index = -1;
  ASSERT_TRUE(parser.ParserPlayList(index, s, old, QString()));
  // The address passed in s is replaced by the list's first entry, so s is both input and output.
  EXPECT_EQ(s, QStringLiteral("http://x/one.mp3"));
  EXPECT_TRUE(parser.LastProbe.Ran);
  EXPECT_EQ(parser.LastProbe.Ext, QStringLiteral(".M3U"));
}

// A window's parser takes an address at once and adds the list's entries when the address has
// answered, from the window's own loop; a silent server holds neither the caller nor the other
// addresses, and a parser that goes lets its probes go.
TEST_F(UrlProbe, AWindowsParserGoesOnWhenTheAddressAnswersAndASilentOneHoldsNothing) {
  THeadlessPlayListHost host;
  TPlayListForm form(&host);
  auto parser = std::make_unique<TPlayListParser>(&form);
  QObject context;
  // Queues the rest of a parse for the event loop of the thread that owns context. Nothing posted
  // here runs until the test processes events, even if a probe answers sooner.
  parser->Post = [&](std::function<void()> rest) { QMetaObject::invokeMethod(&context, std::move(rest), Qt::QueuedConnection); };
  Server.Raw("/radio", Reply("Content-Type: audio/x-mpegurl\r\n", "#EXTINF:5,One\nhttp://x/one.mp3\nhttp://x/two.mp3\n"));
  Server.Raw("/plain", Reply("Content-Type: text/plain\r\n", "nothing to play here"));
  Server.Stall("/slow");
  const auto listed = [&] {
    QStringList names;
    for (int i = 0; i < form.FPlayList->GetCount(); ++i) names << form.GetListFileName(i);
    return names;
  };
  // The copies of the address end with the call, so what a later answer brings can be seen in the
  // form's list but not in s.
  const auto parse = [&](const QString& address) {
    QString s = address, old = s;
    int index = -1;
    return parser->ParserPlayList(index, s, old, QString());
  };
  QElapsedTimer clock;
  clock.start();
  // The silent address goes first, so that probes waiting for one another would hold up the two
  // that follow.
  EXPECT_TRUE(parse(LocalUrl("/slow"))) << "the address is taken while it is probed";
  EXPECT_TRUE(parse(LocalUrl("/radio")));
  EXPECT_TRUE(parse(LocalUrl("/plain")));
  EXPECT_LT(clock.elapsed(), 3000) << "the caller is not held while the silent server keeps the probe waiting";
  // No events have been processed since the parses began, so whatever has been posted is still
  // queued.
  EXPECT_TRUE(listed().isEmpty());
  // Three entries are expected: two from the "/radio" list and "/plain" as itself. "/slow" adds
  // nothing while it is silent.
  ASSERT_TRUE(WaitWithEvents([&] { return listed().size() >= 3; }, 10000)) << listed().join(u' ').toStdString();
  QStringList got = listed(), expected{QStringLiteral("http://x/one.mp3"), QStringLiteral("http://x/two.mp3"), LocalUrl("/plain")};
  // The probes may answer in either order, so both lists are sorted before they are compared.
  got.sort();
  expected.sort();
  EXPECT_EQ(got.join(u' ').toStdString(), expected.join(u' ').toStdString())
      << "the list's entries, and the address that is no list as itself";
  clock.restart();
  parser.reset();
  EXPECT_LT(clock.elapsed(), 5000) << "the silent address's probe was cancelled and joined at once";
  // Runs what may still be queued after the parser is gone; the count must stay at three, so
  // neither a late call nor the cancelled address may add an entry.
  QCoreApplication::processEvents();
  EXPECT_EQ(listed().size(), 3);
}

}  // namespace
