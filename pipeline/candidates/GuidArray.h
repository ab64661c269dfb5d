#pragma once
// Media-type lists of candidate filters, stored flat as (major type, subtype) pairs, and the
// 64-bit merit that ranks candidates.
#include <initializer_list>
#include <vector>
#include "platform/win32/Guid.h"

using TArrayOFGuid = std::vector<GUID>;

class TGUIDArray {
 public:
  TGUIDArray() = default;
  TGUIDArray(std::initializer_list<GUID> guids) : FList(guids) {}

  void Add(const GUID& iid) { FList.push_back(iid); }
  void AddArray(std::initializer_list<GUID> aIID) { FList.insert(FList.end(), aIID); }
  void AddArray(const TArrayOFGuid& aIID) { FList.insert(FList.end(), aIID.begin(), aIID.end()); }
  // nil adds nothing.
  void AddList(const TGUIDArray* List) {
    if (List) AddArray(List->FList);
  }
  void Clear() { FList.clear(); }
  int Count() const { return int(FList.size()); }
  // The index must be in range.
  const GUID& Items(int Index) const { return FList.at(size_t(Index)); }
  void SetItems(int Index, const GUID& g) { FList.at(size_t(Index)) = g; }
  const TArrayOFGuid& List() const { return FList; }
  TArrayOFGuid& List() { return FList; }

 private:
  TArrayOFGuid FList;
};

// A registry merit (32 bits) sits in bits 16-47; the top 16 bits rank the system's own
// preferences above every registered merit. Compared as signed 64-bit numbers.
struct TLongMerit {
  LONGLONG Val = 0;

  WORD low() const { return WORD(ULONGLONG(Val) & 0xFFFF); }
  DWORD mid() const { return DWORD((ULONGLONG(Val) >> 16) & 0xFFFFFFFFu); }
  WORD high() const { return WORD(ULONGLONG(Val) >> 48); }
  void SetLow(WORD v) { Val = LONGLONG((ULONGLONG(Val) & ~0xFFFFull) | v); }
  void SetMid(DWORD v) { Val = LONGLONG((ULONGLONG(Val) & ~(0xFFFFFFFFull << 16)) | (ULONGLONG(v) << 16)); }
  void SetHigh(WORD v) { Val = LONGLONG((ULONGLONG(Val) & 0xFFFFFFFFFFFFull) | (ULONGLONG(v) << 48)); }
};

constexpr LONGLONG MakeLongMerit(DWORD m) { return LONGLONG(m) * 65536; }

// Do not use this candidate.
inline constexpr LONGLONG MeritDoNotUse = MakeLongMerit(0x200000);
// Take the merit from the filter's registration.
inline constexpr LONGLONG MeritUseRegistered = MakeLongMerit(0x200001);
// Above every merit a registration can carry.
inline constexpr LONGLONG MeritAboveSystem = LONGLONG(1) << 48;
