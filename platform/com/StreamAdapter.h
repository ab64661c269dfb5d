#pragma once
// TStreamAdapter: an IStream over one of our TStreams, for code that hands a stream to a COM
// interface. With soOwned the adapter frees the stream when its last reference goes.
#include "platform/com/ComStream.h"
#include "platform/vcl/Stream.h"

enum class TStreamOwnership { soReference, soOwned };

class TStreamAdapter : public TComObject<TBCUnknown, IStream> {
 public:
  TStreamAdapter(TStream* stream, TStreamOwnership ownership = TStreamOwnership::soReference);
  ~TStreamAdapter() override;

  TStream* Stream() const { return FStream; }

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
  HRESULT SetSize(ULARGE_INTEGER newSize) override;
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
  HRESULT Commit(DWORD flags) override;
  HRESULT Revert() override;
  HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) override;
  HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) override;
  HRESULT Stat(STATSTG* stat, DWORD flags) override;
  HRESULT Clone(IStream** out) override;  // E_NOTIMPL: a TStream has one position

 private:
  TStream* FStream;
  TStreamOwnership FOwnership;
};

// The adapter as an IStream with the caller's only reference (nullptr for a nil stream).
ComPtr<IStream> MakeStreamAdapter(TStream* stream, TStreamOwnership ownership = TStreamOwnership::soReference);
