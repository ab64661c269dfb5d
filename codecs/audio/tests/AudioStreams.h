#pragma once
// Streams made by the ffmpeg tool, its own decode of them, and a wrapper fed in random chunks.
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <cstring>
#include <random>
#include <vector>
#include "codecs/audio/BaseAudioCodec.h"
#include "tests/support/TestChildProcess.h"

namespace audio_streams {

// One second of a different sine per channel at 48 kHz (six channels: 5.1), encoded as asked.
inline QByteArray makeStream(const QString& path, const QStringList& encode, int channels = 2) {
  QStringList args{"-y", "-v", "error"};
  QString graph;
  for (int c = 0; c < channels; ++c) {
    args << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=1").arg(c == 0 ? 440 : 1000 * c);
    graph += QStringLiteral("[%1]").arg(c);
  }
  graph += QStringLiteral("amerge=inputs=%1").arg(channels);
  if (channels == 6) graph += QStringLiteral(",aformat=channel_layouts=5.1");
  args << "-filter_complex" << graph << encode << path;
  if (RunTestProgram(QStringLiteral("ffmpeg"), args, nullptr, 60000) != 0) return {};
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::vector<std::int16_t> ffmpegDecode(const QString& path) {
  QByteArray raw;
  RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "s16le", "-"}, &raw, 60000);
  std::vector<std::int16_t> s(size_t(raw.size()) / 2);
  std::memcpy(s.data(), raw.constData(), s.size() * 2);
  return s;
}

// Feeds the stream in chunks of random sizes (fixed seed); the joined output.
inline std::vector<std::int16_t> feed(TBaseAudioCodec& w, const QByteArray& stream) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> size(1, 3000);
  std::vector<std::uint8_t> out(4 * 1024 * 1024);
  std::vector<std::int16_t> pcm;
  auto take = [&](std::int32_t got) {
    const auto* s = reinterpret_cast<const std::int16_t*>(out.data());
    pcm.insert(pcm.end(), s, s + got / 2);
  };
  for (qsizetype at = 0; at < stream.size();) {
    const qsizetype n = std::min<qsizetype>(size(gen), stream.size() - at);
    std::int32_t got = 0;
    w.decode(nullptr, reinterpret_cast<const std::uint8_t*>(stream.constData()) + at, std::uint32_t(n), out.data(),
             std::uint32_t(out.size()), got);
    take(got);
    at += n;
  }
  std::int32_t got = 0;
  w.drain(out.data(), std::uint32_t(out.size()), got);
  take(got);
  return pcm;
}

}  // namespace audio_streams
