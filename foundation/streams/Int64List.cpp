/*
 * Stores the items in one owned array that is reallocated as it fills. Add asks Grow for room,
 * Grow picks a step, and SetCapacity copies the items and enforces the size limits. Index and
 * capacity errors leave through Error before anything is changed.
 */
#include "foundation/streams/Int64List.h"
#include "foundation/streams/StreamPositions.h"
#include <algorithm>

TInt64List::~TInt64List() { Clear(); }

void TInt64List::Error(const char* msg, std::int64_t data) {
  throw EListError(QString::fromLatin1(msg).arg(data));
}

std::int32_t TInt64List::Add(std::int64_t Item) {
  if (FCount == FCapacity) Grow();
  FList[FCount] = Item;
  return FCount++;
}

std::int64_t TInt64List::Get(std::int32_t Index) const {
  if (Index < 0 || Index >= FCount) Error("List index out of bounds (%1)", Index);
  return FList[Index];
}

void TInt64List::Put(std::int32_t Index, std::int64_t Item) {
  if (Index < 0 || Index >= FCount) Error("List index out of bounds (%1)", Index);
  FList[Index] = Item;
}

void TInt64List::Clear() {
  // The count drops first, because SetCapacity refuses a capacity below it.
  FCount = 0;
  SetCapacity(0);
}

void TInt64List::SetCapacity(std::int32_t NewCapacity) {
  if (NewCapacity < FCount || NewCapacity > MaxListSize) Error("List capacity out of bounds (%1)", NewCapacity);
  if (NewCapacity == FCapacity) return;
  std::unique_ptr<std::int64_t[]> list;
  if (NewCapacity > 0) {
    list.reset(new std::int64_t[std::size_t(NewCapacity)]);
    std::copy_n(FList.get(), FCount, list.get());
  }
  FList = std::move(list);
  FCapacity = NewCapacity;
}

void TInt64List::Grow() {
  // From empty the capacity goes 4, 8, 12, 28; at 76 a quarter is added, giving 95. At MaxListSize
  // the target is one too many, so SetCapacity raises.
  std::int32_t delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
  // Near the top the step is cut so that the list ends at the largest legal capacity.
  SetCapacity(std::int32_t(std::min<std::int64_t>(std::int64_t(FCapacity) + delta,
                                                  FCapacity == MaxListSize ? MaxListSize + 1LL : MaxListSize)));
}
