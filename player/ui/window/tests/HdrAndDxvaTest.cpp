// The HDR correction's BT.2020 test on media made by ffmpeg, the correction switch, and the
// hardware-decoding switch's settings.
#include <QProcess>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"

namespace {

class HdrAndDxvaTest : public PlaybackTest {
 protected:
  QString Make(const QString& name, const QStringList& colour) {
    const QString path = FDir.filePath(name);
    QStringList args = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                        QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=s=64x48:d=1"),
                        QStringLiteral("-c:v"), QStringLiteral("libx264")};
    args << colour << path;
    EXPECT_EQ(QProcess::execute(QStringLiteral("ffmpeg"), args), 0);
    return path;
  }
  QTemporaryDir FDir;
};

}  // namespace

TEST_F(HdrAndDxvaTest, BT2020IsReadFromTheMediaReport) {
  const QString hdr = Make(QStringLiteral("hdr.mkv"), {QStringLiteral("-color_primaries"), QStringLiteral("bt2020"),
                                                       QStringLiteral("-colorspace"), QStringLiteral("bt2020nc"),
                                                       QStringLiteral("-color_trc"), QStringLiteral("smpte2084")});
  const QString sdr = Make(QStringLiteral("sdr.mkv"), {QStringLiteral("-color_primaries"), QStringLiteral("bt709")});
  EXPECT_TRUE(IsBT2020Media(hdr));
  EXPECT_FALSE(IsBT2020Media(sdr));
  EXPECT_FALSE(IsBT2020Media(FDir.filePath(QStringLiteral("missing.mkv"))));

  // The first detection stores the correction as on; the menu switches it off and on.
  MainForm->FSession.FCurrentMediaFile = hdr;
  MainForm->ChkHdr2SdrDetect(0);
  EXPECT_EQ(Stored("HDRST2084"), 1);
  TMenuItem* item = MainForm->MenuItem(QStringLiteral("mi_hdr2sdr"));
  ASSERT_TRUE(item);
  item->Click();
  EXPECT_EQ(Stored("HDRST2084"), 0);
  EXPECT_EQ(LastMessage(), Hdr2084Msg[0]);
  EXPECT_FALSE(item->Checked);
  item->Click();
  EXPECT_EQ(Stored("HDRST2084"), 1);
  EXPECT_EQ(LastMessage(), Hdr2084Msg[1]);
  EXPECT_TRUE(item->Checked);
  MainForm->FSession.FCurrentMediaFile.clear();
}

// A missing switch counts as on, so two presses from an empty area end on; the program's start
// stores it as off, so there the first press turns hardware decoding on.
TEST_F(HdrAndDxvaTest, HardwareDecodingSwitchesTheDecoderAndTheRenderer) {
  {
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open());
    EXPECT_EQ(key.Integer(QStringLiteral("UseVideoNotUseDXVA"), -1), 0) << "written at start";
  }
  {
    TStoreKeyBlock area(OptionAreaPath(), false);
    ASSERT_TRUE(area.Open());
    SettingsStore->DeleteValue(QStringLiteral("UseVideoNotUseDXVA"));
  }
  {
    TStoreKeyBlock decoder(SettingsRegistryKey + QStringLiteral("LAV\\Video\\HWAccel"), true);
    ASSERT_TRUE(decoder.Open());
    SettingsStore->WriteInteger(QStringLiteral("HWAccel"), 0);
  }
  MainForm->CommandMessage(12587, 0, false);
  EXPECT_EQ(Stored("UseVideoNotUseDXVA"), 0);
  EXPECT_EQ(Stored("VideoRenderDevice"), 5);
  EXPECT_EQ(LastMessage(), DXVAUseMsg[0]);
  MainForm->CommandMessage(12587, 0, false);
  EXPECT_EQ(Stored("UseVideoNotUseDXVA"), 1);
  EXPECT_EQ(Stored("VideoRenderDevice"), 16);
  EXPECT_EQ(LastMessage(), DXVAUseMsg[1]);
  {
    TStoreKeyBlock decoder(SettingsRegistryKey + QStringLiteral("LAV\\Video\\HWAccel"), false);
    ASSERT_TRUE(decoder.Open());
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("HWAccel")), 4);
  }
  EXPECT_EQ(MainForm->ReceivedCalls.filter(QStringLiteral("ReLoadMovie 0")).size(), 2);
}
