// The caption put thread times the session's subtitle models and hands the current cue to the
// session's caption output, with no window behind the view.
#include <gtest/gtest.h>
#include <chrono>
#include <mutex>
#include <thread>
#include "foundation/options/OptionVariables.h"
#include "player/session/PlaybackSession.h"
#include "player/session/tests/QuietPlaybackView.h"
#include "subtitles/HtmlParser.h"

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
  model.FHTMLParser->Lines = {QStringLiteral("<SYNC Start=1000><P Class=%1>").arg(cls) + QChar(13) + QStringLiteral("HELLO CUE"),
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

}  // namespace
