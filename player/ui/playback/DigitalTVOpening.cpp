// The channel scan the TV menu starts: one channel a turn of the window's loop, in the scan
// window.
#include <QTimer>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "capture/AutoTuneForm.h"
#include "player/MainForm.h"
#include "player/session/TVGraphParts.h"

void TMainForm::ScanAutoTune(IAMTuner* tuner, std::function<void(std::vector<int>)> done) {
  long low = 0, high = 0;
  if (!tuner || FAILED(tuner->ChannelMinMax(&low, &high))) {
    done({});
    return;
  }
  // The scan window keeps the others from input while it runs. One channel is tried per turn of
  // the window's loop, so the window stays live and its cancel button is read between channels.
  struct TScan {
    ComPtr<IAMTuner> tuner;
    long low, high, next;
    std::vector<int> found;
    std::function<void(std::vector<int>)> done;
  };
  auto scan = std::make_shared<TScan>(TScan{ComPtr<IAMTuner>(tuner), low, high, low, {}, std::move(done)});
  auto* form = new TAutoTuneForm(this);
  auto* timer = new QTimer(form);
  QObject::connect(timer, &QTimer::timeout, form, [this, form, timer, scan] {
    // A window closed by its frame counts as cancelled.
    if (scan->next > scan->high || form->Cancelled() || !form->isVisible()) {
      timer->stop();
      form->hide();
      form->deleteLater();
      scan->done(std::move(scan->found));
      return;
    }
    const long c = scan->next++;
    form->SetProgress(FormatMessageText(WDMAutoScanMsg, c, scan->high, int(scan->found.size()), scan->high - c));
    IAMTuner* t = scan->tuner.Get();
    if (FAILED(FSession.SetTunerChannel(int(c), t))) return;
    bool signal = false;
    if (!FSession.FFrequencyFilter.empty()) {
      long strength = 0, quality = 0;
      bool present = false;
      signal = FSession.GetSignalStatistic(strength, quality, present) && present && strength >= 0;
    } else {
      long strength = 0;
      t->SignalPresent(&strength);
      signal = strength > 0;
    }
    if (signal) scan->found.push_back(int(c));
  });
  form->show();
  timer->start(0);
}
