#include "foundation/utils/CpuUsage.h"
#include <QFile>
#include <mutex>
#include <vector>

namespace {

struct TSample {
  unsigned long long busy = 0, total = 0;
};

std::mutex gLock;
std::vector<TSample> gPrevious, gLast;

// One sample per "cpuN" line of /proc/stat.
std::vector<TSample> ReadSamples() {
  std::vector<TSample> out;
  QFile f(QStringLiteral("/proc/stat"));
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (!line.startsWith("cpu") || line.size() < 4 || line[3] == ' ') continue;
    const QList<QByteArray> fields = line.simplified().split(' ');
    TSample s;
    for (qsizetype i = 1; i < fields.size(); ++i) {
      const unsigned long long v = fields[i].toULongLong();
      s.total += v;
      if (i != 4 && i != 5) s.busy += v;  // all but idle and I/O wait
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace

void CollectCPUData() {
  std::vector<TSample> now = ReadSamples();
  std::lock_guard l(gLock);
  gPrevious = std::move(gLast);
  gLast = std::move(now);
}

int GetCPUUsage(int cpu) {
  std::lock_guard l(gLock);
  if (cpu < 0 || std::size_t(cpu) >= gLast.size() || std::size_t(cpu) >= gPrevious.size()) return 0;
  const TSample& a = gPrevious[std::size_t(cpu)];
  const TSample& b = gLast[std::size_t(cpu)];
  if (b.total <= a.total || b.busy < a.busy) return 0;
  return int((b.busy - a.busy) * 100 / (b.total - a.total));
}
