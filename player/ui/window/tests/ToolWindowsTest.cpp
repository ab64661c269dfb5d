// The playlist window and the control box from the main window's commands: shown skinned from
// the built-in skin, hidden or closed by the same command, and docked windows carried along.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <vector>
#include "controls/ImageSlider.h"
#include "controls/SkinPanel.h"
#include "controls/StickyWindow.h"
#include "foundation/commands/ZuvConst.h"
#include "foundation/graphics/FastDIB.h"
#include "foundation/options/OptionVariables.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/window/ControlBoxForm.h"

namespace {

class ToolWindowsTest : public PlaybackTest {
 protected:
  void Skin(const char* command) {
    MainForm->ProcessSkinButtionMsg(GetSkinCommandId(QString::fromLatin1(command)), 0, nullptr);
    QCoreApplication::processEvents();
  }
};

}  // namespace

TEST_F(ToolWindowsTest, ThePlaylistCommandShowsTheSkinnedWindowAndHidesItAgain) {
  Skin("PlaylistViewCmd");
  ASSERT_TRUE(PlayListForm->isVisible());
  EXPECT_FALSE(PlayListForm->FSkinImg->Empty());
  EXPECT_EQ(PlayListForm->property("WindowClassName").toString(), QStringLiteral("Winamp PE"));
  // The frame's corner comes from the built-in skin's bitmap.
  EXPECT_EQ(PlayListForm->SkinImage->BackBmp().Width(), PlayListForm->width());
  EXPECT_TRUE(MainForm->MenuItem(QStringLiteral("PlayListMenu")) != nullptr);
  Skin("PlaylistViewCmd");
  EXPECT_FALSE(PlayListForm->isVisible());
}

TEST_F(ToolWindowsTest, TheControlBoxCommandCreatesAndClosesTheBox) {
  Skin("ControlBoxViewCmd");
  ASSERT_NE(ControlBoxForm, nullptr);
  EXPECT_TRUE(ControlBoxForm->isVisible());
  EXPECT_EQ(ControlBoxForm->property("WindowClassName").toString(), QStringLiteral("Winamp EQ"));
  EXPECT_FALSE(ControlBoxForm->FSkinImg->Empty());
  // While it exists the menu marks it and offers its transparencies.
  MenuStateDirty = true;
  MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
  EXPECT_TRUE(MainForm->MenuItem(QStringLiteral("ControlBoxMenu"))->Checked);
  TMenuItem* alphas = MainForm->MenuItem(QStringLiteral("N425"));
  ASSERT_TRUE(alphas->Enabled);
  ASSERT_EQ(alphas->Count(), 10);
  alphas->Items(5)->Click();  // 50%
  EXPECT_EQ(ControlBoxForm->AlphaValue(), 127);
  Skin("ControlBoxViewCmd");
  PumpFor(50);
  EXPECT_EQ(ControlBoxForm, nullptr);
  MenuStateDirty = true;
  MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
  EXPECT_FALSE(MainForm->MenuItem(QStringLiteral("N425"))->Enabled);
  EXPECT_FALSE(MainForm->MenuItem(QStringLiteral("ControlBoxMenu"))->Checked);
}

TEST_F(ToolWindowsTest, MovingTheMainWindowCarriesThePlaylistDockedBelowIt) {
  Skin("PlaylistViewCmd");
  ASSERT_TRUE(PlayListForm->isVisible());
  const QRect main = MainForm->frameGeometry();
  PlayListForm->move(main.left() + 10, main.bottom() + 1);
  QCoreApplication::processEvents();
  MainForm->move(main.left() + 40, main.top() + 5);
  QCoreApplication::processEvents();
  EXPECT_EQ(PlayListForm->frameGeometry().topLeft(), QPoint(main.left() + 50, main.bottom() + 6));
}

namespace {

// The left channel of a 16-bit stereo WAVE file.
std::vector<double> leftChannel(const QString& wav) {
  QFile f(wav);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  const qsizetype data = b.indexOf("data");
  if (data < 0) return {};
  const auto* s = reinterpret_cast<const std::int16_t*>(b.constData() + data + 8);
  std::vector<double> left(std::size_t((b.size() - data - 8) / 4));
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = s[2 * i];
  return left;
}

// The level at one frequency over the frames from..to.
double levelAt(const std::vector<double>& s, double hz, qsizetype from, qsizetype to) {
  double re = 0, im = 0;
  for (qsizetype i = std::max<qsizetype>(from, 0); i < std::min<qsizetype>(to, qsizetype(s.size())); ++i) {
    const double a = 2 * M_PI * hz * double(i) / 48000;
    re += s[std::size_t(i)] * std::cos(a), im += s[std::size_t(i)] * std::sin(a);
  }
  return std::sqrt(re * re + im * im);
}

// Where b's frames stand against a's: the same noise may reach the sink a few milliseconds later,
// and one frequency of noise over other frames is another level altogether.
qsizetype lagOf(const std::vector<double>& a, const std::vector<double>& b) {
  constexpr qsizetype kAt = 24000, kSpan = 4800, kMost = 4800;
  qsizetype best = 0;
  double bestScore = -1;
  for (qsizetype lag = -kMost; lag <= kMost; ++lag) {
    if (kAt + lag < 0 || kAt + lag + kSpan > qsizetype(b.size()) || kAt + kSpan > qsizetype(a.size())) continue;
    double score = 0;
    for (qsizetype i = 0; i < kSpan; ++i) score += a[std::size_t(kAt + i)] * b[std::size_t(kAt + lag + i)];
    if (score > bestScore) bestScore = score, best = lag;
  }
  return best;
}

}  // namespace

// A band raised on the control box raises that band of pink noise played through the program.
TEST_F(ToolWindowsTest, AControlBoxBandRaisesItsBandOfWhatPlays) {
  QTemporaryDir dir;
  const QString noise = dir.filePath(QStringLiteral("pink.wav"));
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=d=2:c=pink:r=48000:a=0.2", "-ac", "2",
                                          "-c:a", "pcm_s16le", noise});
  ASSERT_TRUE(ffmpeg.waitForFinished(60000));
  ASSERT_TRUE(QFile::exists(noise));
  qputenv("ZUV_AUDIO_SINK", "wav");
  SetOption(QStringLiteral("AudioUseAutoGain_2"), 0);
  SetOption(QStringLiteral("Audio3DEffect"), 0);
  SetOption(QStringLiteral("UseEqulizer"), 1);
  SetOption(QStringLiteral("EqulizerMode"), 2);
  AudioUseAutoGain_2 = false;
  Audio3DEffect = false;
  UseEqulizer = true;
  EqulizerMode = 2;
  Skin("ControlBoxViewCmd");
  ASSERT_NE(ControlBoxForm, nullptr);
  auto play = [&](const QString& out) {
    qputenv("ZUV_AUDIO_WAV_FILE", out.toLocal8Bit());
    Play({noise});
    EXPECT_TRUE(WaitFor([&] { return Running(); }, 15000));
    EXPECT_TRUE(WaitFor([&] { return !Running(); }, 30000));
    MainForm->MenuItem(QStringLiteral("CloseMenu"))->Click();
    PumpFor(200);
  };
  ControlBoxForm->Bands[4]->SetValue(0);  // "EqFreq1000"
  play(dir.filePath(QStringLiteral("flat.wav")));
  ControlBoxForm->Bands[4]->SetValue(60);
  EXPECT_FLOAT_EQ(EqualizerBands[4], 60);
  play(dir.filePath(QStringLiteral("raised.wav")));
  qunsetenv("ZUV_AUDIO_SINK");
  qunsetenv("ZUV_AUDIO_WAV_FILE");
  const std::vector<double> flatWave = leftChannel(dir.filePath(QStringLiteral("flat.wav")));
  const std::vector<double> raisedWave = leftChannel(dir.filePath(QStringLiteral("raised.wav")));
  // The same frames of the noise in both.
  const qsizetype lag = lagOf(flatWave, raisedWave);
  const double flat = levelAt(flatWave, 1000, 24000, 72000);
  const double raised = levelAt(raisedWave, 1000, 24000 + lag, 72000 + lag);
  ASSERT_GT(flat, 0);
  EXPECT_NEAR(20 * std::log10(raised / flat), 6.0, 1.0);
  // A band far away stays where it was.
  const double flatLow = levelAt(flatWave, 100, 24000, 72000);
  const double raisedLow = levelAt(raisedWave, 100, 24000 + lag, 72000 + lag);
  EXPECT_NEAR(20 * std::log10(raisedLow / flatLow), 0.0, 1.0);
}
