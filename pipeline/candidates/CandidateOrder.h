#pragma once
// The order in which a graph builder tries candidates: higher merit first, and at equal merit
// an exact media-type match before a match through a wildcard.
#include <vector>
#include "pipeline/candidates/GraphFilters.h"

struct TSortFilter {
  TBaseGraphFilter* pFilter = nullptr;
  bool fExactMatch = false;
};
using TArrayOfSortFilter = std::vector<TSortFilter>;

// Negative when a goes before b, positive when after, 0 when they rank equal.
int CompareSortFilters(const TSortFilter& a, const TSortFilter& b);
// Quicksort of items[L..R] (not stable: equal entries end up where this procedure puts them).
void SortCandidates(TArrayOfSortFilter& items, int L, int R);
// The candidates with their exact-match flags for List, sorted when there is more than one.
TArrayOfSortFilter SortedCandidates(const std::vector<TBaseGraphFilter*>& candidates, const TArrayOFGuid& List);
