/*
 * Reduces 16-bit PCM to a length, a level and a tone, so sound from two sources can be compared by
 * the same numbers. Samples come from a WAV file or from ffmpeg's decode, which is raw and
 * headerless, so ffprobe supplies its channel count and rate. A tool that fails marks the test
 * failed, yet its output is still used.
 */
#include "app/tests/ProgramSoundChecks.h"
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include "tests/support/TestChildProcess.h"

namespace startup_test {

QByteArray runTool(const QString& tool, const QStringList& args) {
  QByteArray out;
  EXPECT_EQ(RunTestProgram(tool, args, &out, 60000, nullptr), 0) << tool.toStdString() << " " << args.join(u' ').toStdString();
  return out;
}

double probeNumber(const QString& file, const QString& stream, const QString& entry, bool count) {
  QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), stream};
  // ffprobe fills nb_read_frames only when told to count, which reads the whole stream.
  if (count) args << QStringLiteral("-count_frames");
  args << QStringLiteral("-show_entries") << QStringLiteral("stream=") + entry << QStringLiteral("-of")
       << QStringLiteral("csv=p=0") << file;
  // Text that is not a single number becomes 0.
  return runTool(QStringLiteral("ffprobe"), args).trimmed().toDouble();
}

// The encoders' priming and padding are left out.
TSound measure(const QByteArray& pcm, int channels, int rate) {
  TSound s;
  const auto* p = reinterpret_cast<const qint16*>(pcm.constData());
  const qsizetype frames = pcm.size() / 2 / channels;
  s.seconds = double(frames) / rate;
  const qsizetype from = rate / 4, to = frames - rate / 4;
  // Half a second or less leaves no middle: the length is kept, RMS and tone stay 0.
  if (to <= from) return s;
  double sum = 0;
  int crossings = 0;
  for (qsizetype i = from; i < to; ++i) {
    const double v = p[i * channels] / 32768.0;
    sum += v * v;
    if (i > from && (p[(i - 1) * channels] < 0) != (p[i * channels] < 0)) ++crossings;
  }
  s.rms = std::sqrt(sum / double(to - from));
  // A wave changes sign twice per cycle: 440 changes in half a second give 440 / 2 / 0.5 = 440 Hz.
  s.tone = crossings / 2.0 / (double(to - from) / rate);
  return s;
}

TSound measureWav(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = f.readAll();
  // Shorter than the 44-byte header skipped below: all measures stay 0, with no failure raised
  // here.
  if (all.size() < 44) return {};
  const int channels = qFromLittleEndian<quint16>(all.constData() + 22);
  const int rate = int(qFromLittleEndian<quint32>(all.constData() + 24));
  return measure(all.mid(44), channels, rate);
}

TSound measureFfmpeg(const QString& file) {
  const QByteArray pcm = runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                            file, QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
  return measure(pcm, int(probeNumber(file, QStringLiteral("a:0"), QStringLiteral("channels"))),
                 int(probeNumber(file, QStringLiteral("a:0"), QStringLiteral("sample_rate"))));
}

}  // namespace startup_test
