// The main window's life as a user starts and closes the program: what the program folder's
// Autorun.inf pushes into the settings, and what the close leaves for the next start.
#include <QFile>
#include "app/tests/ProgramPictureChecks.h"
#include "app/tests/ProgramSoundChecks.h"
#include "app/tests/ProgramTestSupport.h"
#include "platform/vcl/IniFiles.h"

using namespace startup_test;

namespace {

class ProgramWindowLifeTest : public ProgramFolderTest {
 protected:
  void Autorun(const QStringList& more) {
    WriteUtf16File(folder_.path() + QStringLiteral("/Autorun.inf"),
                   QStringList{QStringLiteral("[Rerudoza]"), QStringLiteral("IdentfyKey=") + identity_} + more);
  }
  void Run(const QStringList& args, const QList<QByteArray>& env) {
    TestChildProcess p;
    ASSERT_TRUE(p.Start(program_, args, env, false, true));
    QByteArray errors;
    ASSERT_EQ(p.Wait(60000, nullptr, &errors), 0) << errors.right(3000).constData();
  }
  QString Stored(const QString& key, const QString& name) {
    TMemIniFile ini(Ini());
    return ini.ReadString(key, name, QString());
  }
  QString Area() const { return Identity() + QStringLiteral("\\OptionArea"); }
};

TEST_F(ProgramWindowLifeTest, AutorunOptionsAreWrittenAtEveryStartAndDefaultsOnlyOnce) {
  Options({{QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")}, {QStringLiteral("AudioUseAutoGain_2"), QStringLiteral("int:0")}});
  Autorun({QStringLiteral("[Option]"), QStringLiteral("VolumeLevel=37"), QStringLiteral("Note=-912345678"),
           QStringLiteral("[DefOption]"), QStringLiteral("SkipStarModet=1"), QStringLiteral("SkipStartPos=2")});
  const QString gop = Copy("gop25.mp4", QStringLiteral("G.mp4"));  // a key frame every second
  Run({gop}, Env());
  EXPECT_EQ(Stored(Area(), QStringLiteral("Note")), QStringLiteral("str:-912345678"));
  EXPECT_EQ(Stored(Area(), QStringLiteral("SkipStartPos")), QStringLiteral("int:2"));
  // Skipping 2 s snaps back to the key frame before: the first picture is the one at 1 s.
  EXPECT_EQ(readFrameLog(Frames() + QStringLiteral("/1.log")).times.front(), 10000000);

  // A stored value stays once there; the volume comes back on every start.
  Options({{QStringLiteral("SkipStarModet"), QStringLiteral("int:0")}, {QStringLiteral("VolumeLevel"), QStringLiteral("int:100")}});
  QFile::remove(Frames() + QStringLiteral("/1.log"));
  const QString stereo = Copy("play-a.mp4", QStringLiteral("A.mp4"));
  Run({stereo}, Env());
  EXPECT_EQ(Stored(Area(), QStringLiteral("SkipStarModet")), QStringLiteral("int:0"));
  EXPECT_EQ(readFrameLog(Frames() + QStringLiteral("/1.log")).times.front(), 0);
  EXPECT_EQ(Stored(Area(), QStringLiteral("VolumeLevel")), QStringLiteral("int:37"));
  // Volume 37: put_Volume(-1295), 0.225 of full scale.
  const TSound played = measureWav(folder_.path() + QStringLiteral("/1.wav")), source = measureFfmpeg(stereo);
  EXPECT_NEAR(played.rms / source.rms, 0.225, 0.03 * 0.225);
}

TEST_F(ProgramWindowLifeTest, ATemporaryRunLeavesNoSettings) {
  // The run starts from nothing: the program folder gives it the close at the end.
  Autorun({QStringLiteral("TempRegistry=1"), QStringLiteral("[Option]"), QStringLiteral("VideoCompOperation=3")});
  Run({Copy("play-a.mp4", QStringLiteral("A.mp4"))}, Env());
  EXPECT_TRUE(Stored(Identity(), QStringLiteral("LastFileName")).isEmpty());
  EXPECT_TRUE(Stored(Area(), QStringLiteral("WidthLen")).isEmpty());
}

TEST_F(ProgramWindowLifeTest, ClosingInFullScreenStoresTheRestoredVideoSize) {
  TPrivateDisplay screen;
  if (!screen.Start(QStringLiteral("1024x768x24"), true)) GTEST_SKIP() << "no Xvfb display";
  Options({{QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")}, {QStringLiteral("PlayScreenSize"), QStringLiteral("int:2")}});
  QList<QByteArray> env;
  for (const QByteArray& e : Env())
    if (!e.startsWith("QT_QPA_PLATFORM=")) env << e;
  env << "QT_QPA_PLATFORM=xcb" << "DISPLAY=" + screen.Name();
  Run({QStringLiteral("/FULLSCREEN"), Copy("play-a.mp4", QStringLiteral("A.mp4"))}, env);  // 320 x 240
  EXPECT_EQ(Stored(Area(), QStringLiteral("FulledWindow")), QStringLiteral("int:1"));
  EXPECT_EQ(Stored(Area(), QStringLiteral("ZoomedWindow")), QStringLiteral("int:0"));
  EXPECT_EQ(Stored(Area(), QStringLiteral("WidthLen")), QStringLiteral("int:320"));
  EXPECT_EQ(Stored(Area(), QStringLiteral("HeightLen")), QStringLiteral("int:240"));
  EXPECT_EQ(Stored(Area(), QStringLiteral("ViewControlBox")), QStringLiteral("int:0"));
}

}  // namespace
