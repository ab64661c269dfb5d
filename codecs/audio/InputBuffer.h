#pragma once
// The growing input buffer of the wrappers that find frames themselves: 16 MiB at first, ten
// times the filled length when an append would pass a tenth of its size. Its bytes are not
// cleared: memory is taken only where the stream's bytes are written.
#include <cstdint>
#include <cstring>
#include <vector>
#include "platform/win32/UninitialisedAllocator.h"

class TAudioInputBuffer {
 public:
  void Allocate() {
    FData.clear();
    FData.resize(16 * 1024 * 1024);
    FFilled = 0;
  }
  void Append(const std::uint8_t* p, size_t n) {
    if (FData.size() / 10 < FFilled + n) FData.resize((FFilled + n) * 10);
    if (n) std::memcpy(FData.data() + FFilled, p, n);
    FFilled += n;
  }
  // Keeps the n bytes at from (inside the buffer) as its start.
  void Keep(const std::uint8_t* from, size_t n) {
    if (n) std::memmove(FData.data(), from, n);
    FFilled = n;
  }
  void Clear() { FFilled = 0; }
  std::uint8_t* data() { return FData.data(); }
  size_t filled() const { return FFilled; }
  size_t capacity() const { return FData.size(); }

 private:
  std::vector<std::uint8_t, TUninitialisedAllocator<std::uint8_t>> FData;
  size_t FFilled = 0;
};
