#pragma once
// Sets a value for a scope and restores the old one on every way out.
#include <atomic>

template <class T>
class TRestore {
 public:
  TRestore(T& ref, T value) : FRef(ref), FOld(ref) { FRef = value; }
  ~TRestore() { FRef = FOld; }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

 private:
  T& FRef;
  T FOld;
};
template <class T>
class TRestore<std::atomic<T>> {
 public:
  TRestore(std::atomic<T>& ref, T value) : FRef(ref), FOld(ref.exchange(value)) {}
  ~TRestore() { FRef = FOld; }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

 private:
  std::atomic<T>& FRef;
  T FOld;
};
