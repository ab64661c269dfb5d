// The main window's small helpers: the DVD time code, where hints show, the overlay callback.
#include <gtest/gtest.h>
#include "player/ui/playback/MainWindowHelpers.h"
#include "player/session/DiscState.h"
#include "player/session/OverlayCallback.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "platform/dshow/VideoPinInterfaces.h"
#include "platform/win32/messages/WindowMessages.h"

namespace {

TEST(MainWindowHelpers, TheDvdTimeCodeIsBcd) {
  // 1 h 23 min 45 s 12 frames.
  EXPECT_EQ(IntToBCD(1u << 24 | 23u << 16 | 45u << 8 | 12u), 0x01234512u);
}

TEST(MainWindowHelpers, HintsNearTheEdgesMoveIn) {
  const QRect monitor(0, 0, 1920, 1080);
  EXPECT_EQ(PlaceHintRect(QRect(500, 1030, 100, 20), monitor).top(), 950);
  EXPECT_EQ(PlaceHintRect(QRect(500, 1000, 100, 20), monitor).top(), 1000);
  EXPECT_EQ(PlaceHintRect(QRect(1850, 500, 100, 20), monitor).left(), 1770);
}

}  // namespace

// A new colour key of the overlay mixer is kept, and one caption refresh waits for the window
// however often the key changed meanwhile.
TEST_F(PlaybackTest, TheOverlayCallbackKeepsTheColourKeyAndAsksOneRefresh) {
  MSG msg{};
  while (PeekMessage(&msg, MainForm->Handle(), 2184, 2184, PM_REMOVE)) {
  }
  ComPtr<IDDrawExclModeVideoCallback> callback;
  ASSERT_EQ(CreateComObject<TOverlayCallback>(IDDrawExclModeVideoCallback::iid, reinterpret_cast<void**>(callback.ReleaseAndGetAddressOf()),
                                              MainForm->FSession.FColorKey, MainForm->Handle()),
            S_OK);
  COLORKEY key{3, 129, 0x00080008, 0x00080008};
  EXPECT_EQ(callback->OnUpdateColorKey(&key, 0), S_OK);
  key.LowColorValue = 0x00090009;
  callback->OnUpdateColorKey(&key, 0);
  EXPECT_EQ(MainForm->FSession.FColorKey, 0x00090009u);
  int waiting = 0;
  while (PeekMessage(&msg, MainForm->Handle(), 2184, 2184, PM_REMOVE)) ++waiting;
  EXPECT_EQ(waiting, 1);
  callback->OnUpdateColorKey(&key, 0);  // the same key: nothing to redraw
  EXPECT_FALSE(PeekMessage(&msg, MainForm->Handle(), 2184, 2184, PM_REMOVE));
}
