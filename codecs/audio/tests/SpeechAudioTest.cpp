// QuickTime IMA4 decoded here against the ffmpeg tool's decode; QCELP and EVRC keep
// their framing rules (held bytes, the silenced first frames).
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "codecs/audio/SpeechAudioCodecs.h"
#include "codecs/audio/tests/AudioStreams.h"
#include "outside/pproc/PProcModules.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

using namespace audio_streams;

namespace {

struct TWaveType {
  TWaveType(int tag, int channels, int rate = 48000) {
    wf.wFormatTag = WORD(tag);
    wf.nChannels = WORD(channels);
    wf.nSamplesPerSec = DWORD(rate);
    mt.majortype = MEDIATYPE_Audio;
    mt.formattype = FORMAT_WaveFormatEx;
    mt.pbFormat = reinterpret_cast<BYTE*>(&wf);
    mt.cbFormat = sizeof wf;
  }
  WAVEFORMATEX wf{};
  AM_MEDIA_TYPE mt{};
};

TEST(SpeechAudio, Ima4EqualsFfmpeg) {
  QByteArray v;
  if (RunTestProgram(QStringLiteral("ffmpeg"), {QStringLiteral("-version")}, &v) != 0) GTEST_SKIP() << "no ffmpeg";
  QTemporaryDir dir;
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const QString mov = dir.filePath(QStringLiteral("t%1.mov").arg(channels));
    const QStringList mono{"-ac", "1", "-c:a", "adpcm_ima_qt"}, stereo{"-c:a", "adpcm_ima_qt"};
    ASSERT_FALSE(makeStream(mov, channels == 1 ? mono : stereo).isEmpty());
    const QString raw = dir.filePath(QStringLiteral("t%1.raw").arg(channels));
    ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), {"-y", "-v", "error", "-i", mov, "-map", "0:a", "-c", "copy", "-f", "data", raw}, nullptr),
              0);
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray blocks = f.readAll();
    EXPECT_EQ(blocks.size() % (34 * channels), 0);
    TWaveType type(0x6D69, channels);
    TADPCMAudioCodec w;
    ASSERT_TRUE(w.init(QStringLiteral("BuiltIn"), 0x11000, &type.mt));
    EXPECT_EQ(w.ss_mul, 34u * channels);
    const std::vector<std::int16_t> ours = feed(w, blocks), ref = ffmpegDecode(mov);
    EXPECT_EQ(ours.size(), size_t(blocks.size()) / 34 * 64) << "64 samples per channel and block";
    // Each block starts from its own header; ffmpeg carries the previous block's finer
    // predictor over when the header matches it, so only that rounding differs.
    ASSERT_EQ(ours.size(), ref.size());
    EXPECT_TRUE(std::equal(ref.begin(), ref.begin() + 64 * channels, ours.begin())) << "the first block exactly";
    int worst = 0;
    for (size_t i = 0; i < ref.size(); ++i) worst = std::max(worst, std::abs(ours[i] - ref[i]));
    EXPECT_LE(worst, 128);
  }
  TWaveType wav(0x11, 2), wide(0x6D69, 6);
  TADPCMAudioCodec w;
  EXPECT_FALSE(w.init(QStringLiteral("BuiltIn"), 0x11000, &wav.mt)) << "WAVE IMA ADPCM has its own layout";
  EXPECT_FALSE(w.init(QStringLiteral("BuiltIn"), 0x11000, &wide.mt)) << "stereo is the widest layout";
}

TEST(SpeechAudio, QcelpHoldsBytesUntilFourFramesAreThere) {
  RegisterPProcModules();
  TQSCLAudioCodec q;
  ASSERT_TRUE(q.init(QStringLiteral("PProcDLL.dll"), 0x250008, nullptr));
  std::vector<std::uint8_t> frames;
  for (int f = 0; f < 8; ++f) {
    frames.push_back(4);  // full rate: rate byte and 34 bytes
    for (int i = 0; i < 34; ++i) frames.push_back(std::uint8_t(f * 37 + i * 11));
  }
  std::vector<std::uint8_t> out(102400);
  std::int32_t got = -1;
  EXPECT_FALSE(q.decode(nullptr, frames.data(), 149, out.data(), std::uint32_t(out.size()), got));
  EXPECT_EQ(got, 0) << "149 bytes are not enough";
  EXPECT_TRUE(q.decode(nullptr, frames.data() + 149, 1, out.data(), std::uint32_t(out.size()), got));
  EXPECT_EQ(got, 4 * 320) << "four frames of 160 samples";
  // Blank frames (rate 0, one byte each): four a call while 150 bytes are held, every byte of
  // the output written; a tiny output area takes nothing.
  std::vector<std::uint8_t> blank(160, 0);
  TQSCLAudioCodec b;
  ASSERT_TRUE(b.init(QStringLiteral("PProcDLL.dll"), 0x250008, nullptr));
  EXPECT_FALSE(b.decode(nullptr, blank.data(), std::uint32_t(blank.size()), out.data(), 100, got));
  EXPECT_EQ(got, 0);
  std::fill(out.begin(), out.end(), 0x55);
  EXPECT_TRUE(b.decode(nullptr, blank.data(), 0, out.data(), std::uint32_t(out.size()), got));
  ASSERT_EQ(got, 3 * 1280);
  EXPECT_TRUE(std::none_of(out.begin(), out.begin() + got, [](std::uint8_t x) { return x == 0x55; }));
}

TEST(SpeechAudio, EvrcSilencesItsFirstTwoFrames) {
  RegisterPProcModules();
  TEVRCAudioCodec e;
  ASSERT_TRUE(e.init(QStringLiteral("PProcDLL.dll"), 0x250009, nullptr));
  std::vector<std::uint8_t> frames(23 * 3);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = i % 23 == 0 ? 4 : std::uint8_t(i * 29);
  std::vector<std::uint8_t> out(102400, 0x55);
  std::int32_t got = 0;
  ASSERT_TRUE(e.decode(nullptr, frames.data(), 46, out.data(), std::uint32_t(out.size()), got));
  EXPECT_EQ(got, 640);
  EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 640, [](std::uint8_t x) { return x == 0; }));
  EXPECT_TRUE(e.decode(nullptr, frames.data() + 46, 30, out.data(), std::uint32_t(out.size()), got));
  EXPECT_EQ(got, 320) << "a 30-byte input is one frame; the partial rest is not kept";
}

}  // namespace
