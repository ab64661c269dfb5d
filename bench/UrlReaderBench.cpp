// The URL reader against a loopback HTTP server: sequential throughput of a 200 MB resource
// beside `curl -s -o /dev/null` on the same address in the same run, and the mean latency of
// 100 reads of 64 KiB at random positions (each on a fresh stream, the download running).
//   zuv_bench_url_reader [--size MB] [--runs N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>
#include "platform/net/WinInet.h"
#include "sources/url/UrlFileStream.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/RangeHttpServer.h"

namespace {
// The vector is taken by value, so sorting leaves the caller's samples in run order. An even count
// yields the upper middle sample: {1, 2, 3, 4} gives 3. No samples give 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int megabytes = 200, runs = 3;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--size") && i + 1 < args.size()) megabytes = args[++i].toInt();
    else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) runs = args[++i].toInt();
    else if (!args[i].startsWith(QLatin1String("--benchmark_"))) {
      std::fprintf(stderr, "usage: zuv_bench_url_reader [--size MB] [--runs N]\n");
      return 2;
    }
  }
  QTemporaryDir cache;
  // Set before any stream is opened, so a cache placed by the XDG rules goes into the temporary
  // directory and is removed with it.
  setenv("XDG_CACHE_HOME", cache.path().toUtf8().constData(), 1);
  // Megabytes are decimal here, matching the division by 1e6 below: 200 makes 200,000,000 bytes.
  QByteArray body(megabytes * 1000000, '\0');
  std::mt19937 rng(1);
  // One random byte every 4096 is enough to make the blocks differ without filling the whole body.
  // The seed is fixed, so the content repeats between runs. The same generator later draws the
  // read positions, which therefore depend on the size too.
  for (qsizetype i = 0; i < body.size(); i += 4096) body[i] = char(rng());
  TRangeHttpServer http{body};
  TLoopbackTcpServer server([&](int c) { http(c); });
  const QString url = QStringLiteral("http://127.0.0.1:%1/resource.bin").arg(server.Port());
  const double mb = body.size() / 1e6;

  std::vector<double> ours, curl, transfer;
  std::vector<char> buffer(1 << 20);
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    {
      // The stream lives in its own block so that its destructor runs before the clock is read;
      // closing counts as part of the reader's time.
      TUrlFileStream s;
      if (!s.OpenURL(url)) {
        std::fprintf(stderr, "the URL reader could not open %s\n", qPrintable(url));
        return 1;
      }
      std::int64_t total = 0;
      // The loop ends on zero and on a negative result alike, so the total is compared afterwards
      // to tell a complete read from one that stopped early.
      for (std::int32_t n; (n = s.Read(buffer.data(), std::int32_t(buffer.size()))) > 0;) total += n;
      if (total != body.size()) {
        std::fprintf(stderr, "read %lld of %lld bytes\n", static_cast<long long>(total), static_cast<long long>(body.size()));
        return 1;
      }
    }
    ours.push_back(t.nsecsElapsed() / 1e9);
    t.restart();
    // The time includes starting the curl process, which the reader's own figure has no
    // counterpart for.
    if (QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), url}) != 0) {
      std::fprintf(stderr, "curl failed\n");
      return 1;
    }
    curl.push_back(t.nsecsElapsed() / 1e9);
    // The transfer alone, through the WinINet layer, without the cache.
    t.restart();
    HINTERNET session = InternetOpenW(QStringLiteral("bench"), INTERNET_OPEN_TYPE_DIRECT, QString(), QString(), 0);
    HINTERNET file = InternetOpenUrlW(session, url, nullptr, 0, 0, 0);
    DWORD n = 0;
    // A successful call that delivers zero bytes is WinINet's end of data, hence both tests.
    while (file && InternetReadFile(file, buffer.data(), DWORD(buffer.size()), &n) && n > 0) {
    }
    if (file) InternetCloseHandle(file);
    InternetCloseHandle(session);
    transfer.push_back(t.nsecsElapsed() / 1e9);
  }
  const double to = median(ours), tc = median(curl);
  std::printf("sequential read of %.0f MB (median of %d, loopback)\n", mb, runs);
  std::printf("  URL reader   %7.3f s  %8.1f MB/s\n", to, mb / to);
  std::printf("  curl         %7.3f s  %8.1f MB/s\n", tc, mb / tc);
  std::printf("  (the transfer alone, without the cache: %.3f s, %.1f MB/s)\n", median(transfer), mb / median(transfer));
  // Size cancels out of the two throughputs, leaving the inverse ratio of times: 2 s against
  // curl's 1 s gives 0.50, and above 1 the reader is faster.
  std::printf("  ratio URL reader / curl throughput: %.2f\n", tc / to);

  // Both bounds are inclusive, so the last position still leaves a full 64 KiB: 199,934,464 for
  // 200,000,000 bytes.
  std::uniform_int_distribution<std::int64_t> where(0, body.size() - 65536);
  double sum = 0;
  const int reads = 100;
  for (int i = 0; i < reads; ++i) {
    TUrlFileStream s;
    if (!s.OpenURL(url)) return 1;
    const std::int64_t at = where(rng);
    // Started after OpenURL, so the latency covers the seek and the read but not the opening.
    QElapsedTimer t;
    t.start();
    s.Seek(at, soBeginning);
    if (s.Read(buffer.data(), 65536) != 65536) return 1;
    sum += t.nsecsElapsed() / 1e6;
  }
  std::printf("random 64 KiB reads: mean latency %.2f ms over %d reads\n", sum / reads, reads);
  return 0;
}
