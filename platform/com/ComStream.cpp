#include "platform/com/ComStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

HRESULT CopyStreamTo(IStream* source, IStream* target, ULONGLONG cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) {
  if (pcbRead) pcbRead->QuadPart = 0;
  if (pcbWritten) pcbWritten->QuadPart = 0;
  if (!source || !target) return STG_E_INVALIDPOINTER;
  BYTE buffer[64 * 1024];
  ULONGLONG totalRead = 0, totalWritten = 0;
  HRESULT hr = S_OK;
  while (totalRead < cb) {
    const ULONG want = ULONG(std::min<ULONGLONG>(sizeof buffer, cb - totalRead));
    ULONG got = 0;
    hr = source->Read(buffer, want, &got);
    if (FAILED(hr) || got == 0) break;
    totalRead += got;
    ULONG put = 0;
    hr = target->Write(buffer, got, &put);
    totalWritten += put;
    if (FAILED(hr)) break;
    if (put < got) {
      hr = STG_E_MEDIUMFULL;
      break;
    }
  }
  if (pcbRead) pcbRead->QuadPart = totalRead;
  if (pcbWritten) pcbWritten->QuadPart = totalWritten;
  return FAILED(hr) ? hr : S_OK;
}

namespace {
// Larger sizes are refused rather than zero-filled into memory.
constexpr ULONGLONG kMaxMemoryStreamSize = 0x7FFFFFFF;

struct SharedBytes {
  std::mutex lock;
  std::vector<BYTE> bytes;
};

class TMemoryStream final : public TComObject<TBCUnknown, IStream> {
 public:
  explicit TMemoryStream(std::shared_ptr<SharedBytes> data, ULONGLONG position = 0)
      : TComObject(QStringLiteral("MemoryStream")), FData(std::move(data)), FPosition(position) {}

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    std::lock_guard g(FData->lock);
    const auto& b = FData->bytes;
    ULONG n = 0;
    if (FPosition < b.size()) n = ULONG(std::min<ULONGLONG>(cb, b.size() - FPosition));
    if (n) std::memcpy(pv, b.data() + FPosition, n);
    FPosition += n;
    if (pcbRead) *pcbRead = n;
    return S_OK;
  }

  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    if (cb == 0) return S_OK;
    std::lock_guard g(FData->lock);
    auto& b = FData->bytes;
    const ULONGLONG end = FPosition + cb;
    if (end > kMaxMemoryStreamSize) return STG_E_MEDIUMFULL;
    try {
      if (end > b.size()) b.resize(std::size_t(end));
    } catch (const std::bad_alloc&) {
      return STG_E_MEDIUMFULL;
    }
    std::memcpy(b.data() + FPosition, pv, cb);
    FPosition = end;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    std::lock_guard g(FData->lock);
    LONGLONG base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = LONGLONG(FPosition); break;
      case STREAM_SEEK_END: base = LONGLONG(FData->bytes.size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    LONGLONG target;
    if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
    FPosition = ULONGLONG(target);
    if (newPosition) newPosition->QuadPart = FPosition;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER newSize) override {
    std::lock_guard g(FData->lock);
    if (newSize.QuadPart > kMaxMemoryStreamSize) return STG_E_MEDIUMFULL;
    try {
      FData->bytes.resize(std::size_t(newSize.QuadPart));
    } catch (const std::bad_alloc&) {
      return STG_E_MEDIUMFULL;
    }
    return S_OK;
  }

  HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
    return CopyStreamTo(this, target, cb.QuadPart, pcbRead, pcbWritten);
  }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->grfMode = STGM_READWRITE;
    std::lock_guard g(FData->lock);
    stat->cbSize.QuadPart = FData->bytes.size();
    return S_OK;
  }

  HRESULT Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    ULONGLONG position;
    {
      std::lock_guard g(FData->lock);
      position = FPosition;
    }
    return CreateComObject<TMemoryStream>(IID_IStream, reinterpret_cast<void**>(out), FData, position);
  }

 private:
  std::shared_ptr<SharedBytes> FData;
  ULONGLONG FPosition;  // guarded by FData->lock
};
}  // namespace

HRESULT CreateMemoryStream(const void* data, SIZE_T size, IStream** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!data && size) return E_INVALIDARG;
  auto shared = std::make_shared<SharedBytes>();
  try {
    if (size) shared->bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return CreateComObject<TMemoryStream>(IID_IStream, reinterpret_cast<void**>(out), std::move(shared));
}
