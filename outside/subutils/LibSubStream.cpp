/*
 * Answers class, language and timing queries from what the derived class supplies through ClassId,
 * Count and Times. Entries are numbered from 0 in those methods and from 1 here, and times change
 * between their ms and the interface's 100-ns units.
 */
#include "outside/subutils/LibSubStream.h"

#include "platform/com/ComApi.h"

HRESULT TLibSubStream::GetClassID(CLSID* classId) {
  if (!classId) return E_POINTER;
  *classId = ClassId();
  return S_OK;
}

HRESULT TLibSubStream::GetLanguageInfo(int i, char16_t** Name, int* Lcid) {
  if (!Name) return E_POINTER;
  *Name = nullptr;
  if (Lcid) *Lcid = 0;
  if (i != 0) return E_INVALIDARG;
  *Name = reinterpret_cast<char16_t*>(CoTaskMemAllocString(FLanguage));
  return *Name ? S_OK : E_OUTOFMEMORY;
}

int TLibSubStream::GetSubIndexAt(std::int64_t time, double) {
  const std::int64_t ms = time / 10000;
  int found = 0;
  for (int i = 0; i < Count(); ++i) {
    std::int64_t s = 0, e = 0;
    Times(i, s, e);
    if (s > ms) break;
    // No break here: of overlapping entries the one that starts last wins. The stop is exclusive.
    if (ms < e) found = i + 1;
  }
  return found;
}

HRESULT TLibSubStream::GetSubTimes(int index, std::int64_t* start, std::int64_t* stop) {
  if (!start || !stop) return E_POINTER;
  if (index < 1 || index > Count()) return E_INVALIDARG;
  std::int64_t s = 0, e = 0;
  Times(index - 1, s, e);
  *start = s * 10000;
  *stop = e * 10000;
  return S_OK;
}
