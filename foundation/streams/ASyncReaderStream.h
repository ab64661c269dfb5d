#pragma once
// A read-only, seekable TStream over an upstream IAsyncReader pin, for parsers that read with
// stream code. One thread at a time uses it.
#include "platform/dshow/SampleInterfaces.h"
#include "platform/vcl/Stream.h"

class TASyncReaderStream : public TStream {
 public:
  // Holds one reference on the reader.
  explicit TASyncReaderStream(IAsyncReader* async);
  ~TASyncReaderStream() override;
  TASyncReaderStream(const TASyncReaderStream&) = delete;
  TASyncReaderStream& operator=(const TASyncReaderStream&) = delete;

  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;

 private:
  // Total and available lengths, the total never below the available one.
  void AskLength(std::int64_t& total, std::int64_t& available);

  IAsyncReader* FpAsyncReader;
  std::int64_t FPosition = 0;
  std::int64_t FTotal = 0;
  std::int64_t FAvailable = 0;
};
