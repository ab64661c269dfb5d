#pragma once
// Numbers computed from a file's fields, truncated and held within the type (NaN gives 0):
// a damaged field must not make a conversion undefined.
#include <cstdint>
#include <limits>

template <typename T>
T ClampedCast(double v) {
  if (!(v == v)) return 0;
  const double lo = double(std::numeric_limits<T>::min()), hi = double(std::numeric_limits<T>::max());
  return v <= lo ? std::numeric_limits<T>::min() : v >= hi ? std::numeric_limits<T>::max() : T(v);
}
