#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/StreamClock.h"
#include "foundation/streams/StreamPositions.h"
#include <algorithm>

TBufferedStreamReader::TBufferedStreamReader(TStream* Stream, std::int32_t BufferSize)
    : FStream(Stream), FBufferSize(BufferSize), FBufferStartPosition(-std::int64_t(BufferSize)) {
  if (BufferSize <= 0) {
    delete Stream;
    throw EStreamError(QStringLiteral("Invalid buffer size"));
  }
  try {
    FSize = FStream->GetSize();
    FBuffer.reset(new std::uint8_t[std::size_t(BufferSize)]);
  } catch (...) {
    delete Stream;
    throw;
  }
  FOldClock = StreamTickCount();
}

TBufferedStreamReader::~TBufferedStreamReader() { delete FStream; }

std::int32_t TBufferedStreamReader::Write(const void*, std::int32_t) {
  throw EWriteError(QStringLiteral("Internal Error: class can not write."));
}

void TBufferedStreamReader::RefreshSize() {
  if (StreamSizeRefreshDue(FOldClock)) FSize = FStream->GetSize();
}

std::int64_t TBufferedStreamReader::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case soBeginning:
      FVirtualPosition = Offset;
      break;
    case soCurrent:
      FVirtualPosition = CheckedAdd64(FVirtualPosition, Offset);
      break;
    case soEnd:
      // Only the end-relative form uses the size, so only it pays for the refresh.
      RefreshSize();
      FVirtualPosition = CheckedAdd64(FSize, Offset);
      break;
  }
  return FVirtualPosition;
}

void TBufferedStreamReader::FillBuffer() {
  FBufferStartPosition = FStream->GetPosition();
  try {
    FBufferReadSize = std::max(0, FStream->Read(FBuffer.get(), FBufferSize));
  } catch (...) {
    FBufferReadSize = 0;
    FBufferStartPosition = -std::int64_t(FBufferSize);
    throw;
  }
}

std::int32_t TBufferedStreamReader::ReadUnbuffered(std::uint8_t* dst, std::int32_t Count) {
  if (FVirtualPosition < 0 || Count < 0) return 0;
  RefreshSize();
  if (FVirtualPosition >= FSize) return 0;
  const std::int32_t n = std::int32_t(std::min<std::int64_t>(Count, FSize - FVirtualPosition));

  // The part of the request the buffer already holds.
  std::int64_t a = FBufferStartPosition + FBufferReadSize - FVirtualPosition;
  if (a < 0 || a > FBufferReadSize) a = 0;
  a = std::min<std::int64_t>(a, n);
  if (a > 0) std::memcpy(dst, FBuffer.get() + (FVirtualPosition - FBufferStartPosition), std::size_t(a));

  std::int32_t done = std::int32_t(a);
  const std::int32_t r = n - done;
  if (r > 0) {
    FStream->Seek(FVirtualPosition + done, soBeginning);
    const std::int32_t direct = r / FBufferSize * FBufferSize;
    const std::int32_t t = r - direct;
    bool shortRead = false;
    if (direct > 0) {
      const std::int32_t got = std::max(0, FStream->Read(dst + done, direct));
      done += got;
      shortRead = got < direct;
    }
    // A short read means the data ends early: hand out only what really came.
    if (t > 0 && !shortRead) {
      FillBuffer();
      const std::int32_t c = std::min(t, FBufferReadSize);
      std::memcpy(dst + done, FBuffer.get(), std::size_t(c));
      done += c;
    }
  }
  FVirtualPosition += done;
  return done;
}
