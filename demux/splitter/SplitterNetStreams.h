#pragma once
// The streams Load reads an http or https address through: the transfer itself, pulled as it
// arrives, and a read-ahead cache over it that moves only within what it holds.
#include <QString>
#include "foundation/streams/CachedStream.h"
#include "platform/net/WinInet.h"
#include "platform/vcl/Stream.h"
#include <chrono>
#include <map>
#include <mutex>

// The read-ahead cache Load puts over an http transfer.
constexpr std::int32_t HttpStreamCacheSize = 0x500000;

class THTTPTempStream : public TStream {
 public:
  // Raises EFOpenError ("Cannot open file \"%s\". %s") when the address cannot be opened.
  explicit THTTPTempStream(const QString& url);
  // Takes over a transfer another reader opened (and the session it belongs to).
  THTTPTempStream(HINTERNET session, HINTERNET request) : Finet(session), Furl(request) {}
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
  // Back to the first byte, while the cache still holds it.
  bool Rewind();

 private:
  THTTPTempStream* FHttp;
};

// An http stream in which a splitter found no format of its own is kept for the next splitter
// that loads the same address, so a source chain trying splitter after splitter fetches the
// address once. The stream is taken rewound (null when none is kept for the address, it is
// older than a few seconds, or its first bytes have left the cache); one nobody takes in that
// time is ended.
void ParkHttpStream(const QString& url, TStreammingCachedStream* stream);
TStreammingCachedStream* TakeParkedHttpStream(const QString& url);
// Addresses remembered for a few seconds (what a reader could not use a moment ago).
class TRecentAddresses {
 public:
  bool Has(const QString& url);
  void Remember(const QString& url);

 private:
  std::mutex FLock;
  std::map<QString, std::chrono::steady_clock::time_point> FSeen;
};

// Addresses that gave no usable answer a moment ago (no connection, nothing within the receive
// time-out, a redirect loop): the other readers of the same open skip them at once rather than
// asking again, each waiting its own time-out.
bool HttpAddressFailedRecently(const QString& url);
void RememberHttpAddressFailed(const QString& url);
// Whether an open's error says the address gave no answer (rather than an answer of failure).
bool IsUnansweredAddressError(DWORD error);

// Parks an open transfer of the address that another reader could not use (the URL reader's,
// of a resource without a size), for the splitters that read such streams as they come.
void ParkHttpTransfer(const QString& url, HINTERNET session, HINTERNET request);
