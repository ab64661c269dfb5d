// Sound capture in the program: "음성 바로 캡처" from another program records what the sound
// output plays through the compression manager's PCM item, and the end of the medium ends it.
#include <QDir>
#include <QThread>
#include <QtEndian>
#include "app/tests/ProgramTestSupport.h"
#include "tests/support/TestChildProcess.h"

using namespace startup_test;

namespace {

class ProgramCaptureTest : public ProgramFolderTest {};

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(ProgramCaptureTest, TheCaptureCommandRecordsTheSoundThatPlaysUntilTheMediumEnds) {
  const QString wav = Media() + QStringLiteral("/tone.wav");
  QByteArray out;
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("anoisesrc=d=4:c=pink:r=44100:a=0.3:seed=7"), QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                            QStringLiteral("pcm_s16le"), wav},
                           &out, 60000, nullptr),
            0);
  const QString captures = folder_.path() + QStringLiteral("/captures");
  QDir().mkpath(captures);
  Options({{QStringLiteral("AudioCompOperation"), QStringLiteral("int:3")},
           {QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")},
           {QStringLiteral("AudioUseAutoGain_2"), QStringLiteral("int:0")},
           {QStringLiteral("AudioCaptureInfo0"), QStringLiteral("int:0")},
           {QStringLiteral("AudioCaptureInfo4"), QStringLiteral("int:0")}});
  {
    TMemIniFile ini(Ini());
    ini.WriteString(Identity(), QStringLiteral("CaptureFolder"), QStringLiteral("str:") + captures);
    ini.UpdateFile();
  }
  TestChildProcess p;
  ASSERT_TRUE(p.Start(program_, {wav}, Env(), false, true));
  ASSERT_NE(WaitForFirstInstance(identity_), nullptr);
  QThread::msleep(1000);
  ASSERT_EQ(RunTestProgram(QStringLiteral(ZUVMSG_PROGRAM), {QStringLiteral("--identity"), identity_, QStringLiteral("12628"), QStringLiteral("0")},
                           &out, 15000, nullptr),
            0);
  QByteArray errors;
  ASSERT_EQ(p.Wait(60000, nullptr, &errors), 0);
  const QStringList made = QDir(captures).entryList({QStringLiteral("*.Wav")}, QDir::Files);
  ASSERT_EQ(made.size(), 1) << QDir(captures).entryList().join(u' ').toStdString();
  const QByteArray capture = readAll(captures + u'/' + made.front());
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
