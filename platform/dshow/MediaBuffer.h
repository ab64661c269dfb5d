#pragma once
// A media buffer for media objects: memory of its own, or pointed at the caller's bytes.
#include <vector>
#include "platform/com/ComObject.h"
#include "platform/dshow/DmoInterfaces.h"

class TMediaBuffer final : public TComObject<TBCUnknown, IMediaBuffer> {
 public:
  // capacity 0: no memory of its own until Point is called.
  explicit TMediaBuffer(DWORD capacity = 0) : TComObject(QStringLiteral("MediaBuffer")), FData(capacity) {}
  // The caller's bytes become the buffer (length and maximum), kept by the caller.
  void Point(BYTE* data, DWORD length) {
    FExternal = data;
    FLength = FMax = length;
  }
  HRESULT SetLength(DWORD length) override {
    if (length > maxLength()) return E_INVALIDARG;
    FLength = length;
    return S_OK;
  }
  HRESULT GetMaxLength(DWORD* maxLength) override {
    if (!maxLength) return E_POINTER;
    *maxLength = this->maxLength();
    return S_OK;
  }
  HRESULT GetBufferAndLength(BYTE** buffer, DWORD* length) override {
    if (!buffer && !length) return E_POINTER;
    if (buffer) *buffer = FExternal ? FExternal : FData.data();
    if (length) *length = FLength;
    return S_OK;
  }

 private:
  DWORD maxLength() const { return FExternal ? FMax : DWORD(FData.size()); }
  std::vector<BYTE> FData;
  BYTE* FExternal = nullptr;
  DWORD FLength = 0, FMax = 0;
};
