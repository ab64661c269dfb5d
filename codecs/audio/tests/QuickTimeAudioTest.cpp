// Apple Lossless through QuickTime's sound converter stand-in decodes what ffmpeg decodes, bit
// for bit; the wrapper hands the converter each input sample whole.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include "codecs/audio/QTAudioCodec.h"
#include "codecs/audio/tests/AudioStreams.h"
#include "outside/quicktime/QuickTimeModules.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

using namespace audio_streams;

namespace {

// The stream's codec data from ffprobe's hex dump.
QByteArray extradata(const QString& path) {
  QByteArray out;
  RunTestProgram(QStringLiteral("ffprobe"), {"-v", "error", "-show_streams", "-show_data", path}, &out);
  QByteArray hex;
  bool in = false;
  for (const QByteArray& line : out.split('\n')) {
    if (line.startsWith("extradata=")) in = true;
    else if (in && line.size() > 10 && line[8] == ':') hex += line.mid(10, 40).replace(' ', "");
    else if (in) break;
  }
  return QByteArray::fromHex(hex);
}

// Packet sizes from ffmpeg's frame checksums (the fifth field).
std::vector<int> packetSizes(const QString& path) {
  QByteArray out;
  RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "framecrc", "-"}, &out);
  std::vector<int> sizes;
  for (const QByteArray& line : out.split('\n'))
    if (!line.startsWith('#') && line.count(',') >= 5) sizes.push_back(line.split(',')[4].trimmed().toInt());
  return sizes;
}

TEST(QuickTimeAudio, AppleLosslessEqualsFfmpeg) {
  QByteArray v;
  if (RunTestProgram(QStringLiteral("ffmpeg"), {QStringLiteral("-version")}, &v) != 0) GTEST_SKIP() << "no ffmpeg";
  RegisterQuickTimeModules();
  QTemporaryDir dir;
  const QString m4a = dir.filePath(QStringLiteral("t.m4a"));
  ASSERT_FALSE(makeStream(m4a, {"-c:a", "alac", "-sample_fmt", "s16p"}).isEmpty());
  const QByteArray cookie = extradata(m4a);
  ASSERT_EQ(cookie.size(), 36);
  QByteArray packets;
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", m4a, "-map", "0:a", "-c", "copy", "-f", "data", "-"}, &packets), 0);
  const std::vector<int> sizes = packetSizes(m4a);
  ASSERT_FALSE(sizes.empty());

  std::vector<std::uint8_t> format(18 + cookie.size());
  WAVEFORMATEX wf{};
  wf.wFormatTag = 0x4C41, wf.nChannels = 2, wf.nSamplesPerSec = 48000, wf.wBitsPerSample = 16;
  wf.cbSize = WORD(cookie.size());
  std::memcpy(format.data(), &wf, 18);
  std::memcpy(format.data() + 18, cookie.constData(), std::size_t(cookie.size()));
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Audio;
  mt.formattype = FORMAT_WaveFormatEx;
  mt.cbFormat = ULONG(format.size());
  mt.pbFormat = format.data();
  TQTAudioCodec codec;
  ASSERT_TRUE(codec.init(QStringLiteral("PProcDLL.dll"), 0x250007, &mt));

  std::vector<std::int16_t> ours;
  std::vector<std::uint8_t> out(std::size_t(codec.maxOutputSize()));
  qsizetype at = 0;
  for (int size : sizes) {
    ASSERT_LE(at + size, packets.size());
    std::int32_t got = 0;
    ASSERT_TRUE(codec.decode(nullptr, reinterpret_cast<const std::uint8_t*>(packets.constData()) + at,
                             std::uint32_t(size), out.data(), std::uint32_t(out.size()), got));
    const auto* s = reinterpret_cast<const std::int16_t*>(out.data());
    ours.insert(ours.end(), s, s + got / 2);
    at += size;
  }
  EXPECT_EQ(ours, ffmpegDecode(m4a));
}

}  // namespace
