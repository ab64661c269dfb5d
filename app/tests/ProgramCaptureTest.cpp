// Sound capture in the program: "음성 바로 캡처" from another program records what the sound
// output plays through the compression manager's PCM item, and the end of the medium ends it.
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>
#include <csignal>
#include "app/tests/ProgramTestSupport.h"
#include "platform/audio/tests/PulseTestServer.h"
#include "tests/support/TestChildProcess.h"

using namespace startup_test;

namespace {

class ProgramCaptureTest : public ProgramFolderTest {
 protected:
  // A noise file of the seconds, and the settings that record through the manager's PCM item
  // into a folder of the test's, the program closing when the sound ends.
  QString Prepare(int seconds) {
    const QString wav = Media() + QStringLiteral("/noise.wav");
    QByteArray out;
    EXPECT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("anoisesrc=d=%1:c=pink:r=44100:a=0.3:seed=7").arg(seconds), QStringLiteral("-ac"),
                              QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), wav},
                             &out, 60000, nullptr),
              0);
    QDir().mkpath(Captures());
    Options({{QStringLiteral("AudioCompOperation"), QStringLiteral("int:3")},
             {QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")},
             {QStringLiteral("AudioUseAutoGain_2"), QStringLiteral("int:0")},
             {QStringLiteral("AudioCaptureInfo0"), QStringLiteral("int:0")},
             {QStringLiteral("AudioCaptureInfo4"), QStringLiteral("int:0")}});
    TMemIniFile ini(Ini());
    ini.WriteString(Identity(), QStringLiteral("CaptureFolder"), QStringLiteral("str:") + Captures());
    ini.UpdateFile();
    return wav;
  }
  QString Captures() const { return folder_.path() + QStringLiteral("/captures"); }
  // "음성 바로 캡처" through the command message, once the program plays.
  // False when the program did not take the command (it may have ended already).
  bool CaptureNow() {
    if (!WaitForFirstInstance(identity_)) return false;
    QThread::msleep(1000);
    QByteArray out;
    return RunTestProgram(QStringLiteral(ZUVMSG_PROGRAM), {QStringLiteral("--identity"), identity_, QStringLiteral("12628"), QStringLiteral("0")},
                          &out, 15000, nullptr) == 0;
  }
  // The recorded samples of the one WAV file the capture made.
  QByteArray Recorded() {
    const QStringList made = QDir(Captures()).entryList({QStringLiteral("*.Wav")}, QDir::Files);
    if (made.size() != 1) return {};
    QFile f(Captures() + u'/' + made.front());
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray capture = f.readAll();
    const int dataAt = capture.indexOf("data");
    return dataAt > 0 ? capture.mid(dataAt + 8) : QByteArray();
  }
};

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(ProgramCaptureTest, TheCaptureCommandRecordsTheSoundThatPlaysUntilTheMediumEnds) {
  const QString wav = Prepare(4);
  TestChildProcess p;
  ASSERT_TRUE(p.Start(program_, {wav}, Env(), false, true));
  ASSERT_TRUE(CaptureNow());
  QByteArray errors;
  ASSERT_EQ(p.Wait(60000, nullptr, &errors), 0);
  const QStringList made = QDir(Captures()).entryList({QStringLiteral("*.Wav")}, QDir::Files);
  ASSERT_EQ(made.size(), 1) << QDir(Captures()).entryList().join(u' ').toStdString();
  const QByteArray capture = readAll(Captures() + u'/' + made.front());
  ASSERT_GT(capture.size(), 44);
  EXPECT_EQ(qFromLittleEndian<quint32>(capture.constData() + 4), quint32(capture.size() - 8));
  const int dataAt = capture.indexOf("data");
  ASSERT_GT(dataAt, 0);
  EXPECT_EQ(qFromLittleEndian<quint32>(capture.constData() + dataAt + 4), quint32(capture.size() - dataAt - 8));
  const QByteArray recorded = capture.mid(dataAt + 8);
  // Several seconds of it, from where the capture started to the end of the medium.
  ASSERT_GT(recorded.size(), 44100 * 4);
  const QByteArray sink = readAll(folder_.path() + QStringLiteral("/1.wav")).mid(44);
  const auto* r = reinterpret_cast<const qint16*>(recorded.constData());
  const auto* s = reinterpret_cast<const qint16*>(sink.constData());
  const qsizetype rn = recorded.size() / 2, sn = sink.size() / 2;
  // Where the recording starts in what the sound output played (the first 64 samples of the
  // noise match).
  qsizetype start = -1;
  for (qsizetype o = 0; o + 64 <= sn && start < 0; o += 2) {
    bool same = true;
    for (int i = 0; i < 64 && same; ++i) same = std::abs(int(r[i]) - int(s[o + i])) <= 1;
    if (same) start = o;
  }
  ASSERT_GE(start, 0);
  ASSERT_LE(start + rn, sn + 2 * 4410);
  qsizetype differ = 0;
  for (qsizetype i = 0; i < rn && start + i < sn; ++i) differ += std::abs(int(r[i]) - int(s[start + i])) > 1;
  EXPECT_EQ(differ, 0);
  // It runs to the end of the sound.
  EXPECT_GE(start + rn, sn - 2 * 4410) << "from " << start << " for " << rn << " of " << sn;
}

}  // namespace

namespace {

// numpy's comparison of two recordings of 16-bit stereo: the lag that lines them up, the
// correlation over their overlap and the level difference in dB.
const char* const kCompare = R"PY(
import sys
import numpy as np
a = np.frombuffer(open(sys.argv[1], 'rb').read(), '<i2').astype(np.float64)
b = np.frombuffer(open(sys.argv[2], 'rb').read(), '<i2').astype(np.float64)
a = a[:len(a) // 2 * 2].reshape(-1, 2).mean(axis=1)
b = b[:len(b) // 2 * 2].reshape(-1, 2).mean(axis=1)
n = 1
while n < len(a) + len(b): n *= 2
c = np.fft.irfft(np.fft.rfft(a, n) * np.conj(np.fft.rfft(b, n)), n)
lag = int(np.argmax(c))
if lag > n // 2: lag -= n
if lag >= 0: x, y = a[lag:], b
else: x, y = a, b[-lag:]
m = min(len(x), len(y))
x, y = x[:m], y[:m]
corr = float(np.corrcoef(x, y)[0, 1])
db = float(20 * np.log10(np.sqrt(np.mean(x * x)) / np.sqrt(np.mean(y * y))))
print(corr, db, m)
)PY";

TEST_F(ProgramCaptureTest, ThroughAPulseAudioServerTheCaptureIsWhatTheServerPlayed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // Under the sanitizers the program feeds the server too slowly: what the server played holds
  // gaps of silence that the capture, taken before the output, does not.
  GTEST_SKIP() << "the sanitizers slow the sound output below the server's pace";
#endif
  const QString wav = Prepare(5);
  const QString monitor = folder_.path() + QStringLiteral("/monitor.raw");
  QByteArray recorded;
  // A server that is not given the processor in time renders what it missed in a burst and the
  // five seconds end early: such a run says nothing of the capture and is tried again.
  bool paced = false;
  for (int attempt = 0; attempt < 3 && !paced; ++attempt) {
    PulseTestServer server;
    if (!server.Ready()) GTEST_SKIP() << "no PulseAudio server";
    QDir(Captures()).removeRecursively();
    QDir().mkpath(Captures());
    // What the server's null sink plays, as its monitor records it.
    TestChildProcess parec;
    ASSERT_TRUE(parec.Start(QStringLiteral("parec"), {QStringLiteral("--server=") + QString::fromUtf8(server.Address()), QStringLiteral("-d"),
                                                      QStringLiteral("null.monitor"), QStringLiteral("--format=s16le"),
                                                      QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                                                      QStringLiteral("--raw"), monitor}));
    QList<QByteArray> env = Env();
    env.removeIf([](const QByteArray& e) { return e.startsWith("ZUV_AUDIO_SINK="); });
    env << "ZUV_AUDIO_SINK=pulse" << "PULSE_SERVER=" + server.Address();
    QElapsedTimer played;
    played.start();
    TestChildProcess p;
    ASSERT_TRUE(p.Start(program_, {wav}, env, false, true));
    const bool commanded = CaptureNow();
    QByteArray errors;
    ASSERT_EQ(p.Wait(60000, nullptr, &errors), 0) << errors.right(4000).constData();
    paced = commanded && played.elapsed() >= 4500;
    QThread::msleep(500);
    ::kill(parec.Pid(), SIGTERM);
    parec.Wait(5000, nullptr, nullptr);
    recorded = Recorded();
  }
  if (!paced) GTEST_SKIP() << "the PulseAudio server did not keep real time on this machine";
  ASSERT_GT(recorded.size(), 44100 * 4 * 2);
  const QString captured = folder_.path() + QStringLiteral("/captured.raw");
  {
    QFile f(captured);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(recorded);
  }
  QByteArray out;
  ASSERT_EQ(RunTestProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kCompare), monitor, captured}, &out,
                           120000, nullptr),
            0);
  const QList<QByteArray> f = out.trimmed().split(' ');
  ASSERT_EQ(f.size(), 3) << out.constData();
  EXPECT_GE(f[0].toDouble(), 0.99) << out.constData();
  EXPECT_NEAR(f[1].toDouble(), 0.0, 0.5) << out.constData();
  EXPECT_GT(f[2].toLongLong(), 44100 * 2) << "seconds of overlap";
}

}  // namespace
