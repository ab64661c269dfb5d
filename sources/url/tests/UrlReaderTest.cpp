// The URL reader against servers on the loopback: whole reads, seeks ahead of the download,
// dropped, stalled and lying servers, ranges ignored, the private cache file, the zuv2 scheme
// and ftp with and without REST; addresses; the one-shot reads.
#include <gtest/gtest.h>
#include "demux/splitter/SplitterNetStreams.h"
#include "foundation/options/OptionVariables.h"
#include "sources/url/UrlAddress.h"
#include "sources/url/UrlDownload.h"
#include "sources/url/UrlFileReader.h"
#include "sources/url/UrlFileStream.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/PackedBytes.h"
#include "tests/support/RangeHttpServer.h"
#include "tests/support/TestChildProcess.h"
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <random>
#include <sys/stat.h>

namespace {

// A download folder of the test's own.
struct TCacheHome {
  QTemporaryDir dir;
  TCacheHome() { setenv("XDG_CACHE_HOME", dir.path().toUtf8().constData(), 1); }
};

QString address(int port, const char* path = "/media.bin") {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path));
}

QByteArray readAll(TStream& s, int piece = 70000) {
  QByteArray out;
  QByteArray buffer(piece, '\0');
  for (;;) {
    const std::int32_t n = s.Read(buffer.data(), piece);
    if (n <= 0) break;
    out += buffer.left(n);
  }
  return out;
}

}  // namespace

TEST(UrlAddress, TakenApart) {
  TUrlAddress a;
  ASSERT_TRUE(ParseUrlAddress(QStringLiteral("http://me:secret@example.org:8080"), a));
  EXPECT_EQ(a.user, QStringLiteral("me"));
  EXPECT_EQ(a.password, QStringLiteral("secret"));
  EXPECT_EQ(a.host, QStringLiteral("example.org"));
  EXPECT_EQ(a.port, 8080);
  EXPECT_EQ(a.path, QStringLiteral("/"));
  ASSERT_TRUE(ParseUrlAddress(QStringLiteral(" ftp://h/a%20b/c "), a));
  EXPECT_EQ(a.kind, TUrlAddress::Ftp);
  EXPECT_EQ(a.port, 21);
  EXPECT_EQ(a.path, QStringLiteral("/a%20b/c"));
  ASSERT_TRUE(ParseUrlAddress(QStringLiteral("zuv2://h/x"), a));
  EXPECT_EQ(a.port, Zuv2DefaultPort);
  EXPECT_FALSE(ParseUrlAddress(QStringLiteral("zuv2://h/x"), a, false));
  for (const char* refused : {"zuv1://h/x", "HTTP://h/x", "c:\\media\\a.avi", "\\\\server\\share\\a.avi", "h/x", "http:///x"})
    EXPECT_FALSE(ParseUrlAddress(QLatin1String(refused), a)) << refused;
  EXPECT_EQ(UnescapeFtpPath(QStringLiteral("/a%2520b%20c%2B%3C%3E%26%3D")), QStringLiteral("/a b c+<>&="));
  EXPECT_TRUE(UnescapeFtpPath(QStringLiteral("/a%0D%0ADELE x")).isEmpty());
}

// The whole resource arrives; the cache is a 0600 file made in the user's folder and removed
// from it at once, so that nothing stays on disk however the program ends.
TEST(UrlFileStream, ReadsTheWholeResourceThroughAPrivateCache) {
  TCacheHome home;
  TRangeHttpServer http{RandomBytes(300000, 1)};
  TLoopbackTcpServer server([&](int c) { http(c); });
  TUrlFileStream s;
  ASSERT_TRUE(s.OpenURL(address(server.Port())));
  EXPECT_EQ(s.GetSize(), 300000);
  EXPECT_TRUE(s.CacheFile().startsWith(home.dir.path() + QStringLiteral("/rerudoza/~VYXDATA-")));
  EXPECT_FALSE(QFile::exists(s.CacheFile()));
  struct stat st{};
  ASSERT_EQ(fstat(s.CacheDescriptor(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_nlink, 0u);
  EXPECT_EQ(readAll(s), http.body);
  EXPECT_EQ(s.Read(nullptr, 10), 0);
  EXPECT_EQ(s.Seek(-1000, TSeekOrigin::soEnd), 299000);
  EXPECT_EQ(s.Read(nullptr, 5000), 1000);
}

namespace {
// A server of an endless resource that claims 4 TiB: every range is answered, each byte the
// low byte of its block's number, until the client goes.
struct TEndlessServer {
  static constexpr std::int64_t kSize = std::int64_t(4) << 40;
  std::atomic<bool> stop{false};
  void operator()(int c) {
    const std::string request = TLoopbackTcpServer::ReceiveHttpHeader(c);
    const std::size_t at = request.find("Range: bytes=");
    const std::int64_t start = at == std::string::npos ? 0 : std::atoll(request.c_str() + at + 13);
    const std::string head = "HTTP/1.1 206 Partial Content\r\nContent-Length: " + std::to_string(kSize - start) +
                             "\r\nContent-Range: bytes " + std::to_string(start) + "-" + std::to_string(kSize - 1) + "/" +
                             std::to_string(kSize) + "\r\nConnection: close\r\n\r\n";
    if (!TLoopbackTcpServer::Send(c, head)) return;
    QByteArray piece(65536, '\0');
    for (std::int64_t p = start; !stop; p += piece.size()) {
      for (int i = 0; i < piece.size(); ++i) piece[i] = char((p + i) / 512);
      if (!TLoopbackTcpServer::Send(c, piece.constData(), std::size_t(piece.size()))) return;
    }
  }
};

std::int64_t cacheBytesOnDisk(const TUrlFileStream& s) {
  struct stat st{};
  return fstat(s.CacheDescriptor(), &st) == 0 ? std::int64_t(st.st_blocks) * 512 : -1;
}
}  // namespace

// A resource larger than the quota: the cache holds no more than the quota around where it is
// read, here and after a jump far ahead, and what is read is the resource's.
TEST(UrlFileStream, AnEndlessResourceKeepsTheCacheWithinItsQuota) {
  TCacheHome home;
  const std::int32_t saved = URLReaderCacheMB;
  URLReaderCacheMB = 8;
  TEndlessServer endless;
  TLoopbackTcpServer server([&](int c) { endless(c); });
  {
    TUrlFileStream s;
    ASSERT_TRUE(s.OpenURL(address(server.Port())));
    EXPECT_EQ(s.GetSize(), TEndlessServer::kSize);
    constexpr std::int64_t kQuota = 8 << 20, kSlack = TURLStreamThread::ChunkSize + 65536;
    for (const std::int64_t at : {std::int64_t(0), std::int64_t(1) << 40, std::int64_t(3) << 40}) {
      s.Seek(at, soBeginning);
      QByteArray got(4096, '\0');
      ASSERT_EQ(s.Read(got.data(), 4096), 4096) << at;
      for (int i = 0; i < 4096; i += 512) ASSERT_EQ(std::uint8_t(got[i]), std::uint8_t((at + i) / 512)) << at + i;
      usleep(400000);
      EXPECT_LE(cacheBytesOnDisk(s), kQuota + kSlack) << at;
      EXPECT_LE(s.Thread()->ReadPosition(), at + kQuota);
    }
    endless.stop = true;
  }
  URLReaderCacheMB = saved;
}

// A read far ahead of the download sends the downloader to the read's block: the next request
// asks for the bytes from that block on.
TEST(UrlFileStream, AReadAheadMovesTheDownloadToItsBlock) {
  TCacheHome home;
  TRangeHttpServer http{RandomBytes(10000000, 2)};
  http.slowPieces = 20;
  TLoopbackTcpServer server([&](int c) { http(c); });
  TUrlFileStream s;
  ASSERT_TRUE(s.OpenURL(address(server.Port())));
  s.Seek(5000000, soBeginning);
  QByteArray got(1000, '\0');
  ASSERT_EQ(s.Read(got.data(), 1000), 1000);
  EXPECT_EQ(got, http.body.mid(5000000, 1000));
  bool asked = false;
  for (const std::string& r : http.Requests()) asked |= r.find("Range: bytes=4999680-\r\n") != std::string::npos;
  EXPECT_TRUE(asked);
  http.stop = true;
}

// A body that breaks off is taken up again by a range request from the byte where it stopped; a
// server that ignores ranges still gives the right bytes (from its first byte on).
TEST(UrlFileStream, DroppedBodiesResumeAndIgnoredRangesStillServe) {
  TCacheHome home;
  {
    TRangeHttpServer http{RandomBytes(400000, 3)};
    http.dropAfter = 100000;
    TLoopbackTcpServer server([&](int c) { http(c); });
    TUrlFileStream s;
    ASSERT_TRUE(s.OpenURL(address(server.Port())));
    EXPECT_EQ(readAll(s), http.body);
    ASSERT_GE(http.Requests().size(), 2u);
    EXPECT_NE(http.Requests()[1].find("Range: bytes=100000-"), std::string::npos) << http.Requests()[1];
  }
  {
    TRangeHttpServer http{RandomBytes(1000000, 4)};
    http.ignoreRange = true;
    http.slowPieces = 5;
    TLoopbackTcpServer server([&](int c) { http(c); });
    TUrlFileStream s;
    ASSERT_TRUE(s.OpenURL(address(server.Port())));
    s.Seek(800000, soBeginning);
    QByteArray got(5000, '\0');
    ASSERT_EQ(s.Read(got.data(), 5000), 5000);
    EXPECT_EQ(got, http.body.mid(800000, 5000));
  }
}

// No size, an error status or no answer at all: the open fails, in bounded time.
TEST(UrlFileStream, ServersWithoutASizeOrAnswerFailTheOpen) {
  TCacheHome home;
  TURLStreamThread::ReceiveTimeoutMs = 300;
  TRangeHttpServer noLength{RandomBytes(1000, 5)};
  noLength.noLength = true;
  TLoopbackTcpServer a([&](int c) { noLength(c); });
  EXPECT_FALSE(TUrlFileStream().OpenURL(address(a.Port())));
  TLoopbackTcpServer missing([](int c) {
    TLoopbackTcpServer::ReceiveHttpHeader(c);
    TLoopbackTcpServer::Send(c, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  });
  EXPECT_FALSE(TUrlFileStream().OpenURL(address(missing.Port())));
  TRangeHttpServer stalled{RandomBytes(1000, 6)};
  stalled.stall = true;
  TLoopbackTcpServer b([&](int c) { stalled(c); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(TUrlFileStream().OpenURL(address(b.Port())));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  stalled.stop = true;
  TURLStreamThread::ReceiveTimeoutMs = 30000;
}

// A server that ignores ranges and breaks off every answer at the same byte: the download backs
// off and gives up within the receive time-out, after a bounded number of requests, instead of
// asking again as fast as the server answers.
TEST(UrlFileStream, AServerThatBreaksOffEveryAnswerIsAskedABoundedNumberOfTimes) {
  TCacheHome home;
  TURLStreamThread::ReceiveTimeoutMs = 2000;
  TRangeHttpServer http{RandomBytes(400000, 9)};
  http.ignoreRange = true;
  http.dropAfter = 100000;
  http.dropEvery = true;
  TLoopbackTcpServer server([&](int c) { http(c); });
  TUrlFileStream s;
  ASSERT_TRUE(s.OpenURL(address(server.Port())));
  const auto start = std::chrono::steady_clock::now();
  s.Seek(300000, soBeginning);
  QByteArray got(1000, '\0');
  EXPECT_EQ(s.Read(got.data(), 1000), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_LE(http.Requests().size(), std::size_t(TURLStreamThread::MaxEmptyFetches + 2));
  TURLStreamThread::ReceiveTimeoutMs = 30000;
}

// An address that gave no answer is not asked again at once by the next reader (a splitter of
// the same open), nor is a redirect loop followed further than ten steps.
TEST(UrlFileStream, AnAddressWithoutAnAnswerIsAskedOnce) {
  TCacheHome home;
  TURLStreamThread::ReceiveTimeoutMs = 300;
  TRangeHttpServer stalled{RandomBytes(1000, 12)};
  stalled.stall = true;
  TLoopbackTcpServer silent([&](int c) { stalled(c); });
  const QString url = address(silent.Port(), "/silent.mp3");
  EXPECT_FALSE(TUrlFileStream().OpenURL(url));
  EXPECT_THROW(THTTPTempStream{url}, EFOpenError);
  EXPECT_EQ(stalled.Requests().size(), 1u);
  stalled.stop = true;
  // The loop's answers come at once: a short time-out would only cut a hop short under load.
  TURLStreamThread::ReceiveTimeoutMs = 30000;

  TLoopbackTcpServer* loopServer = nullptr;
  TLoopbackTcpServer loop([&](int c) {
    TLoopbackTcpServer::ReceiveHttpHeader(c);
    TLoopbackTcpServer::Send(c, "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(loopServer->Port()) +
                                    "/again\r\nContent-Length: 0\r\n\r\n");
  });
  loopServer = &loop;
  const QString looping = address(loop.Port(), "/again");
  EXPECT_FALSE(TUrlFileStream().OpenURL(looping));
  EXPECT_THROW(THTTPTempStream{looping}, EFOpenError);
  EXPECT_LE(loop.Connections(), 11);

  // A server that closes without an answer gave none either: the next reader skips it.
  TLoopbackTcpServer closing([](int c) { TLoopbackTcpServer::ReceiveHttpHeader(c); });
  const QString closed = address(closing.Port(), "/closed.mp3");
  EXPECT_FALSE(TUrlFileStream().OpenURL(closed));
  EXPECT_THROW(THTTPTempStream{closed}, EFOpenError);
  EXPECT_EQ(closing.Connections(), 1);
  TURLStreamThread::ReceiveTimeoutMs = 30000;
}

// An answer without a size: this reader cannot use it, hands its open transfer on to the
// splitters that read streams as they come (the bytes from the first one), and does not ask the
// same address again at once: one request in all.
TEST(UrlFileStream, AnUnsizedAnswerIsFetchedOnceAndHandedOn) {
  TCacheHome home;
  TRangeHttpServer http{RandomBytes(200000, 11)};
  http.noLength = true;
  TLoopbackTcpServer server([&](int c) { http(c); });
  const QString url = address(server.Port(), "/live.ts");
  EXPECT_FALSE(TUrlFileStream().OpenURL(url));
  EXPECT_FALSE(TUrlFileStream().OpenURL(url));
  std::unique_ptr<TStreammingCachedStream> handed(TakeParkedHttpStream(url));
  ASSERT_TRUE(handed);
  EXPECT_EQ(readAll(*handed), http.body);
  EXPECT_EQ(http.Requests().size(), 1u);
  EXPECT_FALSE(TakeParkedHttpStream(url));
}

// A server that announces more than it has: its whole blocks are read, the rest fails with -1
// once the downloader gives up; one that announces less: exactly what it announced.
TEST(UrlFileStream, LyingLengthsEndCleanly) {
  TCacheHome home;
  TURLStreamThread::ReceiveTimeoutMs = 300;
  {
    TRangeHttpServer http{RandomBytes(100000, 7)};
    http.lie = 50000;
    TLoopbackTcpServer server([&](int c) { http(c); });
    TUrlFileStream s;
    ASSERT_TRUE(s.OpenURL(address(server.Port())));
    EXPECT_EQ(s.GetSize(), 150000);
    QByteArray got(99840, '\0');
    ASSERT_EQ(s.Read(got.data(), 99840), 99840);
    EXPECT_EQ(got, http.body.left(99840));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.Read(got.data(), 1000), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  }
  {
    TRangeHttpServer http{RandomBytes(100000, 8)};
    http.lie = -40000;
    TLoopbackTcpServer server([&](int c) { http(c); });
    TUrlFileStream s;
    ASSERT_TRUE(s.OpenURL(address(server.Port())));
    EXPECT_EQ(readAll(s), http.body.left(60000));
  }
  TURLStreamThread::ReceiveTimeoutMs = 30000;
}

// A server that promises more than it sends: a short body and then the server closing is the end
// of what it has, whether it answers every request with the same 10 bytes of a 2 GiB promise or
// refuses the range of the rest. It is asked again from where it stopped a few times, then the
// download gives up, and the next reader of the same open does not ask again.
TEST(UrlFileStream, AServerThatPromisesMoreThanItSendsIsAskedAgainOnlyAFewTimes) {
  TCacheHome home;
  struct TCase {
    QByteArray body;
    std::int64_t lie;
    bool ignoreRange;
    const char* resumed;  // the second request's range
  };
  const TCase cases[] = {{"0123456789", (std::int64_t(1) << 31) - 10, true, "Range: bytes=10-"},
                         {RandomBytes(100000, 13), 50000, false, "Range: bytes=100000-"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.resumed);
    TRangeHttpServer http{c.body};
    http.lie = c.lie;
    http.ignoreRange = c.ignoreRange;
    TLoopbackTcpServer server([&](int connection) { http(connection); });
    TUrlFileStream s;
    ASSERT_TRUE(s.OpenURL(address(server.Port())));
    EXPECT_EQ(s.GetSize(), c.body.size() + c.lie);
    QByteArray got(c.body.size() + 1, '\0');
    EXPECT_EQ(s.Read(got.data(), got.size()), -1);
    const std::vector<std::string> asked = http.Requests();
    EXPECT_EQ(asked.size(), std::size_t(1 + TURLStreamThread::MaxShortEnds));
    ASSERT_GE(asked.size(), 2u);
    EXPECT_NE(asked[1].find(c.resumed), std::string::npos) << asked[1];
    EXPECT_FALSE(TUrlFileStream().OpenURL(address(server.Port())));
    EXPECT_EQ(http.Requests().size(), asked.size());
  }
}

// A finished 10 MiB resource: 1000 per mille, every 4 KiB stretch counted.
TEST(UrlFileStream, DownloadPercentOfAFinishedResource) {
  TCacheHome home;
  TRangeHttpServer http{RandomBytes(10485760, 9)};
  TLoopbackTcpServer server([&](int c) { http(c); });
  TUrlFileStream s;
  ASSERT_TRUE(s.OpenURL(address(server.Port())));
  s.Seek(-1, TSeekOrigin::soEnd);
  char last = 0;
  ASSERT_EQ(s.Read(&last, 1), 1);
  for (int i = 0; i < 500 && !s.Thread()->FDone; ++i) usleep(10000);
  std::int64_t current = 0, total = 0;
  EXPECT_EQ(s.GetDownloadPercent(current, total), 1000);
  EXPECT_EQ(total, 2560);
  EXPECT_EQ(current, 2560);
}

namespace {
// A zuv2 server: the login's three texts, then chunks asked by position.
struct TZuv2Server {
  QByteArray body;
  int extra = 0;  // bytes announced beyond the request (a broken server)
  std::vector<QByteArray> texts{};
  static bool readInt(int c, std::int32_t& v) {
    std::uint8_t b[4];
    if (!TLoopbackTcpServer::Receive(c, b, 4)) return false;
    v = std::int32_t(b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t(b[3]) << 24);
    return true;
  }
  void operator()(int c) {
    std::int32_t command = 0;
    if (!readInt(c, command) || command != 200) return;
    for (int i = 0; i < 3; ++i) {
      std::int32_t n = 0;
      if (!readInt(c, n) || n < 0 || n > 1000) return;
      QByteArray t(n, '\0');
      if (!TLoopbackTcpServer::Receive(c, t.data(), std::size_t(n))) return;
      texts.push_back(t);
    }
    TLoopbackTcpServer::Send(c, Le32(std::uint32_t(body.size())).toStdString());
    for (;;) {
      std::int32_t pos = 0, len = 0;
      if (!readInt(c, command) || command != 201 || !readInt(c, pos) || !readInt(c, len)) return;
      const QByteArray part = body.mid(pos, len);
      TLoopbackTcpServer::Send(c, (Le32(std::uint32_t(part.size() + extra)) + part + QByteArray(extra, 'x')).toStdString());
    }
  }
};
}  // namespace

TEST(UrlFileStream, Zuv2AgainstAFakeServer) {
  TCacheHome home;
  TZuv2Server zuv{RandomBytes(200000, 10)};
  TLoopbackTcpServer server([&](int c) { zuv(c); });
  {
    TUrlFileStream s;
    ASSERT_TRUE(s.OpenURL(QStringLiteral("zuv2://127.0.0.1:%1/dir/clip.avi").arg(server.Port())));
    EXPECT_EQ(readAll(s), zuv.body);
  }
  ASSERT_EQ(zuv.texts.size(), 3u);
  // Each text goes as its first N bytes of UTF-16, N being its length in characters.
  EXPECT_EQ(zuv.texts[0], QByteArray("g\0u\0e", 5));
  EXPECT_EQ(zuv.texts[1], QByteArray(reinterpret_cast<const char*>(Zuv2Login.utf16()), Zuv2Login.size()));
  EXPECT_EQ(zuv.texts[2].size(), 12);
  TURLStreamThread::ReceiveTimeoutMs = 300;
  TZuv2Server broken{RandomBytes(100000, 11), 10};
  TLoopbackTcpServer b([&](int c) { broken(c); });
  TUrlFileStream s;
  ASSERT_TRUE(s.OpenURL(QStringLiteral("zuv2://127.0.0.1:%1/x").arg(b.Port())));
  char byte = 0;
  EXPECT_EQ(s.Read(&byte, 1), -1);
  TURLStreamThread::ReceiveTimeoutMs = 30000;
}

namespace {
// pyftpdlib serving a folder on the loopback; REST refused when asked.
struct TFtpServer {
  TestChildProcess process;
  int port = 0;
  bool Start(const QString& root, bool rest) {
    const QString script = QStringLiteral(
        "import sys\n"
        "from pyftpdlib.authorizers import DummyAuthorizer\n"
        "from pyftpdlib.handlers import FTPHandler\n"
        "from pyftpdlib.servers import FTPServer\n"
        "a = DummyAuthorizer(); a.add_anonymous(sys.argv[1])\n"
        "class H(FTPHandler):\n"
        "    pass\n"
        "H.authorizer = a\n"
        "if sys.argv[2] == '0':\n"
        "    H.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != 'REST'}\n"
        "s = FTPServer(('127.0.0.1', 0), H)\n"
        "print(s.address[1], flush=True)\n"
        "s.serve_forever()\n");
    if (!process.Start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, root, rest ? QStringLiteral("1") : QStringLiteral("0")}, {}, true, false))
      return false;
    const QByteArray line = process.ReadLine(10000);
    port = line.trimmed().toInt();
    return port > 0;
  }
};
}  // namespace

TEST(UrlFileStream, FtpWithAndWithoutRest) {
  if (RunTestProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")}, nullptr, 20000) != 0)
    GTEST_SKIP() << "pyftpdlib is not installed";
  TCacheHome home;
  QTemporaryDir root;
  const QByteArray body = RandomBytes(500000, 12);
  QFile f(root.filePath(QStringLiteral("a b.bin")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(body);
  f.close();
  for (const bool rest : {true, false}) {
    TFtpServer ftp;
    ASSERT_TRUE(ftp.Start(root.path(), rest));
    TUrlFileStream s;
    ASSERT_TRUE(s.OpenURL(QStringLiteral("ftp://127.0.0.1:%1/a%20b.bin").arg(ftp.port))) << rest;
    EXPECT_EQ(s.GetSize(), body.size());
    s.Seek(400000, soBeginning);
    QByteArray got(1000, '\0');
    ASSERT_EQ(s.Read(got.data(), 1000), 1000) << rest;
    EXPECT_EQ(got, body.mid(400000, 1000)) << rest;
    s.Seek(0, soBeginning);
    EXPECT_EQ(readAll(s), body) << rest;
  }
}

TEST(UrlReader, LoadsAddressesAndReportsProgress) {
  TCacheHome home;
  TRangeHttpServer http{QByteArray("RIFF") + RandomBytes(100000, 13)};
  TLoopbackTcpServer server([&](int c) { http(c); });
  HRESULT hr = S_OK;
  auto* reader = new TURLFileReader("URL Reader", nullptr, new TAsyncIo(nullptr), &hr);
  reader->NonDelegatingAddRef();
  EXPECT_EQ(reader->Load(reinterpret_cast<LPCOLESTR>(QStringLiteral("zuv1://h/x").utf16()), nullptr), E_FAIL);
  EXPECT_EQ(reader->GetStream(), nullptr);
  const QString url = address(server.Port());
  ASSERT_EQ(reader->Load(reinterpret_cast<LPCOLESTR>(url.utf16()), nullptr), S_OK);
  ASSERT_TRUE(reader->GetStream());
  EXPECT_EQ(reader->GetStream()->GetSize(), http.body.size());
  LONGLONG total = -1, current = -1;
  EXPECT_EQ(reader->QueryProgress(&total, &current), S_OK);
  EXPECT_EQ(total, 100004 / 4096);
  VARIANT_BOOL broadcast = VARIANT_FALSE;
  EXPECT_EQ(reader->get_IsBroadcast(&broadcast), S_OK);
  EXPECT_EQ(broadcast, VARIANT_TRUE);
  LONG buffering = 0;
  EXPECT_EQ(reader->get_BufferingProgress(&buffering), S_OK);
  EXPECT_GE(buffering, 0);
  EXPECT_LE(buffering, 100);
  reader->NonDelegatingRelease();
}

TEST(UrlDownload, RangesAndTempFiles) {
  TCacheHome home;
  TRangeHttpServer http{RandomBytes(50000, 14)};
  TLoopbackTcpServer server([&](int c) { http(c); });
  std::int64_t total = 0;
  QByteArray got(2000, '\0');
  EXPECT_EQ(HttpReadRange(QStringLiteral("127.0.0.1"), QStringLiteral("/m"), server.Port(), 1000, 2999, 100000, nullptr, total,
                          QStringLiteral("*/*")),
            2000);
  EXPECT_EQ(HttpReadRange(QStringLiteral("127.0.0.1"), QStringLiteral("/m"), server.Port(), 1000, 2999, 100000, got.data(), total,
                          QStringLiteral("*/*")),
            2000);
  EXPECT_EQ(total, 50000);
  EXPECT_EQ(got, http.body.mid(1000, 2000));
  QString file;
  DownloadURLToTempFile(address(server.Port(), "/subs/movie.srt"), file);
  ASSERT_FALSE(file.isEmpty());
  EXPECT_TRUE(file.endsWith(QStringLiteral(".srt")));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), http.body);
  DownloadURLToTempFile(QStringLiteral("zuv2://127.0.0.1/x"), file);
  EXPECT_TRUE(file.isEmpty());
}
