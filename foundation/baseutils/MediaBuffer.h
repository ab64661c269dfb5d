#pragma once
// A byte buffer for media objects: a current and a maximum length, over memory it owns or over
// the caller's data without a copy. Its owners hold it with a reference count they set
// themselves (1 after creating it, 0 before freeing it), so that references outside objects take
// and drop never free it.
#include <atomic>
#include "platform/dshow/DmoInterfaces.h"

class TMediaBuffer : public IMediaBuffer {
 public:
  explicit TMediaBuffer(DWORD cbMaxLen);
  virtual ~TMediaBuffer();
  TMediaBuffer(const TMediaBuffer&) = delete;
  TMediaBuffer& operator=(const TMediaBuffer&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT SetLength(DWORD cbLength) override;
  HRESULT GetMaxLength(DWORD* pcbMaxLength) override;
  HRESULT GetBufferAndLength(BYTE** ppBuffer, DWORD* pcbLength) override;

  // Own: a copy of len bytes of data; else data itself (the caller keeps it alive). Length and
  // maximum become len either way.
  void SetOuterPointer(const BYTE* data, DWORD len, bool bOwn);
  void SetRefCount(LONG Count) { FRefCount = Count; }
  LONG RefCount() const { return FRefCount; }

  DWORD FLength = 0;
  DWORD FMaxLength = 0;
  bool FOwnMemory = false;
  BYTE* FData = nullptr;

 private:
  void freeData();
  std::atomic<LONG> FRefCount{0};
};
