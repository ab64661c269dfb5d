// The AAC encoder through the wrapper: ADTS frames that ffprobe reads as AAC, and bare access
// units with their configuration that FAAD2 decodes back to the tone.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include "codecs/audio/FAADCodecAudio.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "outside/pproc/PProcModules.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "tests/support/TestChildProcess.h"

namespace {

// One second of 440 Hz at about a quarter of full scale. Dividing i by the channel count gives all
// channels of a frame the same instant: stereo samples 2 and 3 both use time step 1.
std::vector<std::int16_t> tone(int rate, int channels) {
  std::vector<std::int16_t> s(size_t(rate) * size_t(channels));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = std::int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(i / size_t(channels)) / rate));
  return s;
}

// The tone in blocks of the encoder's frame, then the flush; each call's frame apart.
std::vector<QByteArray> encodeAll(TFAADCodecAudio& enc, const std::vector<std::int16_t>& in) {
  std::vector<QByteArray> frames;
  std::vector<std::uint8_t> out(204800);
  // out is overwritten by each call, so the frame is copied. Calls that return 0, while the
  // encoder is still filling up, leave no entry.
  auto keep = [&](int n) {
    if (n > 0) frames.emplace_back(reinterpret_cast<const char*>(out.data()), n);
  };
  // Fsamples_input counts samples over all channels. For 96000 stereo samples and blocks of 2048
  // that makes 47 calls, the last with 1792 samples.
  for (size_t at = 0; at < in.size(); at += enc.Fsamples_input) {
    const size_t n = std::min<size_t>(enc.Fsamples_input, in.size() - at);
    keep(enc.encode(reinterpret_cast<const std::uint8_t*>(in.data() + at), std::uint32_t(n * 2), out.data()));
  }
  // Empty input asks for the delayed frames one at a time until none is left.
  for (int n; (n = enc.encode(nullptr, 0, out.data())) > 0;) keep(n);
  return frames;
}

TEST(AacEncoder, AdtsFramesReadByFfprobe) {
  RegisterPProcModules();
  TFAADCodecAudio enc;
  ASSERT_TRUE(enc.InitEnc(QStringLiteral("libfaac.dll"), 48000, 2, 128, false));
  // 1024 samples per channel, the AAC frame, times two channels.
  EXPECT_EQ(enc.Fsamples_input, 2048u);
  EXPECT_EQ(enc.Fdecoder_specific_len, 0u) << "ADTS carries its configuration in every frame";
  QByteArray all;
  for (const QByteArray& f : encodeAll(enc, tone(48000, 2))) all += f;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.aac"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(all);
  f.close();
  QByteArray probe;
  if (RunTestProgram(QStringLiteral("ffprobe"),
                     {"-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels", "-of", "csv=p=0", path},
                     &probe) != 0)
    GTEST_SKIP() << "no ffprobe";
  EXPECT_EQ(probe.trimmed(), QByteArray("aac,48000,2"));
}

TEST(AacEncoder, RawUnitsDecodeBackThroughFaad) {
  RegisterPProcModules();
  RegisterAudioLibraryModules();
  TFAADCodecAudio enc;
  ASSERT_TRUE(enc.InitEnc(QStringLiteral("libfaac.dll"), 44100, 2, 128, true));
  ASSERT_GE(enc.Fdecoder_specific_len, 2u);
  const std::vector<std::int16_t> in = tone(44100, 2);
  const std::vector<QByteArray> units = encodeAll(enc, in);
  // 88200 samples in blocks of 2048 make 44 input calls, so 40 leaves a little slack.
  ASSERT_GT(units.size(), 40u);

  // The decoder gets the configuration the way a media type carries it: directly behind
  // WAVEFORMATEX, with cbSize giving its length.
  std::vector<std::uint8_t> block(sizeof(WAVEFORMATEX) + enc.Fdecoder_specific_len);
  WAVEFORMATEX wf{};
  wf.wFormatTag = 0xFF;
  wf.nChannels = 2;
  wf.nSamplesPerSec = 44100;
  wf.cbSize = WORD(enc.Fdecoder_specific_len);
  std::memcpy(block.data(), &wf, sizeof wf);
  std::memcpy(block.data() + sizeof wf, enc.Fdecoder_specific_buffer, enc.Fdecoder_specific_len);
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Audio;
  mt.formattype = FORMAT_WaveFormatEx;
  mt.pbFormat = block.data();
  mt.cbFormat = ULONG(block.size());
  TFAADCodecAudio dec;
  if (!dec.init(QStringLiteral("libfaad2.dll"), 0x15002, &mt)) GTEST_SKIP() << "FAAD2 not installed";
  EXPECT_FALSE(dec.FIsRaw);
  std::vector<std::int16_t> back;
  std::vector<std::uint8_t> out(102400);
  for (const QByteArray& u : units) {
    std::int32_t got = 0;
    ASSERT_TRUE(dec.decode(nullptr, reinterpret_cast<const std::uint8_t*>(u.constData()), std::uint32_t(u.size()),
                           out.data(), std::uint32_t(out.size()), got));
    // got is in bytes, hence got / 2 samples.
    back.insert(back.end(), reinterpret_cast<std::int16_t*>(out.data()),
                reinterpret_cast<std::int16_t*>(out.data()) + got / 2);
  }
  // The encoder's priming delay comes first: the tone is found behind it.
  ASSERT_GE(back.size(), in.size());
  double best = -100;
  // Tries each delay up to 4096 samples per channel and keeps the best signal-to-noise ratio. lag
  // * 2 moves by whole stereo frames, and i stays even, so only the first channel is compared.
  // Stopping i 8192 short of the end keeps i + lag * 2 inside back at the largest lag.
  for (size_t lag = 0; lag <= 4096; ++lag) {
    double err = 0, sig = 0;
    for (size_t i = 4096; i < in.size() - 8192; i += 2)
      err += std::pow(back[i + lag * 2] - in[i], 2), sig += std::pow(in[i], 2);
    best = std::max(best, 10 * std::log10(sig / err));
  }
  // 20 dB means that the error holds less than a hundredth of the tone's energy.
  EXPECT_GT(best, 20);
}

}  // namespace
