#include "platform/dshow/renderers/AudioRendererClock.h"

#include <chrono>

namespace {
int64_t steadyNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

TAudioRendererClock::TAudioRendererClock(IUnknown* outer, TAudioTime audioTime, TNowFunction now)
    : TBCSystemClock("Audio renderer clock", outer, nullptr),
      FAudioTime(std::move(audioTime)),
      FNow(now ? std::move(now) : TNowFunction(steadyNs)) {}

TAudioRendererClock::~TAudioRendererClock() { StopAdviseThread(); }

// Called with the clock's lock held, so the offset needs no lock of its own.
REFERENCE_TIME TAudioRendererClock::GetPrivateTime() {
  const REFERENCE_TIME system = FNow() / 100;
  REFERENCE_TIME t = 0;
  if (FAudioTime && FAudioTime(&t)) {
    FOffset = t - system;
    return t;
  }
  return system + FOffset;
}
