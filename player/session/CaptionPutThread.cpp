#include "player/session/CaptionPutThread.h"

#include <unistd.h>
#include <chrono>
#include "foundation/options/OptionVariables.h"
#include "pipeline/alphabitmap/VMRBitmap.h"
#include "player/session/PlaybackSession.h"
#include "subtitles/SmiAnalysis.h"
#include "video/presenters/BaseAllocator.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

namespace {
void sleep50() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// The caption options a model times its entries with.
void giveOptions(TSmiAnalysis& model) {
  model.FUseParamFix = CaptionUseFixLine;
  model.FParamFixVal = CaptionCntFixLine;
  model.FUseAutoStop = CaptionUseAutoStop;
  model.FAutoStopTime = CaptionAutoStopTime;
}
}  // namespace

TCaptionPutThread::TCaptionPutThread(TPlaybackSession& session) : FSession(session), FThread([this] { Execute(); }) {}

TCaptionPutThread::~TCaptionPutThread() {
  Terminate();
  WaitFor();
}

void TCaptionPutThread::WaitFor() {
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

void TCaptionPutThread::Execute() {
  // Above normal: subtitles keep their time while the user interface is busy.
  (void)!nice(-1);
  while (!FTerminated) {
    try {
      Pass();
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
    sleep50();
  }
}

void TCaptionPutThread::Pass() {
  TPlaybackSession& f = FSession;
  // 1. A redraw request.
  if (f.CaptionRedrawPending) {
    TBCAutoLock l(&f.FSubLock);
    f.CaptionRedrawPending = false;
    if (f.CaptionRedrawReset) {
      f.CaptionRedrawReset = false;
      // The teardown ends caption reading under this lock before it frees the targets.
      if (!FLastCaption.isEmpty() && f.FCaptionReading) {
        for (int slot = 0; slot < 3; ++slot) {
          for (TVideoTransform* t : {f.FMediaVideoTrans, f.FIdleVideoTrans})
            if (t) t->DrawImageCaption(0, slot, QString(), {}, nullptr);
          if (TBaseAllocator* p = f.FIdleAllocator ? f.FIdleAllocator.get() : f.FMediaAllocator.get())
            p->LoadSubDIB(slot, nullptr, RECT{0, 0, 0, 0});
        }
        if (f.FVMRBitmap && f.FVMRBitmap->GetIsVMR()) f.FVMRBitmap->Draw(true);
      }
    }
    for (int slot = 0; slot < 3; ++slot) {
      f.FCurrentNormalCaptionIndex[std::size_t(slot)].clear();
      f.FCurrentForceCaptionIndex[std::size_t(slot)].clear();
    }
  }
  // 2. Nothing to time.
  if (!f.FCaptionReading || f.MediaOpening || !CaptionVisible) return;
  // 3. 150 ms ahead of playback, less the sync offsets.
  const std::int64_t T = f.FCaptionCurrentTime + 1500000;
  const std::int64_t O = std::int64_t(f.FSamiSyncPos + f.FSeamlessSyncPos) * 10000;
  const std::int64_t Q0 = T - O;
  // The second and third subtitles move by their own offset too.
  const std::int64_t QS = Q0 - std::int64_t(f.FSecSamiSyncPos.load()) * 10000;
  auto put = [&](int slot, TSmiAnalysis* model, int idx, int exp, bool all) {
    const std::int64_t Q = slot == 0 ? Q0 : QS;
    QString text;
    TCaptionStyleList styles;
    TSmiArrayOfInt normal, force;
    TSmiAnalysis* img = nullptr;
    TBCAutoLock l(&f.FSubLock);
    model->GetCurrentInfoSub(idx, exp, Q, all, text, styles, normal, force, img);
    if (slot == 0) FLastCaption = text;
    // The placement follows the slot's model; the drawing gets the picture model (nil for text).
    f.SetCaptionModelMode(slot, model->FCaptionMode);
    f.PutCaption(slot, text, slot == 0 && model->FCaptionMode == 2 ? Q : T, styles, normal, force, img);
  };
  // 4. Slot 0: the main model, without the class slot 1 shows from it. The models are looked up
  // under the subtitle lock too: the user-interface thread frees extra models under it.
  TBCAutoLock models(&f.FSubLock);
  if (!f.FCaptionReading) return;
  if (TSmiAnalysis* main = f.GetSmiAnalysis(-1, false)) {
    giveOptions(*main);
    main->SetDefaultClass(f.FPutCaptionDefLang);
    put(0, main, -1, f.FSecSmiIndex >= 1000 ? f.FSecSmiIndex - 1000 : -1, CaptionPutAllLang);
  }
  if (!f.FCaptionReading) return;
  // 6. Slot 1: a class of the main model, or a model of its own.
  if (TSmiAnalysis* main = f.GetSmiAnalysis(-1, false); main && f.FSecSmiIndex >= 1000) {
    put(1, main, f.FSecSmiIndex - 1000, -1, false);
  } else if (TSmiAnalysis* second = f.FSecSmiIndex > 0 ? f.GetSmiAnalysis(f.FSecSmiIndex, false) : nullptr) {
    giveOptions(*second);
    put(1, second, -1, -1, f.FSecAllCaption);
  } else {
    TBCAutoLock l(&f.FSubLock);
    f.FCurrentNormalCaptionIndex[1].clear();
    f.FCurrentForceCaptionIndex[1].clear();
    f.SetCaptionModelMode(1, -1);
  }
  if (!f.FCaptionReading) return;
  // 8. Slot 2: a model of its own.
  if (TSmiAnalysis* third = f.FThrSmiIndex > 0 ? f.GetSmiAnalysis(f.FThrSmiIndex, false) : nullptr) {
    giveOptions(*third);
    put(2, third, -1, -1, f.FThrAllCaption);
  } else {
    TBCAutoLock l(&f.FSubLock);
    f.FCurrentNormalCaptionIndex[2].clear();
    f.FCurrentForceCaptionIndex[2].clear();
    f.SetCaptionModelMode(2, -1);
  }
}
