#pragma once
// Millisecond tick count used for the size refresh of growing files, with a seam for tests.
#include <cstdint>

using TStreamTickSource = std::uint32_t (*)();

// 32-bit millisecond tick count (wraps like the system's).
std::uint32_t StreamTickCount();
// Replaces the clock (tests); nullptr restores the system clock.
void SetStreamTickSource(TStreamTickSource source);

// Milliseconds between size re-reads of a stream that may still be growing.
constexpr std::int64_t StreamSizeRefreshInterval = 2000;

// True when more than the refresh interval lies between oldClock and now (either direction);
// then oldClock takes the current tick count.
bool StreamSizeRefreshDue(std::uint32_t& oldClock);
