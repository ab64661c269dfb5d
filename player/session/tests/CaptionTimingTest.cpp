// The caption put thread times the session's subtitle models and hands the current cue to the
// session's caption output, with no window behind the view.
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include "foundation/options/OptionVariables.h"
#include "player/session/PlaybackSession.h"
#include "player/session/tests/QuietPlaybackView.h"
#include "foundation/graphics/FastDIB.h"
#include "subtitles/HtmlParser.h"
#include "video/presenters/BaseAllocator.h"

namespace {

class TPanelView : public TQuietPlaybackView {
 public:
  TPanelView() { DrawType = -1; }
  // On the put thread.
  void DrawPanelCaption(int Slot, const QString& Caption, TSmiAnalysis*, const TCaptionStyleList&, std::int64_t) override {
    std::lock_guard<std::mutex> g(Lock);
    if (Slot == 0) Shown << Caption;
  }
  QStringList shown() {
    std::lock_guard<std::mutex> g(Lock);
    return Shown;
  }
  std::mutex Lock;
  QStringList Shown;
};

// A model with one cue from 1 s to 3 s, loaded as the window loads lyrics.
void loadOneCue(TSmiAnalysis& model) {
  model.MakeDefaultClass();
  const QString cls = model.FDefClassList.isEmpty() ? QStringLiteral("KRCC") : model.FDefClassList.first();
  model.FHTMLParser->Lines = TTextLines{QStringLiteral("<SYNC Start=1000><P Class=%1>").arg(cls) + QChar(13) + QStringLiteral("HELLO CUE"),
                                        QStringLiteral("<SYNC Start=3000><P Class=%1>").arg(cls) + QChar(13) + QStringLiteral("&nbsp;")};
  model.FSmiFileName = QStringLiteral("cue.smi");
  model.FHTMLParser->Execute(false);
  model.Analysis(false, 0, false, false);
  model.FHTMLParser->FreeList();
}

TEST(CaptionTiming, ThePutThreadShowsTheCueOfTheSessionsTime) {
  const bool visible = CaptionVisible;
  const int device = VideoRenderDevice, mode = CaptionDrawMode;
  CaptionVisible = true;
  VideoRenderDevice = 15;  // the caption panel's target
  CaptionDrawMode = 0;
  TPlaybackSession session;
  TPanelView view;
  session.SetView(&view);
  session.FBaseSmiAnalysis = std::make_unique<TSmiAnalysis>(&session.FSubLock);
  loadOneCue(*session.FBaseSmiAnalysis);
  session.FCaptionCurrentTime = 20000000;  // 2 s
  session.FCaptionReading = true;
  session.StartCaptionTiming();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!view.shown().contains(QStringLiteral("HELLO CUE")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Past the cue the slot empties.
  session.FCaptionCurrentTime = 50000000;
  const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((view.shown().isEmpty() || !view.shown().last().isEmpty()) && std::chrono::steady_clock::now() < later)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  session.StopCaptionTiming();
  CaptionVisible = visible;
  VideoRenderDevice = device;
  CaptionDrawMode = mode;
  const QStringList shown = view.shown();
  EXPECT_TRUE(shown.contains(QStringLiteral("HELLO CUE"))) << shown.join(u'|').toStdString();
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_TRUE(shown.last().isEmpty()) << shown.join(u'|').toStdString();
  EXPECT_EQ(view.DrawType.load(), 0);  // the panel took it
}

// A presenter that only counts the caption pictures it is handed for slot 0.
class TCountingPresenter : public TBaseAllocator {
 public:
  explicit TCountingPresenter(HRESULT& hr) : TBaseAllocator(hr, nullptr, false, nullptr) {}
  HRESULT AltNeedFullUpdate() override { return E_NOTIMPL; }
  HRESULT AltGetScreenSize(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT AltLockBuffer(RECT*, void**, LONG*) override { return E_NOTIMPL; }
  HRESULT AltUnlockBuffer(LONG, RECT*, RECT*) override { return E_NOTIMPL; }
  void LoadSubDIB(int index, const TFastDIB* dib, const RECT&) override {
    if (index == 0 && dib && !dib->Empty()) ++Pictures;
  }
  void* LockSubMemory(int, int& pitch) override { return pitch = 0, nullptr; }
  void UnlockSubMemory(int index, const TFastDIB* dib, const RECT& dst) override { LoadSubDIB(index, dib, dst); }
  void LoadMsgDIB(int, const TFastDIB*, const RECT&) override {}
  void* LockMsgMemory(int, int& pitch) override { return pitch = 0, nullptr; }
  void UnlockMsgMemory(int, const TFastDIB*, const RECT&) override {}
  bool IsSubAble(int) override { return true; }
  bool IsMsgAble(int) override { return true; }
  void UpdateScreen() override {}
  bool InitExternDevice(int, int, bool, bool, bool, bool, bool, bool) override { return false; }
  void LockVideoMemory(void*& memory, std::int32_t& stride) override { memory = nullptr, stride = 0; }
  void UnlockVideoMemory() override {}
  std::atomic<int> Pictures{0};
};

}  // namespace

// A cue that is due before the window has published its panel's size (a cue from the first
// moment of a medium) reaches the presenter once the panel has it.
TEST(CaptionTiming, ACueDueBeforeThePanelHasItsSizeReachesThePresenterLater) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "session_tests";
  static char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);  // the caption pictures are drawn with its fonts
  const bool visible = CaptionVisible;
  const int device = VideoRenderDevice, mode = CaptionDrawMode;
  CaptionVisible = true;
  VideoRenderDevice = 5;
  CaptionDrawMode = 2;  // drawn by the presenter
  TPlaybackSession session;
  TQuietPlaybackView view;
  session.SetView(&view);
  HRESULT hr = S_OK;
  auto presenter = std::make_unique<TCountingPresenter>(hr);
  TCountingPresenter* counting = presenter.get();
  session.FMediaAllocator = std::move(presenter);
  session.FBaseSmiAnalysis = std::make_unique<TSmiAnalysis>(&session.FSubLock);
  loadOneCue(*session.FBaseSmiAnalysis);
  session.FCaptionCurrentTime = 20000000;  // 2 s: the cue is due
  session.FCaptionReading = true;
  session.StartCaptionTiming();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // passes with no panel size
  {
    TBCAutoLock l(&session.FSubLock);
    session.Layout.PanelWidth = 640;
    session.Layout.PanelHeight = 360;
    session.Layout.VideoWidth = session.Layout.VideoPixWidth = 640;
    session.Layout.VideoHeight = session.Layout.VideoPixHeight = 360;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (counting->Pictures == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  session.StopCaptionTiming();
  CaptionVisible = visible;
  VideoRenderDevice = device;
  CaptionDrawMode = mode;
  EXPECT_GT(counting->Pictures.load(), 0);
  EXPECT_EQ(session.FCurrentCaptionText[0], QStringLiteral("HELLO CUE"));
}
