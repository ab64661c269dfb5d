// The DSP plug-in host over the test modules: listing by reading, loading by path, switching
// modules, running them and the saved list.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include "audio/dspplugins/DSPPlugIns.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "platform/win32/ElfExports.h"
#include "platform/win32/Library.h"
#include "video/picture/YV12Image.h"

namespace {

const QString kFolder = QStringLiteral(ZUV_TEST_DSP_FOLDER);
QString Gain() { return kFolder + QStringLiteral("/dsp_gain.so"); }
QString Grey() { return kFolder + QStringLiteral("/dsp_grey.so"); }

class DSPPlugInsTest : public SettingsTest {
 protected:
  // The base fixture goes first; the settings store made after it is what Save and Load write to
  // and read from.
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
  }
};

TEST_F(DSPPlugInsTest, AFolderIsListedByReadingTheExportsOfItsModuleFiles) {
  TDSPPlugInList audio(TDSPKind::Audio), video(TDSPKind::Video);
  EXPECT_EQ(audio.PlugInFilesIn(kFolder), QStringList({Gain()}));
  EXPECT_EQ(video.PlugInFilesIn(kFolder), QStringList({Grey()}));
  // Holds only while nothing in the process has the file loaded, so this check comes before any
  // Add.
  EXPECT_EQ(GetModuleHandleW(Gain()), nullptr) << "listing loads nothing";
  EXPECT_TRUE(ElfExportsSymbol(Gain(), "winampDSPGetHeader2"));
  EXPECT_FALSE(ElfExportsSymbol(Gain(), "zuvDSPGetHeader2"));
  // A shorter name that merely begins the exported one must not match: names are compared whole.
  EXPECT_FALSE(ElfExportsSymbol(Gain(), "winampDSPGetHeader"));
  QTemporaryDir dir;
  QFile fake(dir.filePath(QStringLiteral("dsp_fake.so")));
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  // A believable start (ELF magic, 64-bit, little-endian, version 1) followed by 0xFF bytes, so
  // the header's offsets and counts are huge and point far past the 207 bytes. The reader has to
  // turn the file down instead of following them. The literal is split after \x7f because the E
  // would otherwise be read as another hex digit.
  fake.write(QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(200, '\xff'));
  // Closing flushes the bytes to disk, where the listing reads them.
  fake.close();
  EXPECT_TRUE(audio.PlugInFilesIn(dir.path()).isEmpty());
}

TEST_F(DSPPlugInsTest, ModulesRunOnlyWhileSwitchedOnAndTheSavedListComesBack) {
  TDSPPlugInList list(TDSPKind::Audio);
  EXPECT_EQ(list.Add(QStringLiteral("dsp_gain.so")), -1) << "a module file only by its absolute path";
  const int index = list.Add(Gain());
  ASSERT_EQ(index, 0);
  // A second Add of the same path finds the loaded entry and makes no duplicate.
  EXPECT_EQ(list.Add(Gain()), 0);
  EXPECT_EQ(list.IndexOf(Gain().toUpper()), 0);
  EXPECT_EQ(list.Description(0), QStringLiteral("Test gain plug-in"));
  ASSERT_EQ(list.ModuleCount(0), 2);
  EXPECT_EQ(list.ModuleName(0, 1), QStringLiteral("Count"));
  // Four stereo frames, left and right interleaved.
  short samples[8] = {1000, -1000, 400, -400, 2, -2, 30000, -30000};
  EXPECT_FALSE(list.AnyEnabled());
  EXPECT_EQ(list.ModifyAudio(samples, 4, 16, 2, 44100), 4);
  EXPECT_EQ(samples[0], 1000);
  list.Enable(Gain(), 0, true);
  EXPECT_TRUE(list.ModuleEnabled(0, 0));
  EXPECT_EQ(list.ModifyAudio(samples, 4, 16, 2, 44100), 4);
  // Halved once: 1000 becomes 500, and the last sample, -30000, becomes -15000.
  EXPECT_EQ(samples[0], 500);
  EXPECT_EQ(samples[7], -15000);
  const QString key = OptionAreaPath() + QStringLiteral("\\BaseAudioPlugInList");
  // Saved while module 0 is on; switching it off afterwards must not reach the saved copy, which
  // the second list reads below.
  list.Save(key);
  list.Enable(Gain(), 0, false);
  EXPECT_EQ(list.ModifyAudio(samples, 4, 16, 2, 44100), 4);
  // Still 500 and not 250, so the switched-off module did not run.
  EXPECT_EQ(samples[0], 500);
  list.FreeAll();
  EXPECT_EQ(list.Count(), 0);
  TDSPPlugInList again(TDSPKind::Audio);
  again.Load(key);
  ASSERT_EQ(again.Count(), 1);
  EXPECT_TRUE(again.ModuleEnabled(0, 0));
  EXPECT_FALSE(again.ModuleEnabled(0, 1));
}

TEST_F(DSPPlugInsTest, APictureModuleSeesThirtyTwoBitPixels) {
  TDSPPlugInList list(TDSPKind::Video);
  ASSERT_EQ(list.Add(Grey()), 0);
  list.Enable(Grey(), 0, true);
  PYV12Image image = CreateYV12Image(16, 8, 0, 0);
  for (int i = 0; i < 16 * 8; ++i) image->y_plain[i] = 120;
  for (int i = 0; i < 8 * 4; ++i) image->u_plain[i] = 60, image->v_plain[i] = 200;
  list.ModifyPicture(image, 16, 8);
  // Equal red, green and blue carry no colour, so both chroma planes come back near the neutral
  // 128 from 60 and 200. The tolerance of 2 leaves room for rounding in the two conversions.
  EXPECT_NEAR(image->u_plain[0], 128, 2);
  EXPECT_NEAR(image->v_plain[5], 128, 2);
  FreeYV12Image(image);
}

}  // namespace
