// "UseSysVolume": the speakers (the sound server's default output) take the volume and the
// renderer plays at full level.
#include <QProcess>
#include "platform/audio/tests/PulseTestServer.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"

namespace {

// The test points PULSE_SERVER at a sound server of its own and sets the volume to 50, which must
// show on that server's default sink, as pactl reports it, and later on the renderer alone.
QString SinkVolume(const QByteArray& server) {
  QProcess pactl;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(server));
  pactl.setProcessEnvironment(env);
  pactl.start(QStringLiteral("pactl"), {QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")});
  pactl.waitForFinished(5000);
  return QString::fromUtf8(pactl.readAllStandardOutput());
}

TEST_F(PlaybackTest, SystemVolumeActsOnTheSpeakers) {
  PulseTestServer server;
  if (!server.Ready()) GTEST_SKIP() << "the sound server is not installed";
  const QByteArray old = qgetenv("PULSE_SERVER");
  qputenv("PULSE_SERVER", server.Address());
  UseSysVolume = true;
  VolumeLevel = 50;
  ASSERT_TRUE(OpenAndWait(Fixture("h264-aac.mp4"), 0, false, false));
  ASSERT_TRUE(MainForm->FSession.MainBasicAudio);
  // Starts at 1 because 0, full level, is the expected answer: a call that wrote nothing would
  // fail the check.
  LONG v = 1;
  MainForm->FSession.MainBasicAudio->get_Volume(&v);
  EXPECT_EQ(v, 0);
  const QString volume = SinkVolume(server.Address());
  // pactl pads the percentage, so both spacings are accepted.
  EXPECT_TRUE(volume.contains(QStringLiteral("/  50%")) || volume.contains(QStringLiteral("/ 50%"))) << volume.toStdString();
  UseSysVolume = false;
  VolumeLevel = 100;
  MainForm->FSession.SetVolume(0.5);
  MainForm->FSession.MainBasicAudio->get_Volume(&v);
  // In hundredths of a decibel: 3000 * log10(0.5) = -903.
  EXPECT_EQ(v, -903);
  if (old.isEmpty()) qunsetenv("PULSE_SERVER");
  else qputenv("PULSE_SERVER", old);
}

}  // namespace
