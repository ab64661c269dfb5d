#pragma once
// Reference clock on the monotonic system clock, in 100 ns units, with one-shot and periodic
// advises served by a thread of its own.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include "platform/dshow/BCSync.h"
#include "platform/dshow/BCUnknown.h"
#include "platform/dshow/FilterInterfaces.h"

class TBCSystemClock : public TBCUnknown, public IReferenceClock {
 public:
  TBCSystemClock(const char* name, IUnknown* outer, HRESULT* phr);
  ~TBCSystemClock() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT GetTime(REFERENCE_TIME* pTime) override;
  HRESULT AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                     DWORD_PTR* pdwAdviseCookie) override;
  HRESULT AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE hSemaphore,
                         DWORD_PTR* pdwAdviseCookie) override;
  HRESULT Unadvise(DWORD_PTR dwAdviseCookie) override;

  // The time the clock would give without the monotonic guard; a derived clock may give its own
  // and then calls StopAdviseThread in its destructor.
  virtual REFERENCE_TIME GetPrivateTime();
  // Moves the clock by delta (either way); advises follow the new time.
  void SetTimeDelta(REFERENCE_TIME delta);

 protected:
  // Ends the advise thread (started by the first advise); idempotent.
  void StopAdviseThread();
  // Lets waiting advises look at the time again (a derived clock whose time jumped).
  void WakeAdviseThread() { FWake.notify_all(); }
  // The longest the advise thread sleeps before it looks at the time again; a clock that does
  // not run at the system clock's pace answers something short.
  virtual std::int64_t MaxAdviseWaitNs() const { return INT64_MAX; }

 private:
  struct Advise {
    REFERENCE_TIME due;
    REFERENCE_TIME period;  // 0 for one-shot
    TBCAMEvent* event;
  };
  void ThreadLoop();
  REFERENCE_TIME Now() { return GetPrivateTime() + FDelta.load(); }
  void StartThreadLocked();

  std::mutex FMutex;
  std::condition_variable FWake;
  std::map<DWORD_PTR, Advise> FAdvises;
  DWORD_PTR FNextCookie = 1;
  REFERENCE_TIME FLastTime = 0;
  std::atomic<REFERENCE_TIME> FDelta{0};
  bool FQuit = false;
  std::thread FThread;
};
