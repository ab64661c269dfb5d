#pragma once
// Overflow-checked position arithmetic shared by the stream classes.
#include "platform/vcl/Stream.h"

class EIntOverflow : public Exception { using Exception::Exception; };

// A sum that does not fit raises instead of wrapping.
inline std::int64_t CheckedAdd64(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r)) throw EIntOverflow(QStringLiteral("Integer overflow"));
  return r;
}

// Seek target from the start (origin 0), the current position (1) or the end (2).
inline std::int64_t SeekTarget(std::int64_t offset, TSeekOrigin origin, std::int64_t current, std::int64_t size) {
  switch (origin) {
    case soBeginning: return offset;
    case soCurrent: return CheckedAdd64(current, offset);
    case soEnd: return CheckedAdd64(size, offset);
  }
  return current;
}
