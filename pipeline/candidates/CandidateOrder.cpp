/*
 * Pairs each candidate with whether it matches a type list exactly, then orders the pairs with a
 * quicksort that takes its ranking from a single comparison.
 */
#include "pipeline/candidates/CandidateOrder.h"

#include <utility>

int CompareSortFilters(const TSortFilter& a, const TSortFilter& b) {
  LONGLONG ma = a.pFilter->FMerit.Val, mb = b.pFilter->FMerit.Val;
  if (ma > mb) return -1;
  if (ma < mb) return 1;
  if (a.fExactMatch && !b.fExactMatch) return -1;
  if (b.fExactMatch && !a.fExactMatch) return 1;
  return 0;
}

void SortCandidates(TArrayOfSortFilter& items, int L, int R) {
  if (L < 0 || R >= int(items.size())) return;
  int i;
  do {
    i = L;
    int j = R;
    // A copy, since the swaps below may move the middle element while both scans still compare
    // against it.
    const TSortFilter pivot = items[size_t((L + R) / 2)];
    while (i <= j) {
      while (CompareSortFilters(items[size_t(i)], pivot) < 0) ++i;
      while (CompareSortFilters(items[size_t(j)], pivot) > 0) --j;
      if (i <= j) {
        std::swap(items[size_t(i)], items[size_t(j)]);
        ++i;
        --j;
      }
    }
    // The left part is sorted by recursion, the right part by another turn of the outer loop.
    if (L < j) SortCandidates(items, L, j);
    L = i;
  } while (i < R);
}

TArrayOfSortFilter SortedCandidates(const std::vector<TBaseGraphFilter*>& candidates, const TArrayOFGuid& List) {
  TArrayOfSortFilter items;
  for (TBaseGraphFilter* c : candidates) items.push_back({c, c->IsExactMatch(List)});
  if (items.size() > 1) SortCandidates(items, 0, int(items.size()) - 1);
  return items;
}
