/*
 * Supplies millisecond ticks, from a replaceable source or the system, and decides when a file
 * size is old enough to read again.
 */
#include "foundation/streams/StreamClock.h"
#include "platform/win32/Time.h"
#include <atomic>
#include <cstdlib>

namespace {
std::atomic<TStreamTickSource> tickSource{nullptr};
}  // namespace

std::uint32_t StreamTickCount() {
  TStreamTickSource source = tickSource.load(std::memory_order_relaxed);
  return source ? source() : std::uint32_t(GetTickCount());
}

void SetStreamTickSource(TStreamTickSource source) { tickSource.store(source); }

bool StreamSizeRefreshDue(std::uint32_t& oldClock) {
  const std::uint32_t now = StreamTickCount();
  // Widened to 64 bits, a wrapped counter looks far away and counts as due; a gap of exactly 2000
  // does not.
  if (std::llabs(std::int64_t(now) - std::int64_t(oldClock)) <= StreamSizeRefreshInterval) return false;
  oldClock = now;
  return true;
}
