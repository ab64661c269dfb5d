#include "foundation/streams/ASyncReaderStream.h"

#include <algorithm>

TASyncReaderStream::TASyncReaderStream(IAsyncReader* async) : FpAsyncReader(async) {
  if (FpAsyncReader) FpAsyncReader->AddRef();
  AskLength(FTotal, FAvailable);
}

TASyncReaderStream::~TASyncReaderStream() {
  if (FpAsyncReader) FpAsyncReader->Release();
}

void TASyncReaderStream::AskLength(std::int64_t& total, std::int64_t& available) {
  LONGLONG t = 0, a = 0;
  if (!FpAsyncReader || FAILED(FpAsyncReader->Length(&t, &a))) t = a = 0;
  available = std::max<std::int64_t>(0, a);
  total = std::max<std::int64_t>(t, available);
}

std::int32_t TASyncReaderStream::Read(void* Buffer, std::int32_t Count) {
  if (Count <= 0 || !FpAsyncReader || !Buffer) return 0;
  std::int64_t count = Count;
  if (FAvailable < FTotal) {
    // Still arriving: read only what is there now.
    AskLength(FTotal, FAvailable);
    count = std::min(count, FAvailable - FPosition);
    if (count <= 0) return 0;
    // A failed read is no data, even while the source is incomplete.
    if (FpAsyncReader->SyncRead(FPosition, LONG(count), static_cast<BYTE*>(Buffer)) != S_OK) return 0;
  } else {
    const HRESULT hr = FpAsyncReader->SyncRead(FPosition, LONG(count), static_cast<BYTE*>(Buffer));
    if (hr == S_FALSE) {
      count = std::min(count, FTotal - FPosition);
      if (count <= 0) return 0;
    } else if (hr != S_OK) {
      return 0;
    }
  }
  FPosition += count;
  return std::int32_t(count);
}

std::int64_t TASyncReaderStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  std::int64_t total = 0, available = 0;
  AskLength(total, available);
  std::int64_t target = FPosition;
  switch (Origin) {
    case soBeginning: target = Offset; break;
    case soCurrent: target = FPosition + Offset; break;
    case soEnd: target = total + Offset; break;
  }
  target = std::clamp<std::int64_t>(target, 0, total);
  FPosition = target;
  return target;
}
