#pragma once
// File stream opened by a wide name whose size is re-read (at most every 2000 ms) while the
// file grows, so a download or recording can be played as it is written.
#include "platform/vcl/HandleStream.h"

class TMyWideFileStream : public THandleStream {
 public:
  // Mode fmCreate creates (replacing an old file); any other Mode opens an existing file.
  // Raises EFCreateError / EFOpenError with the run time's text.
  TMyWideFileStream(const QString& FileName, std::uint32_t Mode);
  // Wraps (and will close) an open handle; its size is not refreshed and stays 0.
  explicit TMyWideFileStream(THandle Handle);
  ~TMyWideFileStream() override;
  TMyWideFileStream(const TMyWideFileStream&) = delete;
  TMyWideFileStream& operator=(const TMyWideFileStream&) = delete;

  std::int64_t GetSize() override;

 private:
  std::int64_t ReadFileSize() const;

  std::int64_t FSize = 0;
  std::uint32_t FOldClock = 0;
  bool FResize = false;
};
