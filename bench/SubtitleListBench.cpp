// Whole processes, one run: a 10,000-cue SubRip file through subdump beside the ffmpeg tool
// reading the same file, the same cues, styled, written back as SAMI beside ffmpeg writing them
// as SubRip, and a 50,000-item M3U through listdump. Targets: the SubRip file in, and the SAMI
// document out, in at most ffmpeg's time; the M3U under one second.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include "bench/ChildRun.h"

using namespace benchchild;

namespace {

QString hms(int ms) {
  return QString::asprintf("%02d:%02d:%02d,%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
}

bool write(const QString& path, const QString& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0;
}

}  // namespace

int main() {
  QTemporaryDir dir;
  const QString srt = dir.filePath("cues.srt"), m3u = dir.filePath("items.m3u");
  QString text;
  int t = 1000;
  for (int i = 1; i <= 10000; ++i) {
    const int d = 800 + (i * 37) % 2200;
    text += QStringLiteral("%1\n%2 --> %3\nSubtitle line %1, <i>some</i> text\nsecond row of cue %1\n\n").arg(i).arg(hms(t), hms(t + d));
    t += d + 10 + (i * 13) % 490;
  }
  QString list = QStringLiteral("#EXTM3U\n");
  for (int i = 0; i < 50000; ++i)
    list += QStringLiteral("#EXTINF:%1,Artist %2 - Title %2\nmusic/album%3/track%4.mp3\n").arg(i % 300).arg(i).arg(i / 20).arg(i, 5, 10, QChar(u'0'));
  if (!write(srt, text) || !write(m3u, list)) return 1;

  const std::string bin = BENCH_BIN_DIR;
  std::vector<TPeer> subtitles{
      {"subdump, 10,000-cue SubRip", {bin + "/subdump", srt.toStdString()}, {}, {}, {}},
      {"ffmpeg -i F -f null -, same file", {"ffmpeg", "-nostdin", "-v", "quiet", "-i", srt.toStdString(), "-f", "null", "-"}, {}, {}, {}},
  };
  // ffmpeg finds no stream to write and says so with a failing exit; its reading is done by then.
  for (TPeer& p : subtitles) p.argv.insert(p.argv.begin(), {"sh", "-c", "\"$0\" \"$@\"; exit 0"});
  if (!RunPeers(subtitles, 9)) return 1;
  std::printf("subdump / ffmpeg: %.2f (target at most 1)\n", median(subtitles[0].wall) / median(subtitles[1].wall));

  const std::string smi = dir.filePath("out.smi").toStdString(), back = dir.filePath("out.srt").toStdString();
  std::vector<TPeer> writers{
      {"subdump --sami, 10,000 styled cues", {bin + "/subdump", srt.toStdString(), "--sami", smi}, {}, {}, {}},
      {"ffmpeg -i F -f srt, same cues", {"ffmpeg", "-nostdin", "-v", "quiet", "-y", "-i", srt.toStdString(), "-f", "srt", back}, {}, {}, {}},
  };
  if (!RunPeers(writers, 9)) return 1;
  std::printf("SAMI writer / ffmpeg: %.2f (target at most 1)\n", median(writers[0].wall) / median(writers[1].wall));

  std::vector<TPeer> lists{{"listdump, 50,000-item M3U", {bin + "/listdump", m3u.toStdString()}, {}, {}, {}}};
  if (!RunPeers(lists, 5)) return 1;
  std::printf("listdump: %.3f s (target under 1 s)\n", median(lists[0].wall));
  return 0;
}
