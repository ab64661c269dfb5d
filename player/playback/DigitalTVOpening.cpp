// Digital TV as the window opens it (the graph is the session's), and the channel scan the TV
// menu starts.
#include <QTimer>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "capture/AutoTuneForm.h"
#include "player/MainForm.h"
#include "player/session/TVGraphParts.h"

bool TMainForm::OpenDigitalTV(int Network, int VideoDecoder, const QString& DeviceName, bool WaveOutAudio, bool DirectTuning,
                              bool NoVideoTransform, IBaseFilter* AnalogTuner, int DemuxChoice, int AudioDecoder) {
  Q_UNUSED(DeviceName);
  if (!CreateMediaGraph()) return false;
  QString failure;
  int code = 0;
  if (!FSession.BuildDigitalTVGraph(Network, VideoDecoder, WaveOutAudio, DirectTuning, AnalogTuner, DemuxChoice, AudioDecoder,
                                    failure, code)) {
    if (!failure.isEmpty()) ErrorMessage(failure, code);
    return false;
  }
  FSession.FIsGraphBuilding = true;
  CompleteWithoutVideoTransform(NoVideoTransform, [this] { FSession.ProcessMediaFore(nullptr); });
  FSession.FIsGraphBuilding = false;
  return bool(FSession.FMediaGraphBuilder);
}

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
