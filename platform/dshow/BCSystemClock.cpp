/*
 * Turns a monotonic tick plus an adjustable delta into reference time, and sets events when that
 * time reaches a requested point. AdviseTime and AdvisePeriodic file entries in FAdvises under
 * rising cookies and start the thread; ThreadLoop sets what is due, then sleeps until the nearest
 * remaining entry or a wake. FMutex is held while GetPrivateTime runs, so an override of it must
 * not call GetTime.
 */
#include "platform/dshow/BCSystemClock.h"

#include <algorithm>
#include <chrono>
#include <limits>

TBCSystemClock::TBCSystemClock(const char* name, IUnknown* outer, HRESULT*)
    : TBCUnknown(QString::fromLatin1(name), outer) {}

TBCSystemClock::~TBCSystemClock() { StopAdviseThread(); }

void TBCSystemClock::StartThreadLocked() {
  // Started on first use, so that a derived clock is complete before the thread asks it the time.
  if (!FThread.joinable() && !FQuit) FThread = std::thread([this] { ThreadLoop(); });
}

void TBCSystemClock::StopAdviseThread() {
  std::thread t;
  {
    std::lock_guard<std::mutex> g(FMutex);
    FQuit = true;
    // Moved out under the lock but joined outside it, because ThreadLoop needs FMutex to see FQuit
    // and leave. A second call finds an empty thread and does nothing.
    t = std::move(FThread);
  }
  FWake.notify_all();
  if (t.joinable()) t.join();
}

HRESULT TBCSystemClock::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IReferenceClock::iid) return GetInterface(static_cast<IReferenceClock*>(this), ppv);
  return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
}

REFERENCE_TIME TBCSystemClock::GetPrivateTime() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100;
}

void TBCSystemClock::SetTimeDelta(REFERENCE_TIME delta) {
  {
    std::lock_guard<std::mutex> g(FMutex);
    FDelta += delta;
    // The last answer shifts too, or GetTime would hold the old time after a step back: at 1000
    // with a delta of -300 the clock goes on from about 700.
    FLastTime += delta;
  }
  FWake.notify_all();
}

HRESULT TBCSystemClock::GetTime(REFERENCE_TIME* pTime) {
  if (!pTime) return E_POINTER;
  std::lock_guard<std::mutex> g(FMutex);
  // Never runs backwards, and answers S_FALSE when the time has not moved since the last call.
  REFERENCE_TIME t = Now();
  HRESULT hr = S_OK;
  if (t <= FLastTime) {
    t = FLastTime;
    hr = S_FALSE;
  }
  FLastTime = t;
  *pTime = t;
  return hr;
}

HRESULT TBCSystemClock::AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                                   DWORD_PTR* pdwAdviseCookie) {
  if (!pdwAdviseCookie) return E_POINTER;
  *pdwAdviseCookie = 0;
  if (!hEvent) return E_INVALIDARG;
  const REFERENCE_TIME due = baseTime + streamTime;
  if (due <= 0 || due == std::numeric_limits<REFERENCE_TIME>::max()) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> g(FMutex);
    *pdwAdviseCookie = FNextCookie++;
    FAdvises[*pdwAdviseCookie] = Advise{due, 0, TBCAMEvent::FromHandle(hEvent)};
    StartThreadLocked();
  }
  FWake.notify_all();
  return S_OK;
}

HRESULT TBCSystemClock::AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE hSemaphore,
                                       DWORD_PTR* pdwAdviseCookie) {
  if (!pdwAdviseCookie) return E_POINTER;
  *pdwAdviseCookie = 0;
  if (!hSemaphore || startTime <= 0 || periodTime <= 0) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> g(FMutex);
    *pdwAdviseCookie = FNextCookie++;
    // The semaphore handle is used as a TBCAMEvent, so ticks nobody has waited for merge into one
    // signal instead of being counted.
    FAdvises[*pdwAdviseCookie] = Advise{startTime, periodTime, TBCAMEvent::FromHandle(hSemaphore)};
    StartThreadLocked();
  }
  FWake.notify_all();
  return S_OK;
}

HRESULT TBCSystemClock::Unadvise(DWORD_PTR dwAdviseCookie) {
  std::lock_guard<std::mutex> g(FMutex);
  return FAdvises.erase(dwAdviseCookie) ? S_OK : S_FALSE;
}

void TBCSystemClock::ThreadLoop() {
  std::unique_lock<std::mutex> l(FMutex);
  while (!FQuit) {
    const REFERENCE_TIME now = Now();
    REFERENCE_TIME next = std::numeric_limits<REFERENCE_TIME>::max();
    for (auto it = FAdvises.begin(); it != FAdvises.end();) {
      Advise& a = it->second;
      if (a.due <= now) {
        a.event->Set();
        // Missed periods give a single Set: with due 100, period 50 and now 220, due moves through
        // 150 and 200 to 250.
        if (a.period > 0) {
          while (a.due <= now) a.due += a.period;
        } else {
          it = FAdvises.erase(it);
          continue;
        }
      }
      next = std::min(next, a.due);
      ++it;
    }
    if (next == std::numeric_limits<REFERENCE_TIME>::max()) {
      FWake.wait(l);
    } else {
      // Clock units become nanoseconds, so 5 units wait 500 ns. The wait releases FMutex, which
      // lets new advises in.
      FWake.wait_for(l, std::chrono::nanoseconds(std::clamp<std::int64_t>((next - now) * 100, 1, MaxAdviseWaitNs())));
    }
  }
}
