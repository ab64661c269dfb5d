// Opening the subtitle explorer on a 10,000-entry model of two classes and filling it, as the
// main window does for command 400, and opening the online search window with its three pages,
// no board host set so nothing goes out (offscreen). Target: each under 150 ms.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>
#include "foundation/options/OptionVariables.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "subtitles/windows/CaptionSearch.h"
#include "subtitles/windows/SubtitleWindowHost.h"

namespace {

// The least of a main window: one model, no playback.
class TBenchHost : public TSubtitleWindowHost {
 public:
  // Lock must stay declared before Model: members are built in order and destroyed in reverse, so
  // the address Model receives belongs to a finished lock that also outlives it. SubLock() hands
  // out this same lock.
  TBCCritSec Lock;
  TSmiAnalysis Model{&Lock};
  std::atomic<int> Sync{0};
  QWidget* MainWindowWidget() override { return nullptr; }
  void LoadLanguage(QObject*) override {}
  // An index of 0 or less gives the one model, and force gives it for any index. GetSmiAnalysis(1,
  // false) gives null, which agrees with ExtraModelCount() returning 0.
  TSmiAnalysis* GetSmiAnalysis(int index, bool force) override { return index <= 0 || force ? &Model : nullptr; }
  int ExtraModelCount() override { return 0; }
  void MoveSubtitleModel(int, int) override {}
  TBCCritSec* SubLock() override { return &Lock; }
  int SmiIndex(int output) override { return output == 0 ? 0 : -1; }
  TSmiArrayOfInt ForceCaptionIndex(int) override { return {}; }
  std::atomic<int>& SamiSyncPos() override { return Sync; }
  int SeamlessSyncPos() override { return 0; }
  void RefreshCaption(bool) override {}
  void LocalTextEffect(const QString&) override {}
  QString CurrentMediaFile() const override { return QString(); }
  std::int64_t GetMediaCurrentTime() override { return 0; }
  double CurrentVideoFrameRate() override { return 25; }
  void SeekExact(std::int64_t) override {}
  void PauseMedia() override {}
  void ResumeMedia() override {}
  bool IsPausedMedia() const override { return false; }
  void SetRepeatMode(int, std::int64_t) override {}
  bool RepeatRunning() override { return false; }
  void SetRepeatCount(int) override {}
  void PostTextCaption(const QString&, std::int64_t) override {}
  bool ReOpenSubtitleFile(const QString&) override { return false; }
  void PopupMainMenu(const QString&, QPoint) override {}
  void CaptionMenuCommand(int) override {}
  void PlayMenuCommand(int) override {}
  QString LanguageName(const QString& c) override { return c; }
  bool MainWindowShortCut(QKeyEvent&) override { return false; }
  void RequestMenuRefresh() override {}
};

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so the variable has to be set
  // before that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchHost host;
  // The global points at an object on main's stack. It is set before the first form exists, and
  // both loops delete their forms, so no form from a finished run outlasts the host.
  SubtitleWindowHost = &host;
  CaptionPutAllLang = true;
  QString sami = QStringLiteral("<SAMI><BODY>\n");
  for (int i = 0; i < 5000; ++i) {
    // Each pass adds one entry per class, 1 ms apart: i = 0 gives 1000 and 1001, i = 1 gives 3000
    // and 3001. Start times keep rising without duplicates, and 5,000 passes make the 10,000 rows
    // checked below.
    const int t = 1000 + i * 2000;
    sami += QStringLiteral("<SYNC Start=%1><P Class=KRCC><font color=yellow>자막 %2</font> <b>줄</b>\n").arg(t).arg(i);
    sami += QStringLiteral("<SYNC Start=%1><P Class=ENCC>Subtitle <i>line</i> %2\n").arg(t + 1).arg(i);
  }
  sami += QStringLiteral("</BODY></SAMI>\n");
  // Parsing happens once, ahead of the timers, so the figures cover the window and its filling but
  // not the SAMI reader.
  if (!host.Model.LoadSmiFileMem(sami, QStringLiteral("bench.smi"), true, QString(), true, 0, false)) return 1;
  std::vector<double> ms;
  for (int run = 0; run < 9; ++run) {
    QElapsedTimer timer;
    timer.start();
    auto* form = new TCaptionExplorerForm(nullptr);
    form->SmiToList(-1);
    form->show();
    // show() leaves layout and painting to the event loop. Running the pending events here brings
    // that work inside the measured time.
    app.processEvents();
    ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    // A half-filled list would give a flattering time, so a wrong row count ends the benchmark
    // instead of being reported.
    if (form->RowCount() != 10000) {
      std::fprintf(stderr, "the combined view holds %d rows\n", form->RowCount());
      return 1;
    }
    delete form;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("explorer open and fill, 10,000 entries in two classes: %.1f ms median of 9 (target under 150 ms)\n", ms[4]);

  // The vector is used again. With the explorer's nine times left in it, ms[4] would no longer be
  // the median of this loop.
  ms.clear();
  for (int run = 0; run < 9; ++run) {
    QElapsedTimer timer;
    timer.start();
    auto* form = new TCaptionSearchForm(nullptr);
    form->show();
    app.processEvents();
    ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    delete form;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("search window open, three pages: %.1f ms median of 9 (target under 150 ms)\n", ms[4]);
  return 0;
}
