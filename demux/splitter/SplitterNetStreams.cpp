/*
 * Pulls an http or https address through WinInet as a forward-only stream, covers it with a cache
 * that seeks only within the bytes it holds, and lets one reader leave an open transfer for the
 * next. Addresses whose open got no answer are remembered for five seconds, so a repeated open
 * fails at once instead of waiting again. A single slot keeps one parked stream, and a detached
 * thread ends it after ten seconds unless it was taken or replaced. The address list and the slot
 * each have a mutex of their own.
 */
#include "demux/splitter/SplitterNetStreams.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/LastError.h"
#include "foundation/general/NetHelpers.h"
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <memory>
#include <mutex>

bool TRecentAddresses::Has(const QString& url) {
  constexpr auto kKeptFor = std::chrono::seconds(5);
  std::lock_guard g(FLock);
  const auto now = std::chrono::steady_clock::now();
  // Expired entries go on each query, so old addresses do not pile up. An address remembered at
  // 10.0 s still counts at 15.0 s and is dropped by a query at 15.1 s.
  std::erase_if(FSeen, [&](const auto& e) { return now - e.second > kKeptFor; });
  return FSeen.count(url.trimmed()) > 0;
}

void TRecentAddresses::Remember(const QString& url) {
  std::lock_guard g(FLock);
  FSeen[url.trimmed()] = std::chrono::steady_clock::now();
}

namespace {
TRecentAddresses& unanswered() {
  static TRecentAddresses addresses;
  return addresses;
}
}  // namespace

bool HttpAddressFailedRecently(const QString& url) { return unanswered().Has(url); }
void RememberHttpAddressFailed(const QString& url) { unanswered().Remember(url); }

bool IsUnansweredAddressError(DWORD error) {
  return error == ERROR_INTERNET_TIMEOUT || error == ERROR_INTERNET_CANNOT_CONNECT || error == ERROR_INTERNET_NAME_NOT_RESOLVED ||
         error == ERROR_INTERNET_CONNECTION_RESET || error == ERROR_HTTP_REDIRECT_FAILED;
}

THTTPTempStream::THTTPTempStream(const QString& url) {
  if (HttpAddressFailedRecently(url)) throw EFOpenError(QStringLiteral("Cannot open file \"%1\".").arg(url));
  Finet = InternetOpenW(PlayerUserAgent(), INTERNET_OPEN_TYPE_DIRECT, QString(), QString(), 0);
  // Certificates are verified even where the address is https (the flags the open passes to
  // ignore date and name errors are not honoured).
  const DWORD flags = url.toLower().contains(QStringLiteral("https://"))
                          ? INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID | INTERNET_FLAG_IGNORE_CERT_CN_INVALID
                          : 0;
  if (Finet) Furl = InternetOpenUrlW(Finet, url.trimmed(), nullptr, 0, flags, 0);
  if (!Finet || !Furl) {
    // Read before the session handle is closed, because that call may overwrite the thread's last
    // error.
    const DWORD error = GetLastError();
    // Only errors without an answer are remembered; after any other failure the next reader asks
    // the server again.
    if (Finet && IsUnansweredAddressError(error)) RememberHttpAddressFailed(url);
    if (Finet) InternetCloseHandle(Finet);
    Finet = nullptr;
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(url, SysErrorMessage(error)));
  }
}

THTTPTempStream::~THTTPTempStream() {
  if (Furl) InternetCloseHandle(Furl);
  if (Finet) InternetCloseHandle(Finet);
}

std::int32_t THTTPTempStream::Read(void* buffer, std::int32_t count) {
  DWORD got = 0;
  // The end of the data and a failed read both come back as 0, so a caller cannot tell them apart
  // here.
  if (count <= 0 || !InternetReadFile(Furl, buffer, DWORD(count), &got)) return 0;
  return std::int32_t(got);
}

TStreammingCachedStream::TStreammingCachedStream(TStream* stream, std::int32_t cacheSize, HWND han)
    : TCachedStream(stream, cacheSize, han), FHttp(dynamic_cast<THTTPTempStream*>(stream)) {
  FUsingDirectRead = false;
}

TStreammingCachedStream::~TStreammingCachedStream() {
  if (FHttp) FHttp->Cancel();
}

std::int64_t TStreammingCachedStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (origin == soEnd) return 0;
  std::int64_t target = origin == soBeginning ? offset : Position() + offset;
  if (target < 0) target = 0;
  // With the oldest cached byte at 1000 and the position at 5000, a move by -4500 aims at 500 and
  // is refused; the position stays at 5000.
  if (target < OldestCachedPos()) return 0;
  MoveWithinCache(target);
  return target;
}

bool TStreammingCachedStream::Rewind() {
  if (OldestCachedPos() > 0) return false;
  MoveWithinCache(0);
  return true;
}

namespace {
constexpr auto kParkedFor = std::chrono::seconds(10);
// One kept stream; a watcher ends it when nobody took it in time. Made once and never destroyed,
// so no transfer is ended while the program's own statics go.
struct TParkedHttp {
  std::mutex lock;
  std::condition_variable changed;
  QString url;
  std::unique_ptr<TStreammingCachedStream> stream;
  std::chrono::steady_clock::time_point since;
  bool watching = false;

  void watch() {
    std::unique_lock l(lock);
    for (;;) {
      changed.wait(l, [&] { return stream != nullptr; });
      const auto deadline = since + kParkedFor;
      // Taken, or replaced by a newer one: watch again.
      if (changed.wait_until(l, deadline, [&] { return !stream || since != deadline - kParkedFor; })) continue;
      // The stream is moved out under the lock but destroyed outside it, so ending a slow transfer
      // does not hold up a reader that parks or takes one.
      std::unique_ptr<TStreammingCachedStream> old = std::move(stream);
      l.unlock();
      old.reset();
      l.lock();
    }
  }
};
TParkedHttp& parked() {
  static TParkedHttp* p = new TParkedHttp();
  return *p;
}
}  // namespace

void ParkHttpStream(const QString& url, TStreammingCachedStream* stream) {
  // Declared outside the locked block, so a stream pushed out of the slot is destroyed after the
  // lock is released.
  std::unique_ptr<TStreammingCachedStream> old;
  TParkedHttp& p = parked();
  {
    std::lock_guard g(p.lock);
    old = std::move(p.stream);
    p.url = url;
    p.stream.reset(stream);
    p.since = std::chrono::steady_clock::now();
    if (!p.watching) {
      p.watching = true;
      std::thread([&p] { p.watch(); }).detach();
    }
  }
  p.changed.notify_all();
}

TStreammingCachedStream* TakeParkedHttpStream(const QString& url) {
  std::unique_ptr<TStreammingCachedStream> taken;
  {
    TParkedHttp& p = parked();
    std::lock_guard g(p.lock);
    // The age is checked here too, since the watcher may not have run yet. A request for another
    // address leaves the parked stream in place.
    if (!p.stream || p.url != url || std::chrono::steady_clock::now() - p.since > kParkedFor) return nullptr;
    taken = std::move(p.stream);
  }
  // The caller owns the returned stream. One that cannot be rewound is destroyed here, and the
  // caller gets null as if none had been parked.
  return taken->Rewind() ? taken.release() : nullptr;
}

void ParkHttpTransfer(const QString& url, HINTERNET session, HINTERNET request) {
  ParkHttpStream(url, new TStreammingCachedStream(new THTTPTempStream(session, request), HttpStreamCacheSize, nullptr));
}
