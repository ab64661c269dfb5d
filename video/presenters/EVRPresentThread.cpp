// The EVR presenter's picture ring: the mixer fills free slots, a thread of its own shows each
// filled slot at its sample's time.
#include <QLoggingCategory>
#include <cmath>
#include "platform/win32/MultimediaTimer.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"
#include "video/presenters/EVRCustomAllocator.h"

namespace {

Q_LOGGING_CATEGORY(lcEVR, "rerudoza.evr")
constexpr LONGLONG kFilm = 417080, kPal = 400000, kNtsc = 333600;

}  // namespace

// The running thread updates these values under FObjectLock, so a caller on another thread must
// hold it, as the begin-streaming message does. FLastPresent at 0 makes the next picture start a
// new interval instead of measuring across the gap.
void TEVRCustomAllocator::ResetStatistics() {
  FFrames = 0;
  FFramesDrawn = 0;
  FAvgFrameRate = 0;
  FJitter = 100;
  FAvg = FDev = 0;
  FTotalPlayTime = 0;
  FIntervals = 0;
  FLastPresent = 0;
}

// Needs five intervals that agree with a candidate, so one odd timestamp does not change the rate.
// With samples 400000 apart, the first sets FrtLast, the second makes 400000 the candidate and the
// next five raise FnCount to 5, which gives 25 frames per second.
void TEVRCustomAllocator::DetectFrameRate(LONGLONG t) {
  if (FrtLast > 0) {
    const LONGLONG interval = t - FrtLast;
    if (std::llabs(interval - FrtCandidate) > 20000) {
      // An outlier takes one off the count, and the candidate is replaced only when the count is
      // down to zero.
      if (FnCount > 0) --FnCount;
      if (FnCount == 0) FrtCandidate = interval;
    } else if (++FnCount == 5) {
      if (std::llabs(interval - kFilm) < 3000) {
        FrtTimePerFrame = kFilm;
        FFPS = 23.976;
      } else if (std::llabs(interval - kPal) < 3000) {
        FrtTimePerFrame = kPal;
        FFPS = 25.0;
      } else if (std::llabs(interval - kNtsc) < 3000) {
        FrtTimePerFrame = kNtsc;
        FFPS = 29.976;
      } else if (interval > 0) {
        // An interval near none of the known rates is used as measured: 200000 gives 50 frames per
        // second.
        FrtTimePerFrame = interval;
        FFPS = 10000000.0 / double(interval);
      }
      FnCount = 0;
    }
  }
  FrtLast = t;
}

void TEVRCustomAllocator::UpdateStatistics() {
  LARGE_INTEGER c{};
  QueryPerformanceCounter(&c);
  const LONGLONG now = FPerfFrequency ? LONGLONG(std::llround(double(c.QuadPart) / double(FPerfFrequency) * 1e6)) : 0;
  if (FLastPresent) {
    FTotalPlayTime += now - FLastPresent;
    ++FIntervals;
    // Scaled to hundredths of a frame per second: 25 intervals in 1000000 us give 2500.
    if (FTotalPlayTime > 0) FAvgFrameRate = std::uint32_t(std::uint64_t(FIntervals) * 100000000ull / std::uint64_t(FTotalPlayTime));
    // The frame time is divided by 10 to get from 100 ns units to us, and the difference then
    // becomes ms: 45000 us between pictures at a frame time of 400000 gives 5.
    FJitter = std::int32_t((now - FLastPresent - FrtTimePerFrame / 10) / 1000);
  }
  FLastPresent = now;
}

void TEVRCustomAllocator::CountStep(bool cancel) {
  const std::uint32_t n = FStepCount.load();
  if (n == 0) return;
  // A step of 3 goes to 2, then 1, and the third picture reports completion. A cancel reports at
  // once with 1 as its parameter.
  if (n == 1 || cancel) {
    FStepCount = 0;
    if (FSink) FSink->Notify(EC_STEP_COMPLETE, cancel ? 1 : 0, 0);
  } else {
    FStepCount = n - 1;
  }
}

std::int32_t TEVRCustomAllocator::WaitFor(LONGLONG sampleTime, LONGLONG clockTime) const {
  // A display that reports no refresh rate counts as 60 Hz.
  const double refresh = FRefreshRate > 0 ? FRefreshRate : 60;
  // The frame time is added because the picture of sampleTime is already on screen and the wait is
  // for the one after it. At 25 frames per second, 60 Hz and a clock equal to the sample time this
  // is 40 - 8.33, cut to 31 ms. A result below 1 means that the next picture is already due.
  return std::int32_t(double(sampleTime + FrtTimePerFrame - clockTime) / 10000.0 - 500.0 / refresh);
}

bool TEVRCustomAllocator::ClockTime(LONGLONG& t) const {
  MFTIME system = 0;
  return FClock && SUCCEEDED(FClock->GetCorrelatedTime(0, &t, &system));
}

void TEVRCustomAllocator::UpdateWaitTime(LONGLONG sampleTime) {
  LONGLONG now = 0;
  const std::int32_t wait = ClockTime(now) ? WaitFor(sampleTime, now) : 0;
  // When late, FetchOutput must not block at all. Otherwise it may wait for most of a frame: 40 -
  // 10 = 30 ms at 25 frames per second.
  if (wait < 1) FWaitTime = 0;
  else FWaitTime = FFPS > 0 ? std::max(std::int32_t(std::lround(1000.0 / FFPS)) - 10, 0) : 50;
}

HRESULT TEVRCustomAllocator::FetchOutput() {
  if (!FMixer || !FSemSlot) return S_FALSE;
  for (;;) {
    // The slot is waited for without the object lock: the presenting thread needs the lock to show
    // the picture that frees one, and would otherwise lose up to the whole wait each frame.
    if (WaitForSingleObject(FSemSlot, DWORD(std::max(FWaitTime.load(), 0))) != WAIT_OBJECT_0) {
      // The missed notification is remembered, and ServeWaitingSample makes up for it after the
      // thread has freed a slot.
      ++FWaitingSample;
      return S_FALSE;
    }
    TBCAutoLock l(&FObjectLock);
    const std::size_t slot = FFreeSlot.load();
    ComPtr<IMFSample>& sample = FMFSample[slot];
    // Each sample is made once for its slot and reused. StopPresentThread drops them, so a rebuilt
    // ring gets samples around its new surfaces.
    if (!sample && MFCreateVideoSampleFromSurface)
      MFCreateVideoSampleFromSurface(FVideoSurface[slot].Get(), sample.ReleaseAndGetAddressOf());
    MFT_OUTPUT_DATA_BUFFER out{};
    out.pSample = sample.Get();
    DWORD status = 0;
    LONGLONG before = 0, after = 0;
    ClockTime(before);
    const HRESULT hr = sample ? FMixer->ProcessOutput(0, 1, &out, &status) : E_FAIL;
    ClockTime(after);
    if (FSink) FSink->Notify(EC_PROCESSING_LATENCY, LONG_PTR(after - before), 0);
    if (FAILED(hr)) {
      // Nothing came out (the mixer needs more input): the slot stays free.
      ReleaseSemaphore(FSemSlot, 1, nullptr);
      return hr;
    }
    LONGLONG t = 0;
    sample->GetSampleTime(&t);
    FFreeSlot = std::uint32_t((slot + 1) % std::size_t(FPictureSlots));
    // The thread can take the picture from the semaphore at once, but it needs the lock held here
    // before it lowers FUsedBuffer, so the count cannot be lowered ahead of the increment below.
    ReleaseSemaphore(FSemPicture, 1, nullptr);
    InterlockedIncrement(reinterpret_cast<volatile LONG*>(&FUsedBuffer));
    DWORD flags = 0;
    const bool more = SUCCEEDED(FMixer->GetOutputStatus(&flags)) && (flags & MFT_OUTPUT_STATUS_SAMPLE_READY);
    UpdateWaitTime(t);
    if (!more) return S_OK;
  }
}

void TEVRCustomAllocator::NotifyCompleteWhenDrained() {
  // Pictures filled and not shown, or mixer output still to fetch.
  if (!FEndOfStream.load() || __atomic_load_n(&FUsedBuffer, __ATOMIC_SEQ_CST) > 0) return;
  DWORD flags = 0;
  if (FMixer && SUCCEEDED(FMixer->GetOutputStatus(&flags)) && (flags & MFT_OUTPUT_STATUS_SAMPLE_READY)) return;
  // Cleared before the notification, so that later pictures or messages do not report the same end
  // again.
  FEndOfStream = false;
  if (FSink) FSink->Notify(EC_COMPLETE, 0, 0);
}

void TEVRCustomAllocator::ServeWaitingSample() {
  // Takes exactly one waiting notification, even if FetchOutput adds another meanwhile: a failed
  // exchange reloads n and the loop tries again unless it has become zero.
  std::uint32_t n = FWaitingSample.load();
  while (n > 0 && !FWaitingSample.compare_exchange_weak(n, n - 1)) {
  }
  if (n > 0) FetchOutput();
}

void TEVRCustomAllocator::StartPresentThread() {
  if (FThread.joinable()) return;
  // Quit and flush are manual-reset, so a wait that ends on one of them inside the picture wait
  // leaves it set for the main wait to see. Present and timer reset themselves, one wake-up for
  // each signal.
  FEvtQuit = CreateEvent(nullptr, TRUE, FALSE);
  FEvtFlush = CreateEvent(nullptr, TRUE, FALSE);
  FEvtPresent = CreateEvent(nullptr, FALSE, FALSE);
  FEvtFrameTimer = CreateEvent(nullptr, FALSE, FALSE);
  // Two slots are held back, so the picture just shown is not overwritten by the next fill. Three
  // slots give a count of 1, six give 4.
  const LONG count = std::max<LONG>(FPictureSlots - 2, 1);
  FSemSlot = CreateSemaphore(nullptr, count, count);
  FSemPicture = CreateSemaphore(nullptr, 0, count);
  FFreeSlot = 0;
  // The thread advances before it shows, so starting at the last slot makes its first picture slot
  // 0, the same slot the mixer fills first.
  FCurPicture = FPictureSlots - 1;
  FUsedBuffer = 0;
  FWaitingSample = 0;
  FRenderState = RENDER_STATE_STOPPED;
  FThread = std::thread([this] { PresentThread(); });
}

void TEVRCustomAllocator::StopPresentThread() {
  // A repeated call finds the shutdown state or no event and skips the teardown. This must not run
  // on the presenting thread, which would then join itself.
  if (FRenderState != RENDER_STATE_SHUTDOWN && FEvtQuit) {
    FRenderState = RENDER_STATE_SHUTDOWN;
    SetEvent(FEvtFlush);
    SetEvent(FEvtQuit);
    // Every wait of the thread ends on Quit; it is waited for, never killed.
    if (FThread.joinable()) {
      const DWORD began = GetTickCount();
      FThread.join();
      if (GetTickCount() - began > 5000) qCWarning(lcEVR) << "the presenting thread took over 5 s to stop";
    }
    for (auto& s : FMFSample) s.Reset();
    // Closed only after the join, since the thread waits on them. The nulls are what the message
    // and clock handlers test before they signal an event.
    for (HANDLE* h : {&FSemPicture, &FSemSlot, &FEvtQuit, &FEvtPresent, &FEvtFrameTimer, &FEvtFlush}) {
      CloseHandle(*h);
      *h = nullptr;
    }
  }
  FRenderState = RENDER_STATE_SHUTDOWN;
}

void TEVRCustomAllocator::PresentThread() {
  HANDLE task = nullptr;
  DWORD taskIndex = 0;
  if (AvSetMmThreadCharacteristicsW) {
    task = AvSetMmThreadCharacteristicsW(u"Playback", &taskIndex);
    if (task && AvSetMmThreadPriority) AvSetMmThreadPriority(task, 1);
  }
  TIMECAPS caps{};
  timeGetDevCaps(&caps, sizeof caps);
  FTimerPeriod = std::min(caps.wPeriodMin, caps.wPeriodMax);
  timeBeginPeriod(FTimerPeriod);
  // When several are signalled the lowest index wins, so quit comes before flush and flush before
  // showing a picture.
  const HANDLE events[] = {FEvtQuit, FEvtFlush, FEvtPresent, FEvtFrameTimer};
  auto cancelTimer = [this] {
    if (FFrameTimerID) timeKillEvent(FFrameTimerID);
    FFrameTimerID = 0;
  };
  for (;;) {
    const DWORD w = WaitForMultipleObjects(4, events, FALSE, INFINITE);
    if (w == WAIT_OBJECT_0) break;
    if (w == WAIT_OBJECT_0 + 1) {
      cancelTimer();
      while (WaitForSingleObject(FSemPicture, 0) == WAIT_OBJECT_0) {
        TBCAutoLock l(&FObjectLock);
        // The skipped picture still moves the index on, which keeps it in step with FFreeSlot for
        // the next one shown.
        FCurPicture = (FCurPicture + 1) % FPictureSlots;
        InterlockedDecrement(reinterpret_cast<volatile LONG*>(&FUsedBuffer));
        ReleaseSemaphore(FSemSlot, 1, nullptr);
        ServeWaitingSample();
      }
      ResetEvent(FEvtFlush);
      continue;
    }
    // The clock is not running, so the tick is dropped; OnClockStart signals the present event to
    // resume.
    if (w == WAIT_OBJECT_0 + 3 && FRenderState != RENDER_STATE_STARTED) continue;
    if (w != WAIT_OBJECT_0 + 2 && w != WAIT_OBJECT_0 + 3) continue;
    const HANDLE picture[] = {FEvtQuit, FEvtFlush, FSemPicture};
    const DWORD got = WaitForMultipleObjects(3, picture, FALSE, INFINITE);
    if (got == WAIT_OBJECT_0) break;
    if (got != WAIT_OBJECT_0 + 2) continue;  // a flush: handled on the next round
    TBCAutoLock l(&FObjectLock);
    FCurPicture = (FCurPicture + 1) % FPictureSlots;
    PresentSurface(FVideoSurface[std::size_t(FCurPicture)].Get());
    FTotalFrameDrawn = FFramesDrawn.load();
    InterlockedDecrement(reinterpret_cast<volatile LONG*>(&FUsedBuffer));
    // Counted before the test below, so the picture that completes a step is already timed like a
    // normal one if the clock is running.
    CountStep(false);
    std::int32_t wait = 0;
    LONGLONG sampleTime = 0;
    if (FRenderState == RENDER_STATE_STARTED && FStepCount.load() == 0) {
      IMFSample* sample = FMFSample[std::size_t(FCurPicture)].Get();
      LONGLONG now = 0;
      const bool timed = sample && SUCCEEDED(sample->GetSampleTime(&sampleTime));
      if (timed && ClockTime(now)) wait = WaitFor(sampleTime, now);
      if (timed) DetectFrameRate(sampleTime);
    }
    // Late, untimed, not started or still stepping: the thread signals itself and shows the next
    // picture as soon as the mixer has filled one.
    if (wait < 1) {
      FWaitTime = 0;
      UpdateStatistics();
      ++FFrames;
      SetEvent(FEvtPresent);
    } else {
      cancelTimer();
      FFrameTimerID = timeSetEvent(UINT(wait), FTimerPeriod, DWORD_PTR(FEvtFrameTimer), 0,
                                   TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
      UpdateStatistics();
      UpdateWaitTime(sampleTime);
    }
    // The slot is given back before the waiting notification is served, so that the fetch has a
    // slot to take.
    ReleaseSemaphore(FSemSlot, 1, nullptr);
    ServeWaitingSample();
    NotifyCompleteWhenDrained();
  }
  // A timer left running could signal FEvtFrameTimer after StopPresentThread has closed it.
  cancelTimer();
  timeEndPeriod(FTimerPeriod);
  if (task && AvRevertMmThreadCharacteristics) AvRevertMmThreadCharacteristics(task);
}
