// Reading a 256 MiB file through the buffered reader and the read-ahead cache with 1-, 4- and
// 4096-byte requests, beside a plain read(2) loop with a 64 KiB buffer. The file is written
// once into the temp folder (TMPDIR) and read from the page cache.
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/CachedStream.h"
#include "foundation/streams/MyWideFileStream.h"
#include <QDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::int64_t FileSize = 256 << 20;

const QString& benchFile() {
  static const QString path = [] {
    const QString p = QDir::temp().filePath(QStringLiteral("zuv-bench-streams-%1.bin").arg(::getpid()));
    TMyWideFileStream out(p, fmCreate);
    std::vector<std::uint8_t> block(1 << 20);
    std::mt19937 rng(1);
    for (auto& b : block) b = std::uint8_t(rng());
    for (std::int64_t done = 0; done < FileSize; done += std::int64_t(block.size()))
      out.WriteBuffer(block.data(), std::int32_t(block.size()));
    std::atexit([] { QFile::remove(path); });
    return p;
  }();
  return path;
}

// Sums the bytes so the reads cannot be optimised away.
std::uint64_t drain(TStream& s, std::int32_t chunk) {
  std::uint8_t buf[4096];
  std::uint64_t sum = 0;
  std::int32_t got;
  while ((got = s.Read(buf, chunk)) > 0) sum += buf[0] + buf[got - 1];
  return sum;
}

void BM_PlainRead64K(benchmark::State& state) {
  const QByteArray path = QFile::encodeName(benchFile());
  std::vector<std::uint8_t> buf(65536);
  for (auto _ : state) {
    const int fd = ::open(path.constData(), O_RDONLY);
    std::uint64_t sum = 0;
    ssize_t got;
    while ((got = ::read(fd, buf.data(), buf.size())) > 0) sum += buf[0] + buf[std::size_t(got) - 1];
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * FileSize);
}

void BM_BufferedStreamReader(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<TStream> s = std::make_unique<TBufferedStreamReader>(
        new TMyWideFileStream(benchFile(), fmOpenRead | fmShareDenyNone), 65536);
    benchmark::DoNotOptimize(drain(*s, std::int32_t(state.range(0))));
  }
  state.SetBytesProcessed(state.iterations() * FileSize);
}

void BM_CachedStream(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<TStream> s = std::make_unique<TCachedStream>(
        new TMyWideFileStream(benchFile(), fmOpenRead | fmShareDenyNone), 2097152, nullptr);
    benchmark::DoNotOptimize(drain(*s, std::int32_t(state.range(0))));
  }
  state.SetBytesProcessed(state.iterations() * FileSize);
}

}  // namespace

BENCHMARK(BM_PlainRead64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferedStreamReader)->Arg(1)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedStream)->Arg(1)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
