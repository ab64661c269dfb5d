#pragma once
// The audio renderer's reference clock: while the renderer plays, the time comes from the sound
// device's played position; otherwise it runs on the monotonic system clock, continuing from
// where the audio left it. It never runs backwards. Advises are served by a thread of its own.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include "platform/dshow/BCSync.h"
#include "platform/dshow/BCUnknown.h"
#include "platform/dshow/FilterInterfaces.h"

class TAudioRendererClock : public TBCUnknown, public IReferenceClock {
 public:
  // True with the time (100 ns units) when the audio can tell it.
  using TAudioTime = std::function<bool(REFERENCE_TIME* t)>;
  // Monotonic nanoseconds.
  using TNowFunction = std::function<int64_t()>;

  TAudioRendererClock(IUnknown* outer, TAudioTime audioTime, TNowFunction now = nullptr);
  ~TAudioRendererClock() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT GetTime(REFERENCE_TIME* pTime) override;
  HRESULT AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                     DWORD_PTR* pdwAdviseCookie) override;
  HRESULT AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE hSemaphore,
                         DWORD_PTR* pdwAdviseCookie) override;
  HRESULT Unadvise(DWORD_PTR dwAdviseCookie) override;
  // Lets waiting advises look at the time again (after the audio moved on).
  void Poke() { FWake.notify_all(); }

 private:
  struct Advise {
    REFERENCE_TIME due;
    REFERENCE_TIME period;  // 0 for one-shot
    TBCAMEvent* event;
  };
  REFERENCE_TIME CurrentTime(bool* moved);  // with FLock held
  void ThreadLoop();

  TAudioTime FAudioTime;
  TNowFunction FNow;
  std::mutex FLock;
  std::condition_variable FWake;
  std::map<DWORD_PTR, Advise> FAdvises;
  DWORD_PTR FNextCookie = 1;
  REFERENCE_TIME FLast = 0;
  REFERENCE_TIME FOffset = 0;  // added to the system time when the audio cannot tell
  bool FQuit = false;
  std::thread FThread;  // started last, once everything above exists
};
