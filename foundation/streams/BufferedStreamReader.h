#pragma once
// Read-only stream with one read buffer in front of another stream (owned).
#include "platform/vcl/Stream.h"
#include <cstring>
#include <memory>

class TBufferedStreamReader : public TStream {
 public:
  TBufferedStreamReader(TStream* Stream, std::int32_t BufferSize);
  ~TBufferedStreamReader() override;
  TBufferedStreamReader(const TBufferedStreamReader&) = delete;
  TBufferedStreamReader& operator=(const TBufferedStreamReader&) = delete;

  // Small reads inside the buffer are a bounds check and a copy; everything else goes the long way.
  std::int32_t Read(void* Buffer, std::int32_t Count) final {
    const std::int64_t off = FVirtualPosition - FBufferStartPosition;
    if (Count >= 0 && FVirtualPosition >= 0 && off >= 0 && off + Count <= FBufferReadSize &&
        FVirtualPosition + Count <= FSize) {
      std::memcpy(Buffer, FBuffer.get() + off, std::size_t(Count));
      FVirtualPosition += Count;
      return Count;
    }
    return ReadUnbuffered(static_cast<std::uint8_t*>(Buffer), Count);
  }
  std::int32_t Write(const void* Buffer, std::int32_t Count) final;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) final;

  std::int32_t BufferSize() const { return FBufferSize; }

 private:
  std::int32_t ReadUnbuffered(std::uint8_t* dst, std::int32_t Count);
  void RefreshSize();
  void FillBuffer();

  TStream* FStream;
  std::unique_ptr<std::uint8_t[]> FBuffer;
  std::int32_t FBufferSize;
  std::int32_t FBufferReadSize = 0;
  std::int64_t FBufferStartPosition;
  std::int64_t FVirtualPosition = 0;
  std::int64_t FSize = 0;
  std::uint32_t FOldClock = 0;
};
