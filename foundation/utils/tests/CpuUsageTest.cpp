// The player's processor use: the meter's arithmetic over given samples, and the process time it
// reads against the kernel's own count for the process (/proc/self/stat, as top reads it).
#include <gtest/gtest.h>
#include <QFile>
#include <ctime>
#include <thread>
#include <unistd.h>
#include <vector>
#include "foundation/utils/CpuUsage.h"

namespace {

constexpr std::int64_t Ms = 1'000'000;

// User plus system time of the whole process as the kernel counts it, in nanoseconds.
std::int64_t KernelProcessTimeNs() {
  QFile f(QStringLiteral("/proc/self/stat"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = f.readAll();
  // Fields after the command name, which ends at the last ')': state is field 3, utime 14, stime 15.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  const long long ticks = fields[11].toLongLong() + fields[12].toLongLong();
  return ticks * (1'000'000'000 / sysconf(_SC_CLK_TCK));
}

// Keeps the calling thread busy until it has used the given processor time itself.
void Burn(std::int64_t ns) {
  timespec t{};
  auto used = [&] {
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  };
  const std::int64_t until = used() + ns;
  volatile unsigned sink = 0;
  while (used() < until) sink = sink + 1;
}

}  // namespace

TEST(ProcessCpuMeter, TheUseIsProcessTimeOverWallTimeBetweenKeptSamples) {
  struct TCase {
    const char* what;
    std::vector<std::pair<std::int64_t, std::int64_t>> samples;  // process time, wall time
    int usage;
  } cases[] = {
      {"no sample", {}, 0},
      {"one sample", {{5 * Ms, 0}}, 0},
      {"half a core", {{0, 0}, {500 * Ms, 1000 * Ms}}, 50},
      {"idle", {{40 * Ms, 0}, {40 * Ms, 1000 * Ms}}, 0},
      {"four cores nearly full", {{0, 0}, {3600 * Ms, 1000 * Ms}}, 360},
      {"the last two count", {{0, 0}, {1000 * Ms, 1000 * Ms}, {1100 * Ms, 2000 * Ms}}, 10},
      // A tick of process time a moment after the last sample would read as a full core.
      {"a sample too soon is dropped", {{0, 0}, {80 * Ms, 1000 * Ms}, {90 * Ms, 1001 * Ms}}, 8},
      {"a wall clock going back", {{0, 0}, {10 * Ms, 1000 * Ms}, {20 * Ms, 500 * Ms}}, 0},
  };
  for (const TCase& c : cases) {
    TProcessCpuMeter meter;
    for (const auto& [cpu, wall] : c.samples) meter.Add(cpu, wall);
    EXPECT_EQ(meter.Usage(), c.usage) << c.what;
  }
  EXPECT_EQ(GetCPUUsage(1), 0) << "the process is the only instance";
}

TEST(ProcessCpuMeter, ProcessTimeCountsEveryThreadAsTheKernelDoes) {
  const std::int64_t before = ProcessCpuTimeNs();
  std::vector<std::thread> workers;
  for (int i = 0; i < 2; ++i) workers.emplace_back([] { Burn(150 * Ms); });
  for (std::thread& w : workers) w.join();
  const std::int64_t after = ProcessCpuTimeNs();
  EXPECT_GE(after - before, 300 * Ms) << "both workers' time is the process's";
  const std::int64_t kernel = KernelProcessTimeNs();
  ASSERT_GE(kernel, 0);
  // The kernel counts whole clock ticks.
  EXPECT_NEAR(double(kernel), double(after), double(30 * Ms));
}
