#include "platform/dshow/renderers/AudioRendererClock.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {
int64_t steadyNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
// Advises look at the time at least this often: the audio may run a little slower or faster
// than the system clock the waits are measured in.
constexpr int64_t kMaxWaitNs = 5'000'000;
}  // namespace

TAudioRendererClock::TAudioRendererClock(IUnknown* outer, TAudioTime audioTime, TNowFunction now)
    : TBCUnknown(QStringLiteral("Audio renderer clock"), outer),
      FAudioTime(std::move(audioTime)),
      FNow(now ? std::move(now) : TNowFunction(steadyNs)) {
  FThread = std::thread([this] { ThreadLoop(); });
}

TAudioRendererClock::~TAudioRendererClock() {
  {
    std::lock_guard<std::mutex> g(FLock);
    FQuit = true;
  }
  FWake.notify_all();
  FThread.join();
}

HRESULT TAudioRendererClock::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IReferenceClock::iid) return GetInterface(static_cast<IReferenceClock*>(this), ppv);
  return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
}

REFERENCE_TIME TAudioRendererClock::CurrentTime(bool* moved) {
  const REFERENCE_TIME system = FNow() / 100;
  REFERENCE_TIME t = 0;
  if (FAudioTime && FAudioTime(&t)) {
    FOffset = t - system;
  } else {
    t = system + FOffset;
  }
  *moved = t > FLast;
  if (*moved) FLast = t;
  return FLast;
}

HRESULT TAudioRendererClock::GetTime(REFERENCE_TIME* pTime) {
  if (!pTime) return E_POINTER;
  std::lock_guard<std::mutex> g(FLock);
  bool moved = false;
  *pTime = CurrentTime(&moved);
  return moved ? S_OK : S_FALSE;
}

HRESULT TAudioRendererClock::AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                                        DWORD_PTR* pdwAdviseCookie) {
  if (!pdwAdviseCookie) return E_POINTER;
  *pdwAdviseCookie = 0;
  if (!hEvent) return E_INVALIDARG;
  const REFERENCE_TIME due = baseTime + streamTime;
  if (due <= 0 || due == std::numeric_limits<REFERENCE_TIME>::max()) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> g(FLock);
    *pdwAdviseCookie = FNextCookie++;
    FAdvises[*pdwAdviseCookie] = Advise{due, 0, TBCAMEvent::FromHandle(hEvent)};
  }
  FWake.notify_all();
  return S_OK;
}

HRESULT TAudioRendererClock::AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime,
                                            HSEMAPHORE hSemaphore, DWORD_PTR* pdwAdviseCookie) {
  if (!pdwAdviseCookie) return E_POINTER;
  *pdwAdviseCookie = 0;
  if (!hSemaphore || startTime <= 0 || periodTime <= 0) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> g(FLock);
    *pdwAdviseCookie = FNextCookie++;
    FAdvises[*pdwAdviseCookie] = Advise{startTime, periodTime, TBCAMEvent::FromHandle(hSemaphore)};
  }
  FWake.notify_all();
  return S_OK;
}

HRESULT TAudioRendererClock::Unadvise(DWORD_PTR dwAdviseCookie) {
  std::lock_guard<std::mutex> g(FLock);
  return FAdvises.erase(dwAdviseCookie) ? S_OK : S_FALSE;
}

void TAudioRendererClock::ThreadLoop() {
  std::unique_lock<std::mutex> l(FLock);
  while (!FQuit) {
    if (FAdvises.empty()) {
      FWake.wait(l);
      continue;
    }
    bool moved = false;
    const REFERENCE_TIME now = CurrentTime(&moved);
    REFERENCE_TIME next = std::numeric_limits<REFERENCE_TIME>::max();
    for (auto it = FAdvises.begin(); it != FAdvises.end();) {
      Advise& a = it->second;
      if (a.due <= now) {
        a.event->Set();
        if (a.period == 0) {
          it = FAdvises.erase(it);
          continue;
        }
        while (a.due <= now) a.due += a.period;
      }
      next = std::min(next, a.due);
      ++it;
    }
    if (FAdvises.empty()) continue;
    const int64_t waitNs = std::clamp<int64_t>((next - now) * 100, 1, kMaxWaitNs);
    FWake.wait_for(l, std::chrono::nanoseconds(waitNs));
  }
}
