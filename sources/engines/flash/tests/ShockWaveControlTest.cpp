// The Flash panel answers the playback interfaces over a (fake) player control.
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "platform/audio/WaveOutVolume.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/Menus.h"
#include "sources/engines/flash/ShockWaveControl.h"
#include "tests/support/FakeFlashPlayer.h"

using fakeflash::TFakeFlash;

namespace {

// Each test gets a new panel filling a shown 400 by 300 host, a registered fake player and its own
// configuration directory.
class ShockWaveControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    // QApplication keeps references to argc and argv, so they are static. The application is
    // created once and left alive for later tests.
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    setenv("ZUV_CONFIG_HOME", FRegistryDir.path().toUtf8().constData(), 1);
    FRegistration = std::make_unique<fakeflash::TFakeFlashRegistration>();
    FHost.resize(400, 300);
    FHost.show();
    FPanel = new TShockWaveControl(&FHost);
    FPanel->setGeometry(0, 0, 400, 300);
    FPanel->show();
  }
  void TearDown() override {
    // The panel goes while the registration and the host are still there. Deleting it here also
    // takes it out of FHost, which would otherwise delete its child itself.
    delete FPanel;
    FRegistration.reset();
    unsetenv("ZUV_CONFIG_HOME");
    // The wave-out level is not part of the fixture, so a changed volume would carry over into the
    // next test.
    waveOutSetVolume(nullptr, 0xFFFFFFFFu);
  }
  // Last is dereferenced unchecked, so call this after a movie has loaded. It is read at each
  // call, so after a reload the test speaks to the player Last then names.
  TFakeFlash& Player() { return *TFakeFlash::Last; }
  void Click(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    // As in Qt's own events, the last button argument is the state after the event: the button is
    // held after a press and no longer after a release. sendEvent is synchronous, so results can
    // be checked at once.
    QMouseEvent e(type, at, w->mapToGlobal(at), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }

  QTemporaryDir FRegistryDir;
  std::unique_ptr<fakeflash::TFakeFlashRegistration> FRegistration;
  QWidget FHost;
  TShockWaveControl* FPanel = nullptr;
};

TEST_F(ShockWaveControlTest, LoadingSetsUpThePlayerSafelyAndFrames) {
  ASSERT_TRUE(FPanel->LoadMovie(QStringLiteral("/tmp/movie.swf")));
  EXPECT_EQ(Player().Url, QStringLiteral("/tmp/movie.swf"));
  EXPECT_EQ(Player().Networking, QStringLiteral("none"));
  EXPECT_EQ(Player().ScriptAccess, QStringLiteral("sameDomain"));
  EXPECT_FALSE(Player().LocalSecurityDisabled);
  EXPECT_EQ(Player().WMode, QStringLiteral("direct"));
  // The movie's window fills the panel.
  ASSERT_TRUE(Player().FWindow);
  EXPECT_EQ(Player().FWindow->geometry(), QRect(0, 0, 400, 300));

  // Before the movie has loaded completely: position 0, duration 1.
  Player().TotalFrames = 250, Player().FrameNum = 40;
  // Both start at -1, so the expected 0 and 1 must have been written. The player already holds 40
  // and 250, which shows that the panel withholds them until loading is complete.
  LONGLONG pos = -1, dur = -1;
  EXPECT_EQ(FPanel->GetCurrentPosition(&pos), S_OK);
  EXPECT_EQ(FPanel->GetDuration(&dur), S_OK);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(dur, 1);
  Player().ReadyState = FlashReadyStateComplete;
  // Positions count frames, not 100 ns units, which is why the format below is TIME_FORMAT_FRAME
  // and media time is refused.
  FPanel->GetPositions(&pos, &dur);
  EXPECT_EQ(pos, 40);
  EXPECT_EQ(dur, 250);
  GUID format{};
  FPanel->GetTimeFormat(&format);
  EXPECT_EQ(format, TIME_FORMAT_FRAME);
  EXPECT_EQ(FPanel->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME), S_FALSE);
}

TEST_F(ShockWaveControlTest, StatesFollowTheCommandsAndTheMovie) {
  ASSERT_TRUE(FPanel->LoadMovie(QStringLiteral("a.swf")));
  Player().Calls.clear();
  FPanel->Run();
  FPanel->Run();
  // Two Run() calls give one Play: the second finds the panel already running.
  EXPECT_EQ(Player().Calls, QStringList{QStringLiteral("Play")});
  OAFilterState state = -1;
  // The movie stopped by itself at its end: the panel reports paused.
  Player().Playing = false;
  FPanel->GetState(0, &state);
  EXPECT_EQ(state, State_Paused);

  // A seek while paused stops the movie again and sets the frame; relative seeks are refused.
  Player().Calls.clear();
  LONGLONG to = 120;
  EXPECT_EQ(FPanel->SetPositions(&to, AM_SEEKING_RelativePositioning, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(FPanel->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  // The whole list is compared, so the refused relative seek must have left no call behind, and
  // the frame is set before Stop.
  EXPECT_EQ(Player().Calls, (QStringList{QStringLiteral("FrameNum=120"), QStringLiteral("Stop")}));
  EXPECT_EQ(Player().Quality, 1);

  // A movie that starts while the panel is stopped counts as running.
  FPanel->Stop();
  Player().Playing = true;
  FPanel->GetState(0, &state);
  EXPECT_EQ(state, State_Running);
  // A reload starts stopped.
  ASSERT_TRUE(FPanel->LoadMovie(QStringLiteral("b.swf")));
  // The panel had just reported running, so the load itself must have reset the state.
  EXPECT_EQ(FPanel->Ffs, State_Stopped);
}

TEST_F(ShockWaveControlTest, VolumeIsTheWaveOutLevel) {
  EXPECT_EQ(FPanel->put_Volume(-5000), S_OK);
  DWORD level = 0;
  waveOutGetVolume(nullptr, &level);
  // -5000 stands for 10 percent: 6553.5 of 65535, cut to 6553, in the low and the high word for
  // the two channels.
  EXPECT_EQ(level, (6553u << 16) | 6553u);
  LONG v = 0;
  FPanel->get_Volume(&v);
  // 6553 * 100 / 65535 is 9.99, cut to 9, and 5000 * log10(0.09) is -5229. Volume therefore does
  // not survive a round trip exactly.
  EXPECT_EQ(v, -5229);  // the percentage read back is truncated to 9
  FPanel->put_Volume(0);
  waveOutGetVolume(nullptr, &level);
  EXPECT_EQ(level, 0xFFFFFFFFu);
  FPanel->put_Volume(-10000);
  FPanel->get_Volume(&v);
  // Silence has no logarithm, yet it must read back as exactly -10000.
  EXPECT_EQ(v, -10000);
  EXPECT_EQ(FPanel->put_Balance(0), E_NOTIMPL);
}

TEST_F(ShockWaveControlTest, MouseGoesToThePanelAndTheRightButtonToItsMenu) {
  ASSERT_TRUE(FPanel->LoadMovie(QStringLiteral("a.swf")));
  std::vector<std::tuple<int, int, int>> downs;
  FPanel->OnMouseDown = [&](TShockWaveControl* sender, TMouseButton b, TShiftState, int x, int y) {
    EXPECT_EQ(sender, FPanel);
    downs.emplace_back(int(b), x, y);
  };
  QWidget* movie = Player().FWindow;
  // The press is sent to the movie's window, not to the panel, so it has to travel through the
  // control's event filter and WindowProc. The coordinates arrive unchanged.
  Click(movie, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(12, 34));
  Click(movie, QEvent::MouseButtonPress, Qt::MiddleButton, QPoint(5, 6));
  // ASSERT rather than EXPECT, because the lines below index both entries.
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0], std::make_tuple(int(mbLeft), 12, 34));
  EXPECT_EQ(downs[1], std::make_tuple(int(mbMiddle), 5, 6));

  EXPECT_EQ(Player().FWindow->Presses, 2);  // and the movie has them too

  // With a menu set, the right button opens it and the movie never sees the press.
  struct TRecorder : IMenuPresenter {
    int Shown = 0;
    // Counts the call and returns null, meaning no item was chosen, so no real menu opens and
    // waits for input.
    TMenuItem* Run(TPopupMenu&, QPoint) override { return ++Shown, nullptr; }
  } recorder;
  SetMenuPresenter(&recorder);
  TPopupMenu menu;
  FPanel->FPopupMenu = &menu;
  Click(movie, QEvent::MouseButtonPress, Qt::RightButton, QPoint(3, 3));
  // The recorder is a local object, so the presenter is unset before the test ends. No ASSERT
  // stands in between that could leave early.
  SetMenuPresenter(nullptr);
  EXPECT_EQ(recorder.Shown, 1);
  // Still the two presses from the left and middle buttons.
  EXPECT_EQ(Player().FWindow->Presses, 2);
  // Without one the movie takes the press.
  FPanel->FPopupMenu = nullptr;
  Click(movie, QEvent::MouseButtonPress, Qt::RightButton, QPoint(3, 3));
  EXPECT_EQ(Player().FWindow->Presses, 3);
}

TEST_F(ShockWaveControlTest, FailuresGiveNeutralAnswers) {
  EXPECT_TRUE(FPanel->_CallFunction(QStringLiteral("<invoke/>")).isEmpty());
  // A static flag that the fixture does not reset. It is turned off below, both for the next load
  // and for the tests after this one.
  fakeflash::TFakeFlash::FailLoads = true;
  EXPECT_FALSE(FPanel->LoadMovie(QStringLiteral("broken.swf")));
  BSTR name = SysAllocString(QStringLiteral("broken.swf"));
  EXPECT_EQ(FPanel->RenderFile(name), E_NOTIMPL);
  SysFreeString(name);
  // The control stays in place; its answers are the neutral ones.
  EXPECT_NE(FPanel->FFlash, nullptr);
  LONGLONG dur = 0;
  FPanel->GetDuration(&dur);
  EXPECT_EQ(dur, 1);
  EXPECT_TRUE(FPanel->_CallFunction(QStringLiteral("<invoke/>")).isEmpty());
  fakeflash::TFakeFlash::FailLoads = false;
  ASSERT_TRUE(FPanel->LoadMovie(QStringLiteral("ok.swf")));
  Player().Answer = QStringLiteral("<string>7</string>");
  EXPECT_EQ(FPanel->_CallFunction(QStringLiteral("<invoke/>")), QStringLiteral("<string>7</string>"));
  // The movie's calls out reach the panel's handler.
  QString heard;
  // The handler is set before another load, and the call is then fired from the player in place
  // after that load.
  FPanel->FOnFlashCall = [&](TShockwaveFlash*, const QString& r) { heard = r; };
  ASSERT_TRUE(FPanel->LoadMovie(QStringLiteral("ok.swf")));
  Player().FireFlashCall(QStringLiteral("<invoke name=\"x\"/>"));
  EXPECT_EQ(heard, QStringLiteral("<invoke name=\"x\"/>"));
}

TEST_F(ShockWaveControlTest, WithoutAPlayerNothingLoads) {
  // The registration goes before the first load, so creating the control is what fails.
  FRegistration.reset();
  EXPECT_FALSE(FPanel->LoadMovie(QStringLiteral("a.swf")));
  EXPECT_EQ(FPanel->FFlash, nullptr);
  OAFilterState state = -1;
  FPanel->Run();
  FPanel->GetState(0, &state);
  // Without a movie to ask, the state simply follows the last command.
  EXPECT_EQ(state, State_Running);
}

}  // namespace
