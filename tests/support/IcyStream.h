#pragma once
// Internet-radio answers for tests: MP3 made by the ffmpeg tool, and an ICY body with a metadata
// block after every interval of audio bytes.
#include <QProcess>
#include <QString>
#include <functional>
#include <string>

// CBR MP3 of a sine tone, without ID3 or Xing headers.
inline std::string IcyMp3(double seconds, int kbits = 128, int frequency = 440, int rate = 44100) {
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                     QStringLiteral("-i"),
                                     QStringLiteral("sine=f=%1:r=%2:d=%3").arg(frequency).arg(rate).arg(seconds),
                                     QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                                     QStringLiteral("-b:a"), QStringLiteral("%1k").arg(kbits), QStringLiteral("-write_xing"),
                                     QStringLiteral("0"), QStringLiteral("-id3v2_version"), QStringLiteral("0"), QStringLiteral("-f"),
                                     QStringLiteral("mp3"), QStringLiteral("-")});
  p.waitForFinished(60000);
  return p.readAllStandardOutput().toStdString();
}

// The metadata block of a text ("" gives the length byte 0).
inline std::string IcyMetadata(const std::string& text) {
  if (text.empty()) return std::string(1, '\0');
  const std::size_t blocks = (text.size() + 15) / 16;
  std::string out(1, char(blocks));
  out += text;
  out.resize(1 + blocks * 16, '\0');
  return out;
}

// Audio with metadata(i) after the i-th interval of `metaint` bytes.
inline std::string IcyBody(const std::string& audio, std::size_t metaint, const std::function<std::string(int)>& metadata) {
  std::string out;
  int block = 0;
  for (std::size_t at = 0; at < audio.size(); at += metaint) {
    out += audio.substr(at, metaint);
    if (at + metaint <= audio.size()) out += IcyMetadata(metadata(block++));
  }
  return out;
}
