/*
 * Exercises the sinks, the gain scaling, the choice of sink and the program-wide volume. The null
 * and WAV tests run on a hand-moved clock, so each position is exact arithmetic on frames written
 * and milliseconds advanced. The Pulse tests run in real time against a private server, so while
 * sound is playing they assert bounds, and exact totals after a drain; they skip where no server
 * starts. OpenAudioSink is steered through environment variables held in guards. The volume is
 * process-wide, so the test that lowers it also restores it.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cmath>
#include <cstring>
#include <future>
#include <vector>
#include "platform/audio/AudioSink.h"
#include "platform/audio/NullAudioSink.h"
#include "platform/audio/WavAudioSink.h"
#include "platform/audio/WaveOutVolume.h"
#include "platform/audio/tests/PulseTestServer.h"
#include "tests/support/EnvGuard.h"

namespace {

// A clock the test moves by hand.
struct FakeNow {
  // Atomic because a Write running in a std::async thread reads the clock while the test thread
  // moves it.
  std::atomic<int64_t> ns{1'000'000'000};
  // The function captures this object, so a FakeNow has to be declared before the sink that uses
  // it and so outlive it.
  TNullAudioSink::TNowFunction fn() {
    return [this] { return ns.load(); };
  }
  void advanceMs(int64_t ms) { ns += ms * 1'000'000; }
};

const TAudioFormat kMono16k1{1000, 1, 16, false};  // 1 kHz rate: one frame per millisecond

// Sets an environment variable for the scope of a test.
std::vector<int16_t> frames(size_t n) { return std::vector<int16_t>(n, 1000); }

}  // namespace

TEST(NullAudioSink, PositionFollowsItsClockAndBufferLimitsWrites) {
  FakeNow now;
  TNullAudioSink sink(now.fn());
  ASSERT_TRUE(sink.Open(kMono16k1, nullptr));
  // 200 frames at 1 kHz are 200 ms, the same depth as the 1600 frames at 8 kHz in the WAV test.
  EXPECT_EQ(sink.BufferFrames(), 200);
  auto data = frames(300);
  EXPECT_EQ(sink.Write(data.data(), 300, 0), 200u);  // one buffer, no waiting
  EXPECT_EQ(sink.PlayedFrames(), 0);
  now.advanceMs(50);
  EXPECT_EQ(sink.PlayedFrames(), 50);
  // 150 of the 200 frames are still queued, so 50 of the 300 offered fit.
  EXPECT_EQ(sink.Write(data.data(), 300, 0), 50u);  // room for what has played
  sink.Pause();
  now.advanceMs(100);
  EXPECT_EQ(sink.PlayedFrames(), 50);
  // 250 written less 50 played fills the buffer again, and the 100 ms spent paused freed nothing.
  EXPECT_EQ(sink.Write(data.data(), 10, 0), 0u);
  sink.Resume();
  now.advanceMs(10);
  // The clock has moved 160 ms in all, but the paused 100 ms do not count: 50 + 10.
  EXPECT_EQ(sink.PlayedFrames(), 60);
  sink.Flush();
  // A flush moves the played position up to the written one, so the 190 frames dropped unheard
  // count as passed and the position does not go back.
  EXPECT_EQ(sink.PlayedFrames(), sink.WrittenFrames());
  EXPECT_EQ(sink.WrittenFrames(), 250);
}

TEST(NullAudioSink, RunningDryHoldsThePositionUntilMoreArrives) {
  FakeNow now;
  TNullAudioSink sink(now.fn());
  ASSERT_TRUE(sink.Open(kMono16k1, nullptr));
  auto data = frames(100);
  sink.Write(data.data(), 100, 0);
  // The sound lasts 100 ms, so the sink stands dry for the other 400 ms.
  now.advanceMs(500);
  EXPECT_EQ(sink.PlayedFrames(), 100);
  sink.Write(data.data(), 50, 0);
  now.advanceMs(10);
  // The dry time is not credited to later data. If it were, the 50 new frames would count as
  // played at once and the position would read 150.
  EXPECT_EQ(sink.PlayedFrames(), 110);
}

TEST(NullAudioSink, WriteWaitsForRoomAndUnpacedNeverWaits) {
  FakeNow now;
  TNullAudioSink sink(now.fn());
  ASSERT_TRUE(sink.Open(kMono16k1, nullptr));
  auto data = frames(300);
  ASSERT_EQ(sink.Write(data.data(), 200, 0), 200u);
  // The buffer is full, so this call has to block. The 20 s limit is far beyond the test's own
  // waits, so only new room should end it.
  auto pending = std::async(std::launch::async, [&] { return sink.Write(data.data(), 100, 20000); });
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
  // Room comes in pieces of an eighth of the buffer, as a sound server's periods: 10 ms is not one.
  now.advanceMs(10);
  // Moving the fake clock signals nobody, so Poke has to make the waiting Write look at it again.
  sink.Poke();
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
  now.advanceMs(30);
  sink.Poke();
  // An eighth of 200 frames is 25. After 40 ms in all, 40 frames are free, and Write returns with
  // those instead of waiting to place all 100.
  EXPECT_EQ(pending.get(), 40u);

  sink.SetPaced(false);
  // More than a whole buffer goes in at once with no time to wait, since unpaced data counts as
  // played when it is written.
  EXPECT_EQ(sink.Write(data.data(), 300, 0), 300u);
  EXPECT_EQ(sink.PlayedFrames(), sink.WrittenFrames());
}

TEST(AudioGains, ScaleEachSampleFormat) {
  // The fields are master, left and right, in that order.
  const TAudioGains half{0.5f, 1.0f, 1.0f};
  const TAudioGains rightOff{1.0f, 1.0f, 0.0f};
  {
    int16_t s[4] = {1000, -1000, 32767, -32768};
    // The count is in frames: two stereo frames are the four samples of the array.
    ApplyAudioGains(reinterpret_cast<uint8_t*>(s), 2, {1000, 2, 16, false}, rightOff);
    EXPECT_EQ(s[0], 1000);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[2], 32767);
    EXPECT_EQ(s[3], 0);
  }
  {
    // Scaling has to work on the distance from 128: 228 becomes 128 + 50 = 178 and 28 becomes 128
    // - 50 = 78. Halving the raw bytes would give 114 and 14.
    uint8_t s[2] = {228, 28};  // +100 and -100 around the unsigned centre
    ApplyAudioGains(s, 2, {1000, 1, 8, false}, half);
    EXPECT_EQ(s[0], 178);
    EXPECT_EQ(s[1], 78);
  }
  {
    // Little-endian 0x800000 is -8388608. Half of it is -4194304, or 0xC00000, which comes out
    // only if the sign is extended from the third byte.
    uint8_t s[3] = {0x00, 0x00, 0x80};  // most negative 24-bit value
    ApplyAudioGains(s, 1, {1000, 1, 24, false}, half);
    EXPECT_EQ(s[2], 0xC0);
    EXPECT_EQ(s[1], 0x00);
  }
  {
    float s[2] = {0.8f, -0.4f};
    ApplyAudioGains(reinterpret_cast<uint8_t*>(s), 2, {1000, 1, 32, true}, half);
    EXPECT_FLOAT_EQ(s[0], 0.4f);
    EXPECT_FLOAT_EQ(s[1], -0.2f);
  }
  {
    // Doubling gives -4000000000, below what 32 bits can hold.
    int32_t s[1] = {-2000000000};
    ApplyAudioGains(reinterpret_cast<uint8_t*>(s), 1, {1000, 1, 32, false}, TAudioGains{2.0f, 1.0f, 1.0f});
    EXPECT_EQ(s[0], INT32_MIN);  // clipped, not wrapped
  }
}

TEST(WavAudioSink, RecordsOnlyWhatWasPlayed) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.wav");
  FakeNow now;
  {
    // The inner scope destroys the sink before the file is read back.
    TWavAudioSink sink(path, now.fn());
    ASSERT_TRUE(sink.Open({8000, 2, 16, false}, nullptr));
    std::vector<int16_t> tone(2 * 1600);
    // The step is about pi/4, eight samples to a period, which makes a 1 kHz tone at 8 kHz.
    for (size_t i = 0; i < 1600; ++i) tone[2 * i] = tone[2 * i + 1] = int16_t(10000 * std::sin(i * 0.785398));
    ASSERT_EQ(sink.Write(tone.data(), 1600, 0), 1600u);  // 200 ms, the whole buffer
    now.advanceMs(150);
    // 150 ms at 8 frames per millisecond.
    EXPECT_EQ(sink.PlayedFrames(), 1200);
    sink.Flush();  // the last 50 ms are dropped unheard
    sink.Close();
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // A frame is two channels of two bytes, so the file holds 44 + 4800 bytes. The 400 flushed
  // frames would have added 1600 more.
  ASSERT_EQ(bytes.size(), 44 + 1200 * 4);
  EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
  // A second opinion on the header from an independent parser. The checks above have already run
  // when the test skips here.
  QByteArray probed;
  if (RunTestProgram("ffprobe", {"-v", "error", "-show_entries", "stream=sample_rate,channels,duration_ts", "-of",
                                 "default=nw=1", path}, &probed) != 0)
    GTEST_SKIP() << "ffprobe not usable";
  const QString out = QString::fromUtf8(probed);
  EXPECT_TRUE(out.contains("sample_rate=8000")) << out.toStdString();
  EXPECT_TRUE(out.contains("channels=2")) << out.toStdString();
  EXPECT_TRUE(out.contains("duration_ts=1200")) << out.toStdString();
}

TEST(AudioSinkSelection, FallsBackQuietlyWithoutASoundServer) {
  QTemporaryDir dir;
  // These paths lie in the fresh temporary folder and name nothing there, so neither a running
  // server nor the user's client settings decide the outcome.
  EnvGuard server("PULSE_SERVER", QByteArray("unix:") + dir.filePath("no-such-socket").toUtf8());
  EnvGuard noSpawn("PULSE_CLIENTCONFIG", dir.filePath("none.conf").toUtf8());
  EnvGuard alsaConf("ALSA_CONFIG_PATH", QByteArray());
  struct Case {
    // A list, because whether ALSA opens in the default order depends on the machine.
    QByteArray setting;
    QStringList acceptable;
  } cases[] = {
      {QByteArray(), {"alsa", "null"}},  // default order: pulse (absent), alsa, null
      {"pulse", {"null"}},                // the chosen sink missing: the null sink
      {"null", {"null"}},
      {"NULL", {"null"}},
      {"bogus", {"null"}},
      {"wav", {"null"}},  // without ZUV_AUDIO_WAV_FILE
  };
  // Keeps a recording path in the caller's environment out of the loop, where it would turn the
  // wav case into a real recording.
  EnvGuard noWav("ZUV_AUDIO_WAV_FILE", QByteArray());
  for (const Case& c : cases) {
    EnvGuard sinkSetting("ZUV_AUDIO_SINK", c.setting);
    auto sink = OpenAudioSink({44100, 2, 16, false});
    ASSERT_TRUE(sink) << c.setting.constData();
    EXPECT_TRUE(c.acceptable.contains(sink->Name())) << c.setting.constData() << " gave " << sink->Name().toStdString();
  }
  EnvGuard wavFile("ZUV_AUDIO_WAV_FILE", dir.filePath("sel.wav").toUtf8());
  EnvGuard sinkSetting("ZUV_AUDIO_SINK", "wav");
  auto sink = OpenAudioSink({44100, 2, 16, false});
  ASSERT_TRUE(sink);
  EXPECT_EQ(sink->Name(), "wav");
  // A format without channels is refused outright; falling back to the null sink is for missing
  // outputs, not for bad formats.
  EXPECT_FALSE(OpenAudioSink({44100, 0, 16, false}));
}

TEST(PulseAudioSink, PlaysPacedByTheServerAndDrains) {
  // Declared before the sink, so the server is still running when the sink is destroyed.
  PulseTestServer server;
  if (!server.Ready()) GTEST_SKIP() << "no PulseAudio server to start";
  EnvGuard address("PULSE_SERVER", server.Address());
  EnvGuard setting("ZUV_AUDIO_SINK", QByteArray());
  const TAudioFormat fmt{48000, 2, 16, false};
  auto sink = OpenAudioSink(fmt);
  ASSERT_TRUE(sink);
  ASSERT_EQ(sink->Name(), "pulse");
  std::vector<int16_t> data(48000 * 2, 100);
  int64_t written = 0;
  // Each call may take only part of the data. The bound of 1000 tries makes a stuck stream fail
  // the test instead of hanging it.
  for (int i = 0; i < 1000 && written < 14400; ++i)  // 300 ms
    written += int64_t(sink->Write(data.data(), size_t(14400 - written), 50));
  ASSERT_EQ(written, 14400);
  EXPECT_LE(sink->PlayedFrames(), written);

  // Paused, the stream holds: a third of a second later hardly anything more has played.
  sink->Pause();
  // Gives the pause time to take effect at the server before the position is sampled.
  QThread::msleep(50);
  const int64_t before = sink->PlayedFrames();
  QThread::msleep(300);
  // 4800 frames are 100 ms of slack; a stream still running would have played about 14400 in this
  // time.
  EXPECT_LT(sink->PlayedFrames() - before, 4800);
  EXPECT_FALSE(sink->Drain(50));  // a held stream does not drain
  sink->Resume();
  ASSERT_TRUE(sink->Drain(5000));
  EXPECT_EQ(sink->PlayedFrames(), written);

  // After a flush a new stretch plays and drains again.
  sink->Flush();
  // The written count carries on across the flush, so the loop aims at 14400 + 4800 = 19200.
  // Everything had drained before, so the flush dropped nothing.
  for (int i = 0; i < 1000 && sink->WrittenFrames() < written + 4800; ++i)
    sink->Write(data.data(), size_t(written + 4800 - sink->WrittenFrames()), 50);
  ASSERT_TRUE(sink->Drain(5000));
  EXPECT_EQ(sink->PlayedFrames(), written + 4800);
  sink->Close();
}

// Fed slower than it plays (a busy machine), the stream keeps running dry: every write still
// finds room, never waiting for the played position to move on from where the first gap began.
TEST(PulseAudioSink, AStreamThatKeepsRunningDryTakesEveryWrite) {
  PulseTestServer server;
  if (!server.Ready()) GTEST_SKIP() << "no PulseAudio server to start";
  EnvGuard address("PULSE_SERVER", server.Address());
  EnvGuard setting("ZUV_AUDIO_SINK", QByteArray());
  auto sink = OpenAudioSink({44100, 2, 16, false});
  ASSERT_TRUE(sink);
  ASSERT_EQ(sink->Name(), "pulse");
  std::vector<int16_t> data(441 * 2, 100);
  // 10 ms of sound every 20 ms, for more than the second the sink lets run ahead.
  for (int i = 0; i < 150; ++i) {
    // The 150 passes last at least 3 s but supply only 1.5 s of sound, so the stream has to run
    // dry again and again.
    size_t taken = 0;
    // The limit is per 10 ms piece: one that finds no room for two seconds fails the test and
    // names the pass.
    QElapsedTimer waited;
    waited.start();
    while (taken < 441 && waited.elapsed() < 2000) taken += sink->Write(data.data() + taken * 2, 441 - taken, 100);
    ASSERT_EQ(taken, 441u) << "write " << i << " of 10 ms found no room for two seconds";
    QThread::msleep(20);
  }
  EXPECT_TRUE(sink->Drain(5000));
  sink->Close();
}

TEST(AlsaAudioSink, TakenWhenPulseIsMissingAndAlsaHasADevice) {
  QTemporaryDir dir;
  QFile conf(dir.filePath("asound.conf"));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  // ALSA's null plug-in accepts and discards sound, so no sound card is needed.
  conf.write("pcm.!default {\n  type null\n}\n");
  // Closing writes out the buffered text before libasound reads the file.
  conf.close();
  EnvGuard server("PULSE_SERVER", QByteArray("unix:") + dir.filePath("none").toUtf8());
  EnvGuard alsaConf("ALSA_CONFIG_PATH", conf.fileName().toUtf8());
  EnvGuard setting("ZUV_AUDIO_SINK", QByteArray());
  auto sink = OpenAudioSink({44100, 2, 16, false});
  ASSERT_TRUE(sink);
  if (sink->Name() != "alsa") GTEST_SKIP() << "libasound without its null plug-in";
  std::vector<int16_t> data(4410 * 2);
  EXPECT_GT(sink->Write(data.data(), 4410, 1000), 0u);
  EXPECT_TRUE(sink->Drain(5000));
  // Write may have taken fewer than 4410 frames, so the comparison is with what it accepted.
  EXPECT_EQ(sink->PlayedFrames(), sink->WrittenFrames());
}

TEST(WaveOutVolume, EverySinkPlaysAtTheProgramLevel) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.wav");
  FakeNow now;
  // The refused call returns before storing anything, so its zero does not silence the program.
  EXPECT_EQ(waveOutSetVolume(reinterpret_cast<HWAVEOUT>(1), 0), 2u);  // only device 0
  // Left at half, right at a quarter.
  ASSERT_EQ(waveOutSetVolume(nullptr, (16384u << 16) | 32768u), 0u);
  {
    TWavAudioSink sink(path, now.fn());
    ASSERT_TRUE(sink.Open({1000, 2, 16, false}, nullptr));
    const std::vector<int16_t> pair(2 * 10, 8000);
    ASSERT_EQ(sink.Write(pair.data(), 10, 0), 10u);
    now.advanceMs(10);
    EXPECT_EQ(sink.PlayedFrames(), 10);
    sink.Close();
  }
  // The level outlives this test, so full volume is put back for whatever runs next in the
  // process.
  waveOutSetVolume(nullptr, 0xFFFFFFFFu);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  ASSERT_EQ(bytes.size(), 44 + 10 * 4);
  int16_t left = 0, right = 0;
  // The samples start after the 44-byte header, left before right.
  std::memcpy(&left, bytes.constData() + 44, 2);
  std::memcpy(&right, bytes.constData() + 46, 2);
  // 8000 * 32768 / 65535 is just over 4000 and 8000 * 16384 / 65535 just over 2000, so one step of
  // tolerance covers the rounding.
  EXPECT_NEAR(left, 4000, 1);
  EXPECT_NEAR(right, 2000, 1);
}
