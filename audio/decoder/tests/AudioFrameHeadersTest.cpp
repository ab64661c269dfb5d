// Frames of ffmpeg-made bitstreams, walked header by header, cover each file exactly and
// number what ffprobe counts.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "audio/decoder/AudioFrameHeaders.h"
#include "tests/support/TestChildProcess.h"

namespace {

TEST(AudioFrameHeaders, WalkFfmpegBitstreams) {
  QByteArray version;
  // A nonzero result from the version query skips the test, so machines without ffmpeg don't
  // report a failure.
  if (RunTestProgram(QStringLiteral("ffmpeg"), {QStringLiteral("-version")}, &version) != 0)
    GTEST_SKIP() << "ffmpeg not installed";
  struct TCase {
    const char* name;
    QStringList encode;
    bool dts;
    // Samples per channel that every frame header of the file must report.
    int samples;
  };
  const TCase cases[] = {
      {"ac3-48k.ac3", {"-ar", "48000", "-c:a", "ac3", "-b:a", "448k"}, false, 1536},
      {"ac3-44k.ac3", {"-ar", "44100", "-c:a", "ac3", "-b:a", "192k"}, false, 1536},
      {"eac3.eac3", {"-ar", "48000", "-c:a", "eac3"}, false, 1536},
      {"dts.dts", {"-ar", "48000", "-strict", "-2", "-c:a", "dca"}, true, 512},
  };
  QTemporaryDir dir;
  for (const TCase& c : cases) {
    const QString path = dir.filePath(QLatin1String(c.name));
    // One second of a stereo sine. ffmpeg picks the output format from the file's extension, here
    // raw streams with no container bytes around the frames, which is why the walk can start at
    // offset 0.
    QStringList args{"-y", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ac", "2"};
    args << c.encode << path;
    ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), args, nullptr, 60000), 0) << c.name;
    QByteArray packets;
    RunTestProgram(QStringLiteral("ffprobe"), {"-v", "error", "-count_packets", "-show_entries", "stream=nb_read_packets",
                                               "-of", "csv=p=0", path},
                   &packets);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData());
    qsizetype pos = 0;
    int frames = 0;
    // A header is parsed only while 14 bytes remain. A shorter tail ends the loop and then shows
    // up as a mismatch between pos and the file size.
    while (pos + 14 <= b.size()) {
      const TAudioFrameInfo info = c.dts ? ParseDTSHeader(p + pos) : ParseAC3Header(p + pos);
      // This has to be an ASSERT: a length of 0 would leave pos where it is and the loop would
      // never end.
      ASSERT_GT(info.length, 0) << c.name << " at " << pos;
      EXPECT_EQ(info.samples, c.samples) << c.name;
      EXPECT_GT(info.bitrate, 0) << c.name;
      pos += info.length;
      ++frames;
    }
    EXPECT_EQ(pos, b.size()) << c.name;
    // toInt() yields 0 for text that isn't a number, so unusable ffprobe output fails here instead
    // of passing unnoticed.
    EXPECT_EQ(frames, packets.trimmed().toInt()) << c.name;
  }
}

TEST(AudioFrameHeaders, NoFrameWithoutASync) {
  const std::uint8_t zeros[16] = {};
  EXPECT_EQ(ParseAC3Header(zeros).length, 0);
  EXPECT_EQ(ParseDTSHeader(zeros).length, 0);
  // The sync word 0x0B77 is valid, so the refusal must come from the rate. The top two bits of
  // 0xC0 are fscod 3, and 0x40 >> 3 gives bsid 8, which is plain AC-3.
  const std::uint8_t badRate[16] = {0x0B, 0x77, 0, 0, 0xC0, 0x40};  // fscod 3 in AC-3
  EXPECT_EQ(ParseAC3Header(badRate).length, 0);
}

}  // namespace
