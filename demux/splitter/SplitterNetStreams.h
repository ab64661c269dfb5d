#pragma once
// The streams Load reads an http or https address through: the transfer itself, pulled as it
// arrives, and a read-ahead cache over it that moves only within what it holds.
#include <QString>
#include "foundation/streams/CachedStream.h"
#include "platform/net/WinInet.h"
#include "platform/vcl/Stream.h"

class THTTPTempStream : public TStream {
 public:
  // Raises EFOpenError ("Cannot open file \"%s\". %s") when the address cannot be opened.
  explicit THTTPTempStream(const QString& url);
  ~THTTPTempStream() override;
  THTTPTempStream(const THTTPTempStream&) = delete;
  THTTPTempStream& operator=(const THTTPTempStream&) = delete;
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return 0; }
  std::int64_t GetSize() override { return 0; }
  // Ends the transfer: a read waiting for data returns.
  void Cancel() { InternetCancelTransfer(Furl); }

 private:
  HINTERNET Finet = nullptr;
  HINTERNET Furl = nullptr;
};

class TStreammingCachedStream : public TCachedStream {
 public:
  TStreammingCachedStream(TStream* stream, std::int32_t cacheSize, HWND han);
  // An HTTP transfer is ended first, so that the cache's thread is not held in a read.
  ~TStreammingCachedStream() override;
  std::int64_t GetSize() override { return 0; }
  // From the end, or to before the oldest cached byte: refused with 0 (the parsers take it as a
  // failed seek).
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

 private:
  THTTPTempStream* FHttp;
};
