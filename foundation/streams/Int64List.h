/*
 * Hands out items by value through bounds-checked calls, so a caller holds no pointer that a
 * reallocation could leave dangling. Add appends, while Put only replaces an item that exists.
 */
#pragma once
// Growable list of 64-bit signed integers.
#include <cstdint>
#include <memory>

class TInt64List {
 public:
  TInt64List() = default;
  TInt64List(const TInt64List&) = delete;
  TInt64List& operator=(const TInt64List&) = delete;
  virtual ~TInt64List();

  // Raises the list error; msg holds one %1 for the value.
  [[noreturn]] static void Error(const char* msg, std::int64_t data);
  std::int32_t Add(std::int64_t Item);
  std::int64_t Get(std::int32_t Index) const;
  void Put(std::int32_t Index, std::int64_t Item);
  virtual void Clear();

  std::int64_t operator[](std::int32_t Index) const { return Get(Index); }
  std::int32_t Count() const { return FCount; }
  std::int32_t Capacity() const { return FCapacity; }
  void SetCapacity(std::int32_t NewCapacity);

  static constexpr std::int32_t MaxListSize = 134217727;

 protected:
  virtual void Grow();

 private:
  std::unique_ptr<std::int64_t[]> FList;
  // Slots from FCount up to FCapacity are uninitialized, and 0 <= FCount <= FCapacity <=
  // MaxListSize holds between calls.
  std::int32_t FCount = 0;
  std::int32_t FCapacity = 0;
};
