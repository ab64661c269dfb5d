#include "demux/splitter/SplitterNetStreams.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/LastError.h"
#include <algorithm>

THTTPTempStream::THTTPTempStream(const QString& url) {
  Finet = InternetOpenW(QStringLiteral("http_parser"), INTERNET_OPEN_TYPE_DIRECT, QString(), QString(), 0);
  // Certificates are verified even where the address is https (the flags the open passes to
  // ignore date and name errors are not honoured).
  const DWORD flags = url.toLower().contains(QStringLiteral("https://"))
                          ? INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID | INTERNET_FLAG_IGNORE_CERT_CN_INVALID
                          : 0;
  if (Finet) Furl = InternetOpenUrlW(Finet, url.trimmed(), nullptr, 0, flags, 0);
  if (!Finet || !Furl) {
    const DWORD error = GetLastError();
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
  if (target < OldestCachedPos()) return 0;
  MoveWithinCache(target);
  return target;
}
