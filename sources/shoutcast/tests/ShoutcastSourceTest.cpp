/*
 * Runs the Shoutcast source filter and its receiver thread against small servers on the loopback
 * address, so that requests, redirects, metadata and refusals are tested over real connections.
 * TIcyServer answers from a fixed list and records the requests, icyAnswer builds a radio answer's
 * header, and TRadio loads an address and drains the receiver's frames. The stream tests join the
 * bytes that come out and compare them with mp3(). Address splitting and frame headers are tested
 * without a server, and the last test plays the filter in a graph down to a recording renderer.
 */
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <mutex>
#include <vector>
#include "platform/dshow/FormatBlocks.h"
#include "sources/shoutcast/Mp3Header.h"
#include "sources/shoutcast/ShoutcastSource.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/integration/RecordingRenderer.h"
#include "tests/support/IcyStream.h"
#include "tests/support/LoopbackTcpServer.h"

namespace {
const std::string& mp3() {
  static const std::string bytes = IcyMp3(4);
  return bytes;
}

// A server whose connections each get the next answer of the list (the last one repeats); the
// requests are recorded.
struct TIcyServer {
  // FAnswers, lock and requests are declared before server, so they exist when its first
  // connection calls the handler and are destroyed after it. The list needs at least one answer,
  // since an empty one would make the index computed in the handler wrap around.
  explicit TIcyServer(std::vector<std::string> answers)
      : FAnswers(std::move(answers)), server([this](int c) {
          const std::string request = TLoopbackTcpServer::ReceiveHttpHeader(c);
          std::string answer;
          {
            std::lock_guard g(lock);
            requests.push_back(request);
            // The request is counted first, so the first one takes index 0. With three answers the
            // fifth request gives min(5, 3) - 1 = 2, the last answer again.
            answer = FAnswers[std::min(requests.size(), FAnswers.size()) - 1];
          }
          TLoopbackTcpServer::Send(c, answer);
        }) {}
  std::string Address(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(server.Port()) + path; }
  std::vector<std::string> Requests() {
    std::lock_guard g(lock);
    return requests;
  }
  std::vector<std::string> FAnswers;
  std::mutex lock;
  std::vector<std::string> requests;
  TLoopbackTcpServer server;
};

std::string icyAnswer(const std::string& body, int metaint, const std::string& extra = {}) {
  std::string head = "ICY 200 OK\r\nicy-name:Test Radio\r\nicy-br:128\r\n" + extra;
  if (metaint) head += "icy-metaint:" + std::to_string(metaint) + "\r\n";
  return head + "\r\n" + body;
}

// The ComPtr holds the reference that keeps the filter alive, and source is a plain pointer to the
// same object. A second Load would replace both.
struct TRadio {
  TBCShoutcastSource* source = nullptr;
  ComPtr<IBaseFilter> keep;
  HRESULT Load(const std::string& address) {
    HRESULT hr = S_OK;
    source = new TBCShoutcastSource(&hr);
    keep = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(source));
    const QString name = QString::fromStdString(address);
    return source->Load(reinterpret_cast<LPCOLESTR>(name.utf16()), nullptr);
  }
  // Needs FOutPin, which is null after the refused NSV address below; after a failed connection
  // the tests can still read the redirect count through it.
  TShoutcastThread& Receiver() { return *source->FOutPin->FSHThread; }
  // Frames until the receiver has ended.
  std::vector<std::unique_ptr<TMP3Frame>> Drain() {
    std::vector<std::unique_ptr<TMP3Frame>> frames;
    for (;;) {
      if (auto f = Receiver().PopFrame()) frames.push_back(std::move(f));
      else if (Receiver().Ended()) return frames;
      else Receiver().WaitForBuffered(0, 50);
    }
  }
};
}  // namespace

// Without a port, or with one that is no number, the port is 80, and without a path the path is a
// single slash. The last row has blanks trimmed at both ends and an upper-case scheme accepted.
TEST(Shoutcast, AddressesSplitIntoHostPortAndPath) {
  const struct {
    const char* url;
    const char* host;
    int port;
    const char* path;
  } cases[] = {{"http://radio.example:8000", "radio.example", 8000, "/"},
               {"http://radio.example/live/stream", "radio.example", 80, "/live/stream"},
               {"http://radio.example:abc/x", "radio.example", 80, "/x"},
               {"  HTTP://10.0.0.1:8080/;stream  ", "10.0.0.1", 8080, "/;stream"}};
  for (const auto& c : cases) {
    TShoutcastAddress a;
    ASSERT_TRUE(SplitShoutcastAddress(QString::fromLatin1(c.url), a)) << c.url;
    EXPECT_EQ(a.host, QLatin1String(c.host)) << c.url;
    EXPECT_EQ(a.port, c.port) << c.url;
    EXPECT_EQ(a.path, QLatin1String(c.path)) << c.url;
  }
  TShoutcastAddress a;
  EXPECT_FALSE(SplitShoutcastAddress(QStringLiteral("c:\\radio.mp3"), a));
  EXPECT_FALSE(SplitShoutcastAddress(QStringLiteral("\\\\server\\share\\a.mp3"), a));
}

// The frame sizes are rounded down: 144 * 128000 / 44100 = 417.96 gives 417, and the padding bit
// adds one for 418. MPEG-2 and MPEG-2.5 layer III frames hold half the samples, so 72 * 64000 /
// 22050 = 208.98 gives 208. The free-format row follows from 144 * 1000 / 44100 = 3.27.
TEST(Shoutcast, FrameHeadersOfEveryVersion) {
  const struct {
    std::uint8_t b[4];
    bool valid;
    std::uint32_t bitrate, freq;
    int channels;
    std::uint32_t framesize;
  } cases[] = {{{0xFF, 0xFB, 0x90, 0x44}, true, 128000, 44100, 2, 417},  // MPEG-1 128k joint stereo
               {{0xFF, 0xFB, 0x92, 0xC4}, true, 128000, 44100, 1, 418},  // padded, mono
               {{0xFF, 0xF3, 0x80, 0x44}, true, 64000, 22050, 2, 208},   // MPEG-2
               {{0xFF, 0xE3, 0x80, 0x44}, true, 64000, 11025, 2, 417},   // MPEG-2.5: sync 0xFFE
               {{0xFF, 0xFD, 0x90, 0x44}, false, 0, 44100, 2, 0},        // layer II
               {{0xFF, 0xFB, 0xF0, 0x44}, false, 0, 44100, 2, 0},        // bit-rate index 15
               {{0xFF, 0xFB, 0x00, 0x44}, true, 1000, 44100, 2, 3},      // free format counts as 1 kbit/s
               {{0xFF, 0xEB, 0x90, 0x44}, false, 0, 0, 2, 0}};           // reserved version
  for (const auto& c : cases) {
    TMP3Hdr h;
    EXPECT_EQ(h.Decode(c.b), c.valid) << int(c.b[1]) << ' ' << int(c.b[2]);
    // In refused rows only the return value counts; the other numbers there are not compared.
    if (!c.valid) continue;
    EXPECT_EQ(h.bitrate, c.bitrate);
    EXPECT_EQ(h.freq, c.freq);
    EXPECT_EQ(h.channels, c.channels);
    EXPECT_EQ(h.framesize, c.framesize);
  }
}

TEST(Shoutcast, RequestFormsAndWhatTheAnswersMean) {
  // An HTTP/1.1 answer without a bit rate is not radio: the second and third forms follow on new
  // connections, and all three fail.
  TIcyServer plain({"HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + mp3()});
  TRadio refused;
  EXPECT_EQ(refused.Load(plain.Address("/live")), E_FAIL);
  const std::vector<std::string> requests = plain.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0], "GET /live HTTP/1.0\r\nIcy-MetaData:1\r\nUser-Agent: shoutcastsource\r\nHost: 127.0.0.1\r\nAccept: */*\r\nConnection: Keep-Alive\r\n\r\n");
  EXPECT_EQ(requests[1], "GET /live HTTP/1.0\r\nIcy-MetaData:1\r\nHost: 127.0.0.1\r\nAccept: */*\r\nConnection: Keep-Alive\r\n\r\n");
  EXPECT_EQ(requests[2], "GET /live HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\nConnection: Keep-Alive\r\n\r\n");

  // HTTP/1.0 200 with "icy-br: 128" (a blank after the colon) is radio at 128,000 bit/s; the
  // third form is the one answered.
  TIcyServer third({"HTTP/1.1 404 Not Found\r\n\r\n", "HTTP/1.1 404 Not Found\r\n\r\n",
                    "HTTP/1.0 200 OK\r\nicy-br: 128\r\nicy-description:The Morning Show\r\n\r\n" + mp3()});
  TRadio accepted;
  ASSERT_EQ(accepted.Load(third.Address()), S_OK);
  EXPECT_EQ(accepted.Receiver().m_bitrate, 128000u);
  // The answer's header names neither sample rate nor channels, so these values come from the MP3
  // frames themselves.
  EXPECT_EQ(accepted.Receiver().m_freq, 44100);
  EXPECT_EQ(accepted.Receiver().m_channels, 2);
  std::int32_t kbits = 0, channels = 0;
  accepted.source->GetInfo(kbits, channels);
  EXPECT_EQ(kbits, 128);
  EXPECT_EQ(channels, 2);
  // Before any metadata the title is the lower-cased description.
  const auto frames = accepted.Drain();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front()->FTitle, QStringLiteral("the morning show"));

  TRadio nsv;
  // A failed connection would give E_FAIL as well, so the null pin is what shows that the address
  // was turned down before a receiver was made.
  EXPECT_EQ(nsv.Load("http://127.0.0.1:1/stream.NSV"), E_FAIL);
  EXPECT_EQ(nsv.source->FOutPin, nullptr);
}

TEST(Shoutcast, RedirectsAreFollowedFourTimesToHttpOnly) {
  TIcyServer target({icyAnswer(mp3(), 0)});
  const auto redirectTo = [](const std::string& where) { return "HTTP/1.1 302 Found\r\nLocation: " + where + "\r\n\r\n"; };
  // The address keeps its case.
  TIcyServer once({redirectTo(target.Address("/Live"))});
  TRadio followed;
  ASSERT_EQ(followed.Load(once.Address()), S_OK);
  EXPECT_EQ(followed.Receiver().Redirects, 1);
  ASSERT_FALSE(target.Requests().empty());
  EXPECT_EQ(target.Requests().back().substr(0, 14), "GET /Live HTTP");

  // A server that redirects to itself: four are followed, the fifth is not.
  TLoopbackTcpServer* selfServer = nullptr;
  TLoopbackTcpServer self([&](int c) {
    TLoopbackTcpServer::ReceiveHttpHeader(c);
    TLoopbackTcpServer::Send(c, redirectTo("http://127.0.0.1:" + std::to_string(selfServer->Port()) + "/"));
  });
  selfServer = &self;
  TRadio looping;
  EXPECT_EQ(looping.Load("http://127.0.0.1:" + std::to_string(self.Port()) + "/"), E_FAIL);
  EXPECT_EQ(looping.Receiver().Redirects, 4);
  // 1 + 4 connections, then the three forms of the last address.
  EXPECT_EQ(self.Connections(), 4 + 3);

  TIcyServer elsewhere({redirectTo("file:///etc/passwd")});
  TRadio local;
  EXPECT_EQ(local.Load(elsewhere.Address()), E_FAIL);
  EXPECT_EQ(local.Receiver().Redirects, 0);
}

TEST(Shoutcast, MetadataIntervalsTitlesAndBlockTimes) {
  // A title every interval: 'One' in the first blocks, then 'Two'; one empty block between.
  const int metaint = 16000;
  const std::string body = IcyBody(mp3(), metaint, [](int i) {
    // An empty block leaves the title as it is, so no empty entry turns up between the two titles
    // expected below.
    if (i == 1) return std::string();
    return std::string(i < 2 ? "StreamTitle='Bar Artist - One';StreamUrl='';" : "StreamTitle='It''s Two';");
  });
  TIcyServer server({icyAnswer(body, metaint)});
  TRadio radio;
  ASSERT_EQ(radio.Load(server.Address()), S_OK);
  EXPECT_EQ(radio.Receiver().m_metaint, std::uint32_t(metaint));
  const auto frames = radio.Drain();
  ASSERT_FALSE(frames.empty());
  std::string audio;
  QStringList titles;
  for (const auto& f : frames) {
    audio.append(f->FData.data(), f->FData.size());
    if (titles.isEmpty() || titles.back() != f->FTitle) titles << f->FTitle;
    // 128 kbit/s: a byte lasts 625 units of 100 ns.
    EXPECT_EQ(f->FEnd - f->FStart, std::int64_t(f->FLen()) * 625);
  }
  // At 128000 / 8 = 16000 bytes a second a byte lasts 10,000,000 / 16000 = 625 units, so a
  // 417-byte frame lasts 260,625. Each frame must start where the one before it ended, though
  // metadata blocks lie between them in the stream.
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i]->FStart, frames[i - 1]->FEnd);
  // Every audio byte and no metadata byte; a title is cut at its apostrophe.
  EXPECT_EQ(audio, mp3());
  // The first entry is null because frames ahead of the first metadata block have no title yet and
  // this answer's header gives no description.
  EXPECT_EQ(titles, (QStringList{QString(), QStringLiteral("Bar Artist - One"), QStringLiteral("It")}));
}

TEST(Shoutcast, FramesOfAnotherBitRateAreSkipped) {
  const std::string other = IcyMp3(0.1, 64);  // a few frames at 64 kbit/s first
  // Checks the test's own input: the leading run must stay short, for the second half shows a
  // stream of nothing but such frames being refused.
  ASSERT_LT(other.size(), 5761u);
  TIcyServer server({icyAnswer(other + mp3(), 0)});
  TRadio radio;
  ASSERT_EQ(radio.Load(server.Address()), S_OK);
  const auto frames = radio.Drain();
  std::string audio;
  for (const auto& f : frames) audio.append(f->FData.data(), f->FData.size());
  EXPECT_EQ(audio, mp3());
  // Only 64 kbit/s: nothing matches within the sync window.
  TIcyServer wrong({icyAnswer(IcyMp3(2, 64), 0)});
  TRadio refused;
  EXPECT_EQ(refused.Load(wrong.Address()), E_FAIL);
}

TEST(Shoutcast, HostileServersEndWithinTheCaps) {
  // A header line of a megabyte, a server that closes at once, no bit rate, endless header lines.
  TIcyServer huge({"ICY 200 OK\r\nicy-br:128\r\nX-Long: " + std::string(1 << 20, 'a') + "\r\n\r\n" + mp3()});
  TLoopbackTcpServer silent([](int) {});
  TIcyServer noRate({"ICY 200 OK\r\n\r\n" + mp3()});
  // 5000 lines of 6 bytes make 30,000 bytes. As in the first answer, status, bit rate and audio
  // are in order, so only the amount of header can cause the refusal.
  std::string many = "ICY 200 OK\r\nicy-br:128\r\n";
  for (int i = 0; i < 5000; ++i) many += "X: y\r\n";
  TIcyServer endless({many + "\r\n" + mp3()});
  for (const std::string& address :
       {huge.Address(), "http://127.0.0.1:" + std::to_string(silent.Port()) + "/", noRate.Address(), endless.Address()}) {
    TRadio radio;
    EXPECT_EQ(radio.Load(address), E_FAIL) << address;
  }
}

TEST(Shoutcast, ThePinDeliversTheStreamAndEndsWithIt) {
  // The interval given to IcyBody and the one in the header must agree, or the receiver would take
  // audio for metadata.
  TIcyServer server({icyAnswer(IcyBody(mp3(), 8000, [](int) { return std::string("StreamTitle='Song';"); }), 8000)});
  HRESULT hr = S_OK;
  auto* source = new TBCShoutcastSource(&hr);
  ComPtr<IBaseFilter> keep(static_cast<IBaseFilter*>(source));
  const QString address = QString::fromStdString(server.Address());
  ASSERT_EQ(source->Load(reinterpret_cast<LPCOLESTR>(address.utf16()), nullptr), S_OK);
  LPOLESTR name = nullptr;
  ASSERT_EQ(source->GetCurFile(&name, nullptr), S_OK);
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(name)), address);
  CoTaskMemFree(name);
  TBCMediaType mt;
  ASSERT_EQ(source->FOutPin->GetMediaType(0, &mt), S_OK);
  // This points into the format block of mt and is valid only as long as mt keeps it. 0x55 is the
  // MP3 format tag, and 16000 bytes a second are 128000 / 8.
  const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat);
  EXPECT_EQ(wf->wFormatTag, 0x55);
  EXPECT_EQ(wf->nAvgBytesPerSec, 16000u);
  EXPECT_EQ(wf->nSamplesPerSec, 44100u);
  VARIANT_BOOL broadcast = VARIANT_FALSE;
  EXPECT_EQ(source->get_IsBroadcast(&broadcast), S_OK);
  EXPECT_EQ(broadcast, VARIANT_TRUE);
  TPlaybackGraph graph;
  QString error;
  ASSERT_TRUE(graph.OpenSource(static_cast<IBaseFilter*>(source), &error)) << error.toStdString();
  ASSERT_EQ(graph.RunToEnd(), S_OK);
  // Every MP3 byte reaches the renderer, though the connection closed long before the end.
  const std::vector<TRecordedSample> samples = graph.AudioSink()->Samples();
  const QByteArray all = JoinedBytes(samples);
  EXPECT_EQ(all.toStdString(), mp3());
  ASSERT_FALSE(samples.empty());
  EXPECT_TRUE(samples.front().discontinuity);
  // Time comes from the audio bytes alone, so the metadata blocks add nothing to the last stop
  // time.
  EXPECT_EQ(samples.back().stop, std::int64_t(mp3().size()) * 625);
  EXPECT_EQ(source->GetTitle(), QStringLiteral("Song"));
}
