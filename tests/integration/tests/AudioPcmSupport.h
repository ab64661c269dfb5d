#pragma once
// PCM as the program's renderer recorded it and as ffmpeg decodes the same file.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct TPcm {
  int channels = 0, rate = 0;
  std::vector<std::int16_t> samples;
};

// The PCM of a 16-bit WAVE file.
TPcm ReadWavePcm(const QString& path);
// ffmpeg's 16-bit decode of the file, through the arguments given before the output.
std::vector<std::int16_t> FfmpegPcm(const QString& path, const QStringList& filters = {});
#ifdef GRAPHPLAY
// Plays the file with graphplay (null video, no clock) into a WAVE file, with the options
// given; the decoder's JSON "info" in info when asked. Extra graphplay arguments go first.
TPcm PlayToWave(const QString& path, const QStringList& options, QString* info = nullptr,
                const QStringList& extra = {QStringLiteral("--fast")});
#endif
