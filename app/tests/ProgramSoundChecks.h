#pragma once
// What the program tests measure of sound: the program's WAV output and ffmpeg's decode of the
// same file, and the tools' answers they compare with.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace startup_test {

// Runs a tool to its end (a failure is a test failure); its standard output.
QByteArray runTool(const QString& tool, const QStringList& args);
// One number of ffprobe's stream entries ("channels", "duration", …).
double probeNumber(const QString& file, const QString& stream, const QString& entry, bool count = false);

struct TSound {
  double seconds = 0, rms = 0, tone = 0;
};
// The first channel of 16-bit samples: its length, and over the middle the RMS of full scale and
// the tone by zero crossings.
TSound measure(const QByteArray& pcm, int channels, int rate);
TSound measureWav(const QString& path);
TSound measureFfmpeg(const QString& file);

}  // namespace startup_test
