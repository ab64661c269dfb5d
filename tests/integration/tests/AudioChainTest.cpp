// The audio chain in the graph as the main window builds it: with the effects off the audio
// transform (copy and in-place) hands the renderer every byte the decoder made; the stages
// that run by default change it by their formulas; the system's own renderer plays every byte
// between its fade-in and the end, at the volume and balance asked.
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include "IntegrationSupport.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
namespace {

// The bytes of the WAVE file's data chunk.
QByteArray waveData(const QString& path, int* channels = nullptr) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  const qsizetype fmt = b.indexOf("fmt "), data = b.indexOf("data");
  if (fmt < 0 || data < 0 || b.size() < data + 8) return {};
  if (channels) {
    std::uint16_t ch;
    std::memcpy(&ch, b.constData() + fmt + 10, 2);
    *channels = ch;
  }
  return b.mid(data + 8);
}

QByteArray play(const QString& file, const QStringList& extra, const QStringList& options, int* channels = nullptr) {
  QTemporaryDir dir, config;
  const QString wav = dir.filePath(QStringLiteral("out.wav"));
  QStringList args{QStringLiteral("--null"), QStringLiteral("--wav"), wav};
  args << extra;
  for (const QString& o : options) args << QStringLiteral("--option") << o;
  args << file;
  TestChildProcess p;
  QByteArray out, errors;
  if (!p.Start(QStringLiteral(GRAPHPLAY), args,
               {"ZUV_CONFIG_HOME=" + config.path().toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"}, true, true) ||
      p.Wait(120000, &out, &errors) != 0) {
    ADD_FAILURE() << "graphplay failed: " << errors.constData();
    return {};
  }
  return waveData(wav, channels);
}

QString makeNoise(const QTemporaryDir& dir, const char* name, const QStringList& codec, int seconds = 2) {
  const QString path = dir.filePath(QLatin1String(name));
  QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                   QStringLiteral("anoisesrc=d=%1:c=pink:r=48000:a=0.3").arg(seconds), "-ac", "2"};
  args << codec << path;
  return RunTestProgram(QStringLiteral("ffmpeg"), args, nullptr, 60000) == 0 ? path : QString();
}

const std::int16_t* s16(const QByteArray& b) { return reinterpret_cast<const std::int16_t*>(b.constData()); }

// A 3 s 440 Hz tone, 48 kHz stereo 16-bit.
QString makeTone(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("tone.wav"));
  return RunTestProgram(QStringLiteral("ffmpeg"),
                        {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-ac", "2",
                         "-c:a", "pcm_s16le", path},
                        nullptr, 60000) == 0
             ? path
             : QString();
}

// The strongest frequency (1 Hz steps, from..to) of the left channel over one second from frame first.
double strongestHz(const QByteArray& out, double from, double to, qsizetype first) {
  const qsizetype frames = out.size() / 4;
  double best = 0, bestHz = 0;
  for (double hz = from; hz <= to; hz += 0.5) {
    double re = 0, im = 0;
    for (qsizetype f = first; f < first + 48000 && f < frames; ++f) {
      const double a = 2 * 3.14159265358979323846 * hz * double(f) / 48000;
      re += s16(out)[2 * f] * std::cos(a), im += s16(out)[2 * f] * std::sin(a);
    }
    if (re * re + im * im > best) best = re * re + im * im, bestHz = hz;
  }
  return bestHz;
}

class AudioChain : public ::testing::TestWithParam<const char*> {};

TEST_P(AudioChain, EffectsOffPassEveryByte) {
  QTemporaryDir dir;
  QString path;
  const QString name = QLatin1String(GetParam());
  if (name == QLatin1String("pcm24.wav")) path = makeNoise(dir, "pcm24.wav", {"-c:a", "pcm_s24le"});
  else if (name == QLatin1String("pcm16.wav")) path = makeNoise(dir, "pcm16.wav", {"-c:a", "pcm_s16le"});
  else {
    INTEGRATION_FIXTURE(GetParam(), fixture, probe);
    path = fixture;
  }
  ASSERT_FALSE(path.isEmpty());
  const QStringList off{QStringLiteral("IgnoreAudioFilter=1")};
  const QByteArray alone = play(path, {QStringLiteral("--fast")}, off);
  ASSERT_GT(alone.size(), 10000);
  for (const char* type : {"AudioTransType=0", "AudioTransType=1"}) {
    SCOPED_TRACE(type);
    const QByteArray through =
        play(path, {QStringLiteral("--fast"), QStringLiteral("--audio-transform")}, off + QStringList{QLatin1String(type)});
    ASSERT_EQ(through.size(), alone.size());
    EXPECT_TRUE(through == alone);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioChain,
                         ::testing::Values("aac-stereo.mp4", "mpeg4-mp3.mov", "ac3-51.mp4", "alac-51.mov", "pcm24.wav",
                                           "pcm16.wav"),
                         [](const auto& info) {
                           QString n = QLatin1String(info.param);
                           n.replace(u'.', u'_').replace(u'-', u'_');
                           return n.toStdString();
                         });

// The gain and the stereo widening, each alone, against their formulas.
TEST(AudioChainStages, GainAndWideningByTheirFormulas) {
  QTemporaryDir dir;
  const QString path = makeNoise(dir, "n.wav", {"-c:a", "pcm_s16le"}, 1);
  ASSERT_FALSE(path.isEmpty());
  const QStringList quiet{QStringLiteral("Audio3DEffect=0"), QStringLiteral("AudioUseAutoGain_2=0")};
  const QStringList chain{QStringLiteral("--fast"), QStringLiteral("--audio-transform")};
  const QByteArray plain = play(path, chain, quiet);
  const QByteArray doubled = play(path, chain, quiet + QStringList{QStringLiteral("AudioAmp=2000")});
  const QByteArray widened =
      play(path, chain, {QStringLiteral("Audio3DEffect=1"), QStringLiteral("Audio3DVolume=5000"),
                         QStringLiteral("AudioUseAutoGain_2=0")});
  ASSERT_GT(plain.size(), 1000);
  ASSERT_EQ(doubled.size(), plain.size());
  ASSERT_EQ(widened.size(), plain.size());
  const float k = 5000 / 10000.0f * 6.5536f;
  int gainErrors = 0, widenWorst = 0;
  for (qsizetype i = 0; i + 1 < plain.size() / 2; i += 2) {
    for (int c = 0; c < 2; ++c)
      gainErrors += s16(doubled)[i + c] != std::clamp(s16(plain)[i + c] * 2, -32768, 32767);
    const float L = s16(plain)[i], R = s16(plain)[i + 1], mid = (L + R) * 0.5f;
    const float outL = (L + ((L - mid) * k + mid)) * 0.5f, outR = (R + ((R - mid) * k + mid)) * 0.5f;
    widenWorst = std::max({widenWorst, std::abs(s16(widened)[i] - int(std::lrint(std::clamp(outL, -32768.0f, 32767.0f)))),
                           std::abs(s16(widened)[i + 1] - int(std::lrint(std::clamp(outR, -32768.0f, 32767.0f))))});
  }
  EXPECT_EQ(gainErrors, 0) << "AudioAmp 2000 doubles, clipped";
  EXPECT_LE(widenWorst, 1);
}

// The band pass (a low-pass at 1000, then a high-pass at 100 ten-thousandths of the Nyquist
// frequency) equals a transcription of the two state-variable filters within 2 LSB.
TEST(AudioChainStages, BandPassByItsFilters) {
  QTemporaryDir dir;
  const QString path = makeNoise(dir, "n.wav", {"-c:a", "pcm_s16le"}, 1);
  ASSERT_FALSE(path.isEmpty());
  const QStringList quiet{QStringLiteral("Audio3DEffect=0"), QStringLiteral("AudioUseAutoGain_2=0")};
  const QStringList chain{QStringLiteral("--fast"), QStringLiteral("--audio-transform")};
  const QByteArray plain = play(path, chain, quiet);
  const QByteArray passed = play(path, chain,
                                 quiet + QStringList{QStringLiteral("AudioUseBandPass=1"), QStringLiteral("AudioLowPassCutoff=1000"),
                                                     QStringLiteral("AudioHighPassCutoff=100")});
  ASSERT_GT(plain.size(), 1000);
  ASSERT_EQ(passed.size(), plain.size());
  ASSERT_FALSE(passed == plain);
  struct TSvf {
    double f;
    float low = 0, band = 0;
    double step(double x, bool high) {
      low = float(low + f * band);
      const float h = float(x - low - band);
      band = float(band + f * h);
      return high ? h : low;
    }
  };
  const double rate = 48000;
  auto coefficient = [&](int cutoff) { return std::sin(3.14159265358979323846 * double(cutoff * 24000 / 10000) / rate); };
  TSvf low[2] = {{coefficient(1000)}, {coefficient(1000)}}, high[2] = {{coefficient(100)}, {coefficient(100)}};
  int worst = 0;
  for (qsizetype i = 0; i + 1 < plain.size() / 2; i += 2)
    for (int c = 0; c < 2; ++c) {
      const double l = std::clamp(std::nearbyint(low[c].step(s16(plain)[i + c], false)), -32768.0, 32767.0);
      const double h = std::clamp(std::nearbyint(high[c].step(l, true)), -32768.0, 32767.0);
      worst = std::max(worst, std::abs(s16(passed)[i + c] - int(h)));
    }
  EXPECT_LE(worst, 2);
}

// The three equalisers raise a tone in the band "EqFreq1000" names (+6 dB asked) by their own
// formulas, the band set for the run only: the parametric one by 6 dB at 1 kHz, the time-domain
// one by its scaled gain (-12 dB + (0.6 x 60 + 100) x 24 dB / 200 = 4.32 dB), the FFT one by
// 10^(36/100) on the bins of its fifth band (1781 Hz lies in their middle at 48 kHz).
TEST(AudioChainStages, EqualizerBandsByTheirFormulas) {
  struct TMode {
    int mode;
    double hz, db;
  };
  const QStringList chain{QStringLiteral("--fast"), QStringLiteral("--audio-transform")};
  for (const TMode& m : {TMode{2, 1000, 6.0}, TMode{1, 1000, 4.32}, TMode{0, 1781.25, 7.2}}) {
    SCOPED_TRACE(m.mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                             {"-v", "error", "-y", "-f", "lavfi", "-i",
                              QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=2").arg(m.hz), "-ac", "2",
                              "-c:a", "pcm_s16le", path},
                             nullptr, 60000),
              0);
    auto level = [&](int tenths) {
      const QByteArray out = play(path, chain,
                                  {QStringLiteral("AudioUseAutoGain_2=0"), QStringLiteral("Audio3DEffect=0"),
                                   QStringLiteral("UseEqulizer=1"), QStringLiteral("EqulizerMode=%1").arg(m.mode),
                                   QStringLiteral("EqFreq1000=%1").arg(tenths)});
      double sum = 0;
      const qsizetype from = 48000 / 2, to = std::min<qsizetype>(out.size() / 4, 3 * 48000 / 2);
      for (qsizetype f = from; f < to; ++f) sum += double(s16(out)[f * 2]) * s16(out)[f * 2];
      return std::sqrt(sum / double(std::max<qsizetype>(to - from, 1)));
    };
    const double flat = level(0), raised = level(60);
    ASSERT_GT(flat, 100);
    EXPECT_NEAR(20 * std::log10(raised / flat), m.db, 0.5);
  }
}

// "AudioPitch" 1500 plays a 3 s tone in 2 s at its own pitch (within 0.5 %), with either speed
// engine: both join their blocks where the sound matches, and both give as many frames as the
// speed asks (the older one pays out the segment it holds when the stream ends).
TEST(AudioChainStages, SpeedWithoutPitch) {
  QTemporaryDir dir;
  const QString path = makeTone(dir);
  ASSERT_FALSE(path.isEmpty());
  const QStringList chain{QStringLiteral("--fast"), QStringLiteral("--audio-transform")};
  struct TEngine {
    const char* option;
    double lengthTolerance;
  };
  for (const TEngine& e : {TEngine{"AudioUseOldTempo=0", 0.02}, TEngine{"AudioUseOldTempo=1", 0.02}}) {
    SCOPED_TRACE(e.option);
    const QByteArray out = play(path, chain,
                                {QStringLiteral("AudioUseAutoGain_2=0"), QStringLiteral("Audio3DEffect=0"),
                                 QStringLiteral("AudioPitch=1500"), QStringLiteral("AudioUseDSPTempo=1"), QLatin1String(e.option)});
    const double seconds = double(out.size()) / (48000 * 4);
    EXPECT_NEAR(seconds, 2.0, e.lengthTolerance);
    // The pitch: the strongest frequency of the left channel's middle second.
    EXPECT_NEAR(strongestHz(out, 400, 480, out.size() / 16), 440, 2.2);
  }
}

// "FAudioUsePitch" with "AudioPitch" 1500 keeps a 3 s tone 3 s long and moves it to 660 Hz.
TEST(AudioChainStages, PitchWithoutSpeed) {
  QTemporaryDir dir;
  const QString path = makeTone(dir);
  ASSERT_FALSE(path.isEmpty());
  const QByteArray out = play(path, {QStringLiteral("--fast"), QStringLiteral("--audio-transform")},
                              {QStringLiteral("AudioUseAutoGain_2=0"), QStringLiteral("Audio3DEffect=0"),
                               QStringLiteral("AudioPitch=1500"), QStringLiteral("FAudioUsePitch=1")});
  EXPECT_NEAR(double(out.size()) / (48000 * 4), 3.0, 0.06);
  EXPECT_NEAR(strongestHz(out, 600, 720, out.size() / 12), 660, 48000.0 / 1024);  // one bin of the vocoder
}

// The system's renderer in real time: past the fade-in every byte, to the very last one.
TEST(AudioChainRenderer, PlaysEveryByteAfterTheFadeIn) {
  QTemporaryDir dir;
  const QString path = makeNoise(dir, "n.wav", {"-c:a", "pcm_s16le"}, 2);
  ASSERT_FALSE(path.isEmpty());
  const QStringList off{QStringLiteral("IgnoreAudioFilter=1")};
  const QByteArray ref = play(path, {QStringLiteral("--fast")}, off);
  const QByteArray ours = play(path, {QStringLiteral("--audio-renderer"), QStringLiteral("crossfading")}, off);
  ASSERT_GT(ref.size(), 100000);
  ASSERT_GE(ours.size(), ref.size()) << "nothing cut at the end";
  // The device may play a period of silence more before the renderer's stop reaches it (under
  // load); nothing else follows the sound.
  EXPECT_LE(ours.size() - ref.size(), 48000 * 4 / 10);
  EXPECT_EQ(ours.mid(ref.size()).count('\0'), ours.size() - ref.size()) << "only silence after the end";
  // The fade-in lasts the seek fade (500 ms) from the first sample; after it, identity.
  const qsizetype after = 48000 * 4 * 7 / 10;
  EXPECT_TRUE(ours.mid(after, ref.size() - after) == ref.mid(after));
  // The fade-in rises: quiet at first, louder later.
  auto rms = [&](const QByteArray& b, qsizetype from, qsizetype n) {
    double s = 0;
    for (qsizetype i = from / 2; i < (from + n) / 2; ++i) s += double(s16(b)[i]) * s16(b)[i];
    return std::sqrt(s / double(n / 2));
  };
  EXPECT_LT(rms(ours, 0, 4800), 0.2 * rms(ref, 0, 4800));
  EXPECT_GT(rms(ours, 48000 * 2, 4800), 0.3 * rms(ref, 48000 * 2, 4800));
}

TEST(AudioChainRenderer, VolumeAndBalance) {
  QTemporaryDir dir;
  const QString path = makeNoise(dir, "n.wav", {"-c:a", "pcm_s16le"}, 2);
  ASSERT_FALSE(path.isEmpty());
  const QStringList off{QStringLiteral("IgnoreAudioFilter=1")};
  const QByteArray ref = play(path, {QStringLiteral("--fast")}, off);
  const QByteArray ours = play(path,
                               {QStringLiteral("--audio-renderer"), QStringLiteral("crossfading"), QStringLiteral("--volume"),
                                QStringLiteral("-600"), QStringLiteral("--balance"), QStringLiteral("2000")},
                               off);
  // A period of silence more at the end is the device's (see above).
  ASSERT_GE(ours.size(), ref.size());
  ASSERT_LE(ours.size() - ref.size(), 48000 * 4 / 10);
  double dl = 0, dr = 0, nl = 0, nr = 0;
  for (qsizetype i = 48000 * 2; i + 1 < ref.size() / 2; i += 2) {
    nl += double(s16(ours)[i]) * s16(ref)[i], dl += double(s16(ref)[i]) * s16(ref)[i];
    nr += double(s16(ours)[i + 1]) * s16(ref)[i + 1], dr += double(s16(ref)[i + 1]) * s16(ref)[i + 1];
  }
  EXPECT_NEAR(nl / dl, 0.501 * 0.1, 0.002) << "balance 2000 takes the left channel to a tenth";
  EXPECT_NEAR(nr / dr, 0.501, 0.002) << "volume -600";
}

}  // namespace
#endif
