// The capture window driven as the audio transform and a user drive it: WAV through the
// compression manager's PCM item, the system compressor's MP3, and an encoder plug-in that is
// drained before its file is finished.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <cmath>
#include "audio/capture/AudioCodecForm.h"
#include "outside/acm/AcmApi.h"
#include "outside/lame/LameEncApi.h"
#include "platform/win32/Program.h"
#include "tests/support/TestChildProcess.h"

namespace {

// Answers the window's questions with paths inside one folder, whatever number comes with the
// extension, so captures and the ini file land in the test's temporary folder.
struct THost : TCaptureHost {
  explicit THost(QString f) : folder(std::move(f)) {}
  QString CaptureFileName(const QString& ext, int) override { return folder + QStringLiteral("/capture.") + ext; }
  QString WinampIniFile() override { return folder + QStringLiteral("/winamp.ini"); }
  void LoadLanguage(QObject*) override {}
  QString folder;
};

// Gives each test its own program folder, holding just the test plug-in, and a shown window. form
// is a QPointer, so it becomes null if the window is deleted, which TearDown checks before using
// it.
class AudioCaptureWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // QApplication keeps references to argc and argv for its whole life, hence the statics; the
    // one instance serves all the tests.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    // The plug-in, the program folder and the modules are in place before the window is
    // constructed.
    QDir(dir.path()).mkpath(QStringLiteral("PlugIns"));
    QFile::copy(QStringLiteral(ZUV_ENC_TEST_PLUGIN), dir.filePath(QStringLiteral("PlugIns/enc_test.so")));
    SetProgramFolder(dir.path() + u'/');
    RegisterAcmModule();
    RegisterLameEncModule();
    log = dir.filePath(QStringLiteral("enc.log"));
    // The log's path reaches the test plug-in through the environment; TearDown removes the
    // variable again.
    qputenv("ENC_TEST_LOG", log.toLocal8Bit());
    host = std::make_unique<THost>(dir.path());
    form = new TAudioCodecForm(host.get());
    AudioCodecForm = form;
    form->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    if (form) {
      // A test that left early at a failed ASSERT may still be recording; the button that starts a
      // recording also stops it.
      if (form->Recording()) form->Button3Click();
      form->close();
    }
    QApplication::processEvents();
    qunsetenv("ENC_TEST_LOG");
    SetProgramFolder(QString());
  }
  // Blocks as the transform hands them over: 4410 frames each.
  void feed(const QByteArray& pcm, int bps, int nch, int srate, bool isFloat) {
    // In bytes: 17640 for 16-bit stereo, 105840 for six float channels. The last block may be
    // shorter.
    const int block = 4410 * nch * bps / 8;
    for (qsizetype at = 0; at < pcm.size(); at += block)
      AudioCaptureBlock(pcm.constData() + at, int(std::min<qsizetype>(block, pcm.size() - at)), bps, nch, srate, isFloat);
  }
  QByteArray file(const QString& name) {
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }

  QTemporaryDir dir;
  QString log;
  std::unique_ptr<THost> host;
  QPointer<TAudioCodecForm> form;
};

// Each channel its own tone, as 16-bit samples or floats.
QByteArray tones(int frames, int nch, bool isFloat) {
  QByteArray out;
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < nch; ++c) {
      // Channel 0 carries 500 Hz and each further one 100 Hz more, so swapped channels would
      // change the bytes. The peak of 0.3 is about 9830 as a 16-bit sample.
      const double v = 0.3 * std::sin(2 * M_PI * (500.0 + 100 * c) * f / 44100);
      if (isFloat) {
        const float x = float(v);
        out.append(reinterpret_cast<const char*>(&x), 4);
      } else {
        const qint16 x = qint16(std::lround(v * 32767));
        out.append(reinterpret_cast<const char*>(&x), 2);
      }
    }
  return out;
}

}  // namespace

// One second of 16-bit stereo, 176400 bytes in ten blocks, must come back unchanged behind a
// header whose sizes fit the finished file.
TEST_F(AudioCaptureWindow, TheManagerItemRecordsTheSoundAsAWaveFileWithItsSizes) {
  form->TntRadioButton1->setChecked(true);
  form->ComboBox1->setCurrentIndex(0);  // "*시스템 ACM코덱 사용"
  form->SetFileName(dir.filePath(QStringLiteral("pcm.wav")));
  form->Button3Click();
  ASSERT_TRUE(form->Recording());
  const QByteArray pcm = tones(44100, 2, false);
  feed(pcm, 16, 2, 44100, false);
  form->Button3Click();
  EXPECT_FALSE(form->Recording());
  EXPECT_TRUE(form->FileName().endsWith(QStringLiteral("pcm.Wav")));  // the item's own extension
  const QByteArray wav = file(form->FileName());
  ASSERT_GT(wav.size(), 44);
  EXPECT_EQ(wav.left(4), "RIFF");
  // Neither length counts its own chunk's 8-byte header. "data" is the last chunk, so its length
  // is everything after that header.
  EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
  const int dataAt = wav.indexOf("data");
  ASSERT_GT(dataAt, 0);
  EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + dataAt + 4), quint32(wav.size() - dataAt - 8));
  // The 16-bit stereo sound as it came, whole: the last block is drained at the stop.
  EXPECT_EQ(wav.mid(dataAt + 8), pcm);
}

TEST_F(AudioCaptureWindow, FloatSurroundIsConvertedBeforeItIsMixedToStereo) {
  form->TntRadioButton1->setChecked(true);
  form->ComboBox1->setCurrentIndex(0);
  form->SetFileName(dir.filePath(QStringLiteral("mix.wav")));
  form->Button3Click();
  // Half a second of six float channels; the recording must keep the 22050 frames, now as 16-bit
  // stereo of 4 bytes each.
  feed(tones(22050, 6, true), 32, 6, 44100, true);
  form->Button3Click();
  const QByteArray wav = file(form->FileName());
  const int dataAt = wav.indexOf("data");
  ASSERT_GT(dataAt, 0);
  const auto* s = reinterpret_cast<const qint16*>(wav.constData() + dataAt + 8);
  const qsizetype frames = (wav.size() - dataAt - 8) / 4;
  EXPECT_EQ(frames, 22050);
  double peak = 0;
  for (qsizetype i = 0; i < frames * 2; ++i) peak = std::max(peak, std::abs(double(s[i])));
  // A tone of 0.3 full scale: mixed down it stays a tone near that level, not noise at full scale.
  EXPECT_GT(peak, 0.2 * 32767);
  EXPECT_LT(peak, 0.9 * 32767);
}

// The output expected from the test plug-in is its input followed by "TAIL", so one comparison
// shows that the bytes arrived once, in order, and that the drain reached the file.
TEST_F(AudioCaptureWindow, ThePluginGetsAllTheSoundAndIsDrainedBeforeItsFileIsFinished) {
  // Item 0 is the compression manager, item 1 the plug-in that SetUp copied.
  ASSERT_EQ(form->ComboBox1->count(), 2);
  EXPECT_EQ(form->ComboBox1->itemText(1), QStringLiteral("Test Encoder (OGG)"));
  form->TntRadioButton1->setChecked(true);
  form->ComboBox1->setCurrentIndex(1);
  form->SetFileName(dir.filePath(QStringLiteral("plug.mp3")));
  // setCurrentIndex does not emit activated, the signal of a user's choice, so the test emits it
  // to have the extension follow the item.
  form->ComboBox1->activated(1);
  EXPECT_TRUE(form->FileName().endsWith(QStringLiteral("plug.OGG")));
  form->Button3Click();
  // 30000 frames make six full blocks and one of 3540, so a short last block is covered too.
  const QByteArray pcm = tones(30000, 2, false);
  feed(pcm, 16, 2, 44100, false);
  form->Button3Click();
  const QByteArray out = file(dir.filePath(QStringLiteral("plug.OGG")));
  EXPECT_EQ(out, pcm + "TAIL");
  const QByteArray lines = file(log);
  EXPECT_TRUE(lines.contains("create 2 44100"));
  // The size expected in the log is that of the PCM alone, 120000 bytes, without the four of
  // "TAIL".
  EXPECT_TRUE(lines.contains("finish " + dir.filePath(QStringLiteral("plug.OGG")).toUtf8() + " " + QByteArray::number(pcm.size()) + " drained"))
      << lines.constData();
}

TEST_F(AudioCaptureWindow, TheSystemCompressorsMp3IsReadByFfprobe) {
  QByteArray v;
  if (RunTestProgram(QStringLiteral("ffprobe"), {QStringLiteral("-version")}, &v) != 0) GTEST_SKIP() << "no ffprobe";
  form->TntRadioButton2->setChecked(true);
  int mp3 = -1;
  // The item is looked up by its text, so the test does not depend on the order of the list.
  for (int i = 0; i < form->TntComboBox3->count(); ++i)
    if (form->TntComboBox3->itemText(i).contains(QStringLiteral("LAME"))) mp3 = i;
  ASSERT_GE(mp3, 0);
  form->TntComboBox3->setCurrentIndex(mp3);
  form->TntComboBox3->activated(mp3);
  EXPECT_TRUE(form->FileName().endsWith(QStringLiteral(".MP3")));
  form->Button3Click();
  feed(tones(44100 * 2, 2, false), 16, 2, 44100, false);
  form->Button3Click();
  QByteArray out;
  RunTestProgram(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                             QStringLiteral("stream=codec_name,channels,duration"), QStringLiteral("-of"),
                                             QStringLiteral("csv=p=0"), form->FileName()},
                 &out);
  // One line such as "mp3,2,2.0" is expected; an unreadable file gives fewer fields and stops the
  // test here, before they are indexed.
  const QList<QByteArray> fields = out.trimmed().split(',');
  ASSERT_EQ(fields.size(), 3) << out.constData();
  EXPECT_EQ(fields[0], "mp3");
  EXPECT_EQ(fields[1], "2");
  // An MP3 frame of 1152 samples lasts about 26 ms at 44100 Hz, so the tolerance covers two frames
  // of padding.
  EXPECT_NEAR(fields[2].toDouble(), 2.0, 0.06);
}
