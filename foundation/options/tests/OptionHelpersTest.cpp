/*
 * Checks small helpers that turn option variables into the values other code uses: subtitle
 * positions, extension lists, dialog filters, time text, processor flags and equaliser bands. Each
 * test sets the global variables, calls the helper and compares the result. Texts come through a
 * replaceable message function, which the tests that set it clear again at their end.
 */
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/tests/OptionTestSupport.h"

namespace {

using OptionHelpersTest = OptionTest;

// While their default flags are on, the second and third subtitles give the fixed positions 0 and
// 1 in place of the stored 6 and 7. The first and fourth give the stored value either way.
TEST_F(OptionHelpersTest, CaptionPositions) {
  CaptionPos[0] = 5;
  CaptionPos[1] = 6;
  CaptionPos[2] = 7;
  CaptionPos[3] = 8;
  EXPECT_EQ(GetCaptionPos(0), 5);
  EXPECT_EQ(GetCaptionPos(1), 0);
  EXPECT_EQ(GetCaptionPos(2), 1);
  EXPECT_EQ(GetCaptionPos(3), 8);
  CaptionSecDefault = CaptionThrDefault = false;
  EXPECT_EQ(GetCaptionPos(1), 6);
  EXPECT_EQ(GetCaptionPos(2), 7);
}

TEST_F(OptionHelpersTest, SubtitleExtensionsAndFilter) {
  // Mixed separators, an empty entry and a trailing space are dropped. The list is lower case,
  // while the dialog filter keeps the spelling as typed.
  SubtitleExtFilterMsg = QStringLiteral("SMI, srt;;ASS ");
  BuildSubtitleExtList();
  EXPECT_EQ(SubtitleExtList, (std::vector<QString>{QStringLiteral(".smi"), QStringLiteral(".srt"), QStringLiteral(".ass")}));
  SetInternalMessageProc([](const QString& key) { return u'<' + key + u'>'; });
  EXPECT_EQ(GetExtraFileFilter(true), QStringLiteral("<SubtitleExtFilterMsg>|*.SMI;*.srt;*.ASS|<AllOpenFile>|*.*"));
  AudioExtFilterMsg = QStringLiteral("MP3;OGG;");
  EXPECT_EQ(GetExtraFileFilter(false), QStringLiteral("<AudioExtFilterMsg>|*.MP3;*.OGG|<AllOpenFile>|*.*"));
  SetInternalMessageProc(nullptr);
}

TEST_F(OptionHelpersTest, MinutesAndSecondsText) {
  SetInternalMessageProc([](const QString& key) {
    return key == QStringLiteral("MinFmtString") ? QStringLiteral("min") : QStringLiteral("sec");
  });
  // 65 seconds split into 1 minute and 5 seconds. Without padding a zero part is left out, so 0
  // gives an empty text; with padding both parts stay, in two digits.
  struct Case {
    int seconds;
    bool padded;
    const char* text;
  } cases[] = {{65, false, "1min 5sec"}, {60, false, "1min"}, {5, false, "5sec"}, {0, false, ""},
               {65, true, "01min 05sec"}, {600, true, "10min 00sec"}};
  for (const Case& c : cases)
    EXPECT_EQ(SecondsToMinSecText(c.seconds, c.padded), QString::fromLatin1(c.text)) << c.seconds;
  SetInternalMessageProc(nullptr);
}

TEST_F(OptionHelpersTest, DScalerFlagsAndEqualiserBands) {
  EXPECT_EQ(GetDScalerCpuFlags(0x3F), 0x63A0);
  EXPECT_EQ(GetDScalerCpuFlags(0xC0), 0);
  EXPECT_EQ(GetDScalerCpuFlags(0x04), 0x2000);
  // Bands are stored in tenths of a decibel: 50 becomes 5.0. The second array holds 0.6 times the
  // stored number, so 50 gives 30 and -35 gives -21.
  EqualizerBands[0] = 50;
  EqualizerBands[9] = -35;
  ApplyEqualizerBands();
  EXPECT_FLOAT_EQ(EqualizerBandsDB[0], 5.0f);
  EXPECT_FLOAT_EQ(EqualizerBands12[0], 30.0f);
  EXPECT_FLOAT_EQ(EqualizerBandsDB[9], -3.5f);
  EXPECT_FLOAT_EQ(EqualizerBands12[9], -21.0f);
  EXPECT_TRUE(EQParamsChanged && EQCoefsChanged);
  EXPECT_EQ(GetDefaultVideoRenderDevice(), 5);
  EXPECT_FALSE(IsProgramFilesX86());
}

}  // namespace
