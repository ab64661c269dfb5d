#include "platform/com/StreamAdapter.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr ULONG kMaxChunk = ULONG(std::numeric_limits<std::int32_t>::max());
}

TStreamAdapter::TStreamAdapter(TStream* stream, TStreamOwnership ownership)
    : TComObject(QStringLiteral("StreamAdapter")), FStream(stream), FOwnership(ownership) {}

TStreamAdapter::~TStreamAdapter() {
  if (FOwnership == TStreamOwnership::soOwned) delete FStream;
}

// TStream counts are 32-bit signed: larger requests move in several calls.
HRESULT TStreamAdapter::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (pcbRead) *pcbRead = 0;
  if (!pv && cb) return STG_E_INVALIDPOINTER;
  if (!FStream) return STG_E_READFAULT;
  ULONG done = 0;
  try {
    while (done < cb) {
      const ULONG want = std::min(cb - done, kMaxChunk);
      const std::int32_t got = FStream->Read(static_cast<BYTE*>(pv) + done, std::int32_t(want));
      if (got <= 0) break;
      done += ULONG(got);
      if (ULONG(got) < want) break;
    }
  } catch (...) {
    if (pcbRead) *pcbRead = done;
    return STG_E_READFAULT;
  }
  if (pcbRead) *pcbRead = done;
  return S_OK;
}

HRESULT TStreamAdapter::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
  if (pcbWritten) *pcbWritten = 0;
  if (!pv && cb) return STG_E_INVALIDPOINTER;
  if (!FStream) return STG_E_WRITEFAULT;
  ULONG done = 0;
  try {
    while (done < cb) {
      const ULONG want = std::min(cb - done, kMaxChunk);
      const std::int32_t put = FStream->Write(static_cast<const BYTE*>(pv) + done, std::int32_t(want));
      if (put <= 0) break;
      done += ULONG(put);
      if (ULONG(put) < want) break;
    }
  } catch (...) {
    if (pcbWritten) *pcbWritten = done;
    return STG_E_WRITEFAULT;
  }
  if (pcbWritten) *pcbWritten = done;
  return done == cb ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT TStreamAdapter::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
  if (!FStream || origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
  try {
    const std::int64_t pos = FStream->Seek(move.QuadPart, TSeekOrigin(origin));
    if (pos < 0) return STG_E_INVALIDFUNCTION;
    if (newPosition) newPosition->QuadPart = ULONGLONG(pos);
  } catch (...) {
    return STG_E_INVALIDFUNCTION;
  }
  return S_OK;
}

HRESULT TStreamAdapter::SetSize(ULARGE_INTEGER newSize) {
  if (!FStream || newSize.QuadPart > ULONGLONG(std::numeric_limits<std::int64_t>::max())) return STG_E_INVALIDFUNCTION;
  try {
    FStream->SetSize(std::int64_t(newSize.QuadPart));
  } catch (...) {
    return STG_E_MEDIUMFULL;
  }
  return S_OK;
}

HRESULT TStreamAdapter::CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) {
  return CopyStreamTo(this, target, cb.QuadPart, pcbRead, pcbWritten);
}

HRESULT TStreamAdapter::Commit(DWORD) { return S_OK; }
HRESULT TStreamAdapter::Revert() { return STG_E_INVALIDFUNCTION; }
HRESULT TStreamAdapter::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }
HRESULT TStreamAdapter::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

HRESULT TStreamAdapter::Stat(STATSTG* stat, DWORD) {
  if (!stat) return STG_E_INVALIDPOINTER;
  std::memset(stat, 0, sizeof *stat);
  stat->type = STGTY_STREAM;
  stat->grfMode = STGM_READWRITE;
  if (!FStream) return STG_E_ACCESSDENIED;
  try {
    stat->cbSize.QuadPart = ULONGLONG(std::max<std::int64_t>(0, FStream->GetSize()));
  } catch (...) {
    return STG_E_ACCESSDENIED;
  }
  return S_OK;
}

HRESULT TStreamAdapter::Clone(IStream** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

ComPtr<IStream> MakeStreamAdapter(TStream* stream, TStreamOwnership ownership) {
  if (!stream) return nullptr;
  return MakeComObject<IStream, TStreamAdapter>(stream, ownership);
}
