// The combined subtitle and speech page: the voices listed once, the voice index kept in range,
// the subtitle model changed as the user types, and the test voice following the sliders.
#include "options/tests/ConfigTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/pages/ConfigCaptionSumForm.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// What the page asked of the speech engine.
struct TSpeechLog {
  // Counts the runs of Enumerate, which shows whether a second page reuses the voices already
  // found.
  int enumerations = 0;
  QStringList calls;
};

// Stands in for a speech voice: each call is added to the log as a short line of text, so a test
// can check the order of the calls as well as their values.
class TFakeVoice : public ISpeechVoice {
 public:
  explicit TFakeVoice(TSpeechLog& log) : FLog(log) {}
  void SetVoice(const TVoiceTokenPtr& token) override { FLog.calls << QStringLiteral("voice ") + token->Id; }
  void SetRate(int rate) override { FLog.calls << QStringLiteral("rate %1").arg(rate); }
  void SetVolume(int volume) override { FLog.calls << QStringLiteral("volume %1").arg(volume); }
  void SpeakAsync(const QString& text) override { FLog.calls << QStringLiteral("speak ") + text; }

 private:
  // A reference, because the log belongs to the fixture and has to outlive the voices that write
  // to it.
  TSpeechLog& FLog;
};

// SetUp installs a speech engine that offers two voices, "en" and "ko", and makes voices that only
// log. The tests then work through the page and compare its widgets, the named options, the
// subtitle model lent by the host and the speech log.
class ConfigCaptionSumFormTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
    TSpeechEngine engine;
    // This callback and CreateVoice below capture the fixture, so the engine must not be used once
    // the fixture is gone.
    engine.Enumerate = [this](std::vector<TVoiceTokenPtr>& voices) {
      ++FLog.enumerations;
      for (const char* id : {"en", "ko"})
        voices.push_back(std::make_shared<TVoiceToken>(TVoiceToken{QString::fromLatin1(id), QString::fromLatin1(id) + " voice"}));
      return true;
    };
    engine.CreateVoice = [this] { return std::make_unique<TFakeVoice>(FLog); };
    SetSpeechEngine(engine);
  }
  void TearDown() override {
    // Replaces the engine while the fixture still exists, since its callbacks point into it.
    SetSpeechEngine({});
    SettingsTest::TearDown();
  }
  static QString Area() { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionArea"); }
  TSpeechLog FLog;
};

}  // namespace

TEST_F(ConfigCaptionSumFormTest, VoicesAreListedOnceAndAnIndexBeyondThemPicksTheFirst) {
  {
    TStoreKeyBlock key(Area(), true);
    ASSERT_TRUE(key.Open());
    // Two voices give the valid indexes 0 and 1, so 5 lies outside and the page has to fall back
    // to 0.
    SettingsStore->WriteInteger(QStringLiteral("TTSVoiceIndex"), 5);
  }
  TTestConfigHost host;
  // The first page is destroyed before the second is made, so a list kept in the page would be
  // lost. Two openings with one enumeration show that the list is held outside it.
  for (int opening = 0; opening < 2; ++opening) {
    TConfigCaptionSumForm page(nullptr, &host);
    page.show();
    ASSERT_EQ(page.TntComboBox1->count(), 2);
    EXPECT_EQ(page.TntComboBox1->itemText(1), QStringLiteral("ko voice"));
    EXPECT_EQ(page.TntComboBox1->currentIndex(), 0);
  }
  EXPECT_EQ(FLog.enumerations, 1);
}

TEST_F(ConfigCaptionSumFormTest, TheSubtitleModelFollowsThePageAtOnce) {
  // Declared before the model, which is given its address, so that it is destroyed after it.
  TBCCritSec lock;
  TSmiAnalysis model(&lock);
  TTestConfigHost host;
  host.model = &model;
  TConfigCaptionSumForm page(nullptr, &host);
  page.show();
  EXPECT_EQ(page.TntEdit1->text(), CaptionDefClassStr);
  page.TntEdit1->clear();
  // The text arrives one key at a time, so the page handles "E" before "EN". The model must end
  // with the single entry "EN" and keep nothing of the step between.
  QTest::keyClicks(page.TntEdit1, QStringLiteral("EN"));
  EXPECT_EQ(model.FDefClassList, QStringList{QStringLiteral("EN")});
  EXPECT_EQ(std::get<QString>(GetNamedOption(QStringLiteral("CaptionDefLang2"))), QStringLiteral("EN"));
  page.SpinEdit34->setValue(5);
  EXPECT_EQ(model.FParamFixVal, 5);
  page.TntCheckBox1->click();
  EXPECT_FALSE(model.FUseAutoStop);
  host.model = nullptr;  // no model: only memory changes
  page.SpinEdit1->setValue(3000);
  // The model still has 1000 because the host no longer offers it, while the option in memory
  // takes the 3000.
  EXPECT_EQ(model.FAutoStopTime, 1000);
  EXPECT_EQ(std::get<std::int32_t>(GetNamedOption(QStringLiteral("CaptionAutoStopTime"))), 3000);
}

TEST_F(ConfigCaptionSumFormTest, TheTestSpeaksWithTheChosenVoiceAndTheDefaultButtons) {
  TTestConfigHost host;
  TConfigCaptionSumForm page(nullptr, &host);
  page.show();
  // The rate is changed before a test voice exists. Nothing can be sent yet, but the 4 must be
  // kept for the voice made later.
  page.StatusTrackBar3->setValue(4);
  EXPECT_TRUE(FLog.calls.isEmpty());  // no test voice yet
  page.TntComboBox1->setCurrentIndex(1);
  page.TntEdit3->setText(QStringLiteral("Hello"));
  page.Button4->click();
  // The first test sets up the voice before it speaks: the chosen token, then the rate 4 from
  // before, then the volume at 100, and the text last.
  EXPECT_EQ(FLog.calls, (QStringList{QStringLiteral("voice ko"), QStringLiteral("rate 4"), QStringLiteral("volume 100"),
                                     QStringLiteral("speak Hello")}));
  // From here on the voice exists, so slider changes reach it directly: the rate button sends 0,
  // the slider 30 and the volume button 100.
  FLog.calls.clear();
  page.TntButton3->click();
  page.StatusTrackBar9->setValue(30);
  page.TntButton9->click();
  EXPECT_EQ(FLog.calls, (QStringList{QStringLiteral("rate 0"), QStringLiteral("volume 30"), QStringLiteral("volume 100")}));
  EXPECT_EQ(std::get<std::int32_t>(GetNamedOption(QStringLiteral("TTSVoiceRate"))), 0);
  EXPECT_EQ(std::get<std::int32_t>(GetNamedOption(QStringLiteral("TTSVoiceVolume"))), 100);
  page.SaveOption();
  TStoreKeyBlock key(Area(), false);
  ASSERT_TRUE(key.Open());
  // Index 1 is "ko", the second voice that the engine lists.
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("TTSVoiceIndex")), 1);
}
