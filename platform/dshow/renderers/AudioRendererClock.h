#pragma once
// The audio renderer's reference clock: while the renderer plays, the time comes from the sound
// device's played position; otherwise it runs on the monotonic system clock, continuing from
// where the audio left it. The system clock base keeps it from running backwards and serves
// the advises.
#include <cstdint>
#include <functional>
#include "platform/dshow/BCSystemClock.h"

class TAudioRendererClock : public TBCSystemClock {
 public:
  // True with the time (100 ns units) when the audio can tell it.
  using TAudioTime = std::function<bool(REFERENCE_TIME* t)>;
  // Monotonic nanoseconds.
  using TNowFunction = std::function<int64_t()>;

  TAudioRendererClock(IUnknown* outer, TAudioTime audioTime, TNowFunction now = nullptr);
  ~TAudioRendererClock() override;

  // Lets waiting advises look at the time again (after the audio moved on).
  void Poke() { WakeAdviseThread(); }

  REFERENCE_TIME GetPrivateTime() override;

 protected:
  // The audio may run a little slower or faster than the system clock the waits are measured in.
  std::int64_t MaxAdviseWaitNs() const override { return 5'000'000; }

 private:
  TAudioTime FAudioTime;
  TNowFunction FNow;
  REFERENCE_TIME FOffset = 0;  // added to the system time when the audio cannot tell
};
