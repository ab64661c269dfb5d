// Whole processes: a cue-dense SubRip file (a short cue every 500 ms, 380,000 cues, 26 MB)
// through subdump; its peak resident size beyond the tool's own (a one-cue file) beside the file's
// size. Target: a few times the file.
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include "bench/ChildRun.h"

using namespace benchchild;

namespace {

QByteArray hms(int ms) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d,%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return QByteArray(text);
}

}  // namespace

int main() {
  QTemporaryDir dir;
  const QString srt = dir.filePath("dense.srt"), tiny = dir.filePath("tiny.srt");
  QFile one(tiny);
  if (!one.open(QIODevice::WriteOnly) || one.write("1\n00:00:01,000 --> 00:00:02,000\nhi\n") <= 0) return 1;
  one.close();
  QFile f(srt);
  if (!f.open(QIODevice::WriteOnly)) return 1;
  for (int i = 1; i <= 380000; ++i)
    f.write(QByteArray::number(i) + '\n' + hms(i * 500) + " --> " + hms(i * 500 + 400) + "\nLine number " +
            QByteArray::number(i) + " of the text\n\n");
  f.close();
  const double fileMb = double(f.size()) / (1024 * 1024);

  const std::string subdump = std::string(BENCH_BIN_DIR) + "/subdump";
  std::vector<TPeer> peers{{"subdump, 380,000-cue SubRip", {subdump, srt.toStdString()}, {}, {}, {}},
                           {"subdump, one cue", {subdump, tiny.toStdString()}, {}, {}, {}}};
  if (!RunPeers(peers, 3)) return 1;
  std::printf("file %.1f MB; peak RSS beyond the tool's own / file size: %.1f (target a few times)\n", fileMb,
              (median(peers[0].peak) - median(peers[1].peak)) / 1024 / fileMb);
  return 0;
}
