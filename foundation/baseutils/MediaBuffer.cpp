/*
 * Keeps one pointer with a current and a maximum length, and FOwnMemory decides whether freeData
 * may free that pointer. The constructor and SetOuterPointer set all of these together, while
 * SetLength moves only the current length.
 */
#include "foundation/baseutils/MediaBuffer.h"

#include <cstdlib>
#include <cstring>

TMediaBuffer::TMediaBuffer(DWORD cbMaxLen) : FMaxLength(cbMaxLen) {
  if (cbMaxLen) {
    FData = static_cast<BYTE*>(std::calloc(cbMaxLen, 1));
    FOwnMemory = FData != nullptr;
    // After a failed allocation the maximum drops to 0, so SetLength refuses any non-zero length.
    if (!FData) FMaxLength = 0;
  }
}

TMediaBuffer::~TMediaBuffer() { freeData(); }

void TMediaBuffer::freeData() {
  if (FOwnMemory) std::free(FData);
  FData = nullptr;
  FOwnMemory = false;
}

HRESULT TMediaBuffer::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IMediaBuffer::iid) return E_NOINTERFACE;
  *ppv = static_cast<IMediaBuffer*>(this);
  AddRef();
  return S_OK;
}

ULONG TMediaBuffer::AddRef() { return ULONG(++FRefCount); }

ULONG TMediaBuffer::Release() {
  const LONG n = --FRefCount;
  if (n == 0) delete this;
  // A Release at count 0 goes to -1, which neither deletes nor shows: the caller gets 0.
  return ULONG(n < 0 ? 0 : n);
}

HRESULT TMediaBuffer::SetLength(DWORD cbLength) {
  if (cbLength > FMaxLength) return E_INVALIDARG;
  FLength = cbLength;
  return S_OK;
}

HRESULT TMediaBuffer::GetMaxLength(DWORD* pcbMaxLength) {
  if (!pcbMaxLength) return E_POINTER;
  *pcbMaxLength = FMaxLength;
  return S_OK;
}

HRESULT TMediaBuffer::GetBufferAndLength(BYTE** ppBuffer, DWORD* pcbLength) {
  if (!ppBuffer || !pcbLength) return E_POINTER;
  *ppBuffer = FData;
  *pcbLength = FLength;
  return S_OK;
}

void TMediaBuffer::SetOuterPointer(const BYTE* data, DWORD len, bool bOwn) {
  freeData();
  if (bOwn) {
    // At least one byte is requested, so an owned copy of zero bytes still has a non-null pointer.
    FData = static_cast<BYTE*>(std::malloc(len ? len : 1));
    if (FData && len) std::memcpy(FData, data, len);
    FOwnMemory = FData != nullptr;
  } else {
    FData = const_cast<BYTE*>(data);
  }
  // Only a failed copy yields 0; borrowed data takes len as given, even with a null pointer.
  FLength = FMaxLength = FData || !bOwn ? len : 0;
}
