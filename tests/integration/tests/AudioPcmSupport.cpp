/*
 * Gives the audio tests two sets of 16-bit samples to compare: the player's, recorded by graphplay
 * into a temporary WAVE file and read back, and ffmpeg's own decode, taken raw from its standard
 * output. Both are interleaved across channels.
 */
#include "AudioPcmSupport.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include "tests/support/TestChildProcess.h"

// The PCM of a 16-bit WAVE file.
TPcm ReadWavePcm(const QString& path) {
  TPcm pcm;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return pcm;
  const QByteArray b = f.readAll();
  const qsizetype fmt = b.indexOf("fmt "), data = b.indexOf("data");
  if (fmt < 0 || data < 0 || b.size() < data + 8) return pcm;
  std::uint16_t ch;
  std::uint32_t rate, len;
  // The offsets count from the "fmt " tag: 4 bytes of tag, 4 of size and 2 of format code put the
  // channel count at 10.
  std::memcpy(&ch, b.constData() + fmt + 10, 2);
  std::memcpy(&rate, b.constData() + fmt + 12, 4);
  std::memcpy(&len, b.constData() + data + 4, 4);
  // A length field larger than the file is cut to the bytes present: with "data" at 36 in a
  // 1044-byte file, at most 1000 bytes, or 500 samples.
  len = std::min<std::uint32_t>(len, std::uint32_t(b.size() - data - 8));
  pcm.channels = ch, pcm.rate = int(rate);
  pcm.samples.resize(len / 2);
  std::memcpy(pcm.samples.data(), b.constData() + data + 8, pcm.samples.size() * 2);
  return pcm;
}

std::vector<std::int16_t> FfmpegPcm(const QString& path, const QStringList& filters) {
  QByteArray raw;
  QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path};
  // Filters follow the input, so ffmpeg applies them to its output.
  args << filters << QStringLiteral("-f") << QStringLiteral("s16le") << QStringLiteral("-");
  RunTestProgram(QStringLiteral("ffmpeg"), args, &raw, 60000, nullptr);
  std::vector<std::int16_t> s(size_t(raw.size()) / 2);
  std::memcpy(s.data(), raw.constData(), s.size() * 2);
  return s;
}

#ifdef GRAPHPLAY
// Plays the file with graphplay into a WAVE file; the audio decoder's JSON "info" in info.
TPcm PlayToWave(const QString& path, const QStringList& options, QString* info, const QStringList& extra) {
  // Both directories vanish on return, so the WAVE is read before then; the empty config directory
  // keeps saved settings out.
  QTemporaryDir dir, config;
  const QString wav = dir.filePath(QStringLiteral("out.wav"));
  QStringList args{QStringLiteral("--null"), QStringLiteral("--json"), QStringLiteral("--wav"), wav};
  args << extra;
  for (const QString& o : options) args << QStringLiteral("--option") << o;
  args << path;
  TestChildProcess p;
  QByteArray json, errors;
  if (!p.Start(QStringLiteral(GRAPHPLAY), args,
               {"ZUV_CONFIG_HOME=" + config.path().toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"}, true, true) ||
      p.Wait(60000, &json, &errors) != 0) {
    ADD_FAILURE() << "graphplay failed: " << errors.constData();
    return {};
  }
  // With several matches the last wins; with none, info stays as it was.
  for (const QJsonValue& f : QJsonDocument::fromJson(json).object().value(QLatin1String("filters")).toArray())
    if (info && f.toObject().contains(QLatin1String("info")) &&
        f.toObject().value(QLatin1String("name")).toString() == QLatin1String("Zuv Audio Codec"))
      *info = f.toObject().value(QLatin1String("info")).toString();
  return ReadWavePcm(wav);
}

#endif
