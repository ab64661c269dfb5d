#include "platform/com/ComApi.h"

#include <QUuid>
#include <cstdlib>
#include <cstring>

namespace {
thread_local int initCount = 0;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(void*, DWORD) { return initCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (initCount > 0) --initCount;
}

void* CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }

void* CoTaskMemRealloc(void* p, SIZE_T size) {
  if (p && size == 0) {
    std::free(p);
    return nullptr;
  }
  return std::realloc(p, size ? size : 1);
}

void CoTaskMemFree(void* p) { std::free(p); }

LPOLESTR CoTaskMemAllocString(const QString& text) {
  const SIZE_T bytes = (SIZE_T(text.size()) + 1) * sizeof(OLECHAR);
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (!out) return nullptr;
  std::memcpy(out, text.utf16(), bytes - sizeof(OLECHAR));
  out[text.size()] = 0;
  return out;
}

QString FromOleStr(LPCOLESTR s) { return s ? QString::fromUtf16(s) : QString(); }

HRESULT CoCreateGuid(GUID* out) {
  if (!out) return E_INVALIDARG;
  const QUuid u = QUuid::createUuid();
  out->Data1 = u.data1;
  out->Data2 = u.data2;
  out->Data3 = u.data3;
  std::memcpy(out->Data4, u.data4, 8);
  return S_OK;
}
