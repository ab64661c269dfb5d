/*
 * Reads http resources into memory and downloads a whole address into a new file. Both memory
 * reads go through openHttp, which sends the request and accepts only a 2xx answer, and then
 * readOn, which collects the body. The file download checks the address with ParseUrlAddress and
 * runs its own request and read loop. THandles closes whatever was opened on every way out.
 */
#include "sources/url/UrlDownload.h"
#include "platform/net/WinInet.h"
#include "sources/url/UrlAddress.h"
#include "sources/url/UrlFileStream.h"
#include "sources/url/UrlHttpAnswer.h"
#include "foundation/general/NetHelpers.h"
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <unistd.h>
#include <vector>

namespace {
constexpr DWORD kPiece = 4098;

struct THandles {
  HINTERNET session = nullptr, request = nullptr;
  // The request is closed before the session it was opened in.
  ~THandles() {
    if (request) InternetCloseHandle(request);
    if (session) InternetCloseHandle(session);
  }
};

// The file extension of the address's path, letters and digits only.
QString safeExtension(const QString& path) {
  // Going through QUrl drops a query or fragment: /a/clip.avi?x=1 gives .avi.
  QString ext = QFileInfo(QUrl(path).path()).suffix();
  for (QChar c : ext)
    if (!c.isLetterOrNumber() || c.unicode() > 127) return {};
  // The cut to 16 characters does not count the dot.
  return ext.isEmpty() ? QString() : QLatin1Char('.') + ext.left(16);
}

// A GET of the address made of host, port and path, answered with success; false otherwise.
bool openHttp(THandles& h, const QString& host, const QString& path, int port, std::int64_t rangeStart,
              std::int64_t rangeEnd, const QString& acceptTypes) {
  h.session = InternetOpenW(PlayerUserAgent(), INTERNET_OPEN_TYPE_DIRECT, QString(), QString(), 0);
  if (!h.session) return false;
  QUrl u;
  u.setScheme(QStringLiteral("http"));
  u.setHost(host);
  u.setPort(port);
  // Only the scheme, host and port are encoded by QUrl; the path is appended as the caller wrote
  // it.
  const QString url = u.toString(QUrl::FullyEncoded) + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
  QByteArray headers = acceptTypes.isEmpty() ? QByteArray() : "Accept: " + acceptTypes.toLatin1() + "\r\n";
  // The range is sent open-ended, and rangeEnd is not part of it; HttpReadRange applies the end by
  // limiting how much it reads.
  if (rangeStart > 0 || rangeEnd > 0) headers += "Range: bytes=" + QByteArray::number(qlonglong(rangeStart)) + "-\r\n";
  h.request = InternetOpenUrlW(h.session, url, headers.isEmpty() ? nullptr : headers.constData(), DWORD(headers.size()), 0, 0);
  // Takes 200 as well as 206.
  return h.request && UrlAnswerStatus(h.request) / 100 == 2;
}

// Up to want bytes more of the answer at buffer + got; the new count.
std::int64_t readOn(HINTERNET request, char* buffer, std::int64_t got, std::int64_t want) {
  // One read may bring less than was asked for, so the loop goes on until want is reached, the
  // body ends or a read fails. Bytes already received are kept and counted in each case.
  while (got < want) {
    DWORD n = 0;
    if (!InternetReadFile(request, buffer + got, DWORD(std::min<std::int64_t>(want - got, 65536)), &n) || n == 0) break;
    got += n;
  }
  return got;
}
}  // namespace

std::int64_t HttpReadRange(const QString& host, const QString& path, int port, std::int64_t rangeStart,
                           std::int64_t rangeEnd, std::int64_t maxBytes, void* buffer, std::int64_t& totalSize,
                           const QString& acceptTypes) {
  totalSize = 0;
  THandles h;
  if (!openHttp(h, host, path, port, rangeStart, rangeEnd, acceptTypes)) return 0;
  std::int64_t length = 0, total = 0;
  UrlAnswerSizes(UrlAnswerHeader(h.request), length, total);
  totalSize = total > 0 ? total : std::max<std::int64_t>(length, 0);
  // Example: bytes 100 to 199 of an answer 5000 long give want 100. An unknown length leaves 0,
  // which becomes maxBytes below.
  std::int64_t want = std::max<std::int64_t>(length, 0);
  if (rangeEnd > 0 && rangeEnd - rangeStart + 1 < want) want = rangeEnd - rangeStart + 1;
  if (want == 0 || want > maxBytes) want = maxBytes;
  // A length query ends here, with the request answered but no body read.
  if (!buffer) return want;
  return readOn(h.request, static_cast<char*>(buffer), 0, want);
}

QByteArray HttpReadHead(const QString& host, const QString& path, int port, qsizetype headBytes, qsizetype maxBytes,
                        const QString& acceptTypes, const std::function<bool(const QByteArray& head)>& more) {
  THandles h;
  if (!openHttp(h, host, path, port, 0, 0, acceptTypes)) return {};
  // Sized for the larger limit so that the second read continues in place behind the head.
  QByteArray body(std::max(headBytes, maxBytes), Qt::Uninitialized);
  std::int64_t got = readOn(h.request, body.data(), 0, headBytes);
  // A body shorter than headBytes is returned without asking more. If maxBytes is not above
  // headBytes, the second read adds nothing.
  if (got >= headBytes && more(body.left(qsizetype(got)))) got = readOn(h.request, body.data(), got, maxBytes);
  body.truncate(qsizetype(got));
  return body;
}

void DownloadURLToTempFile(const QString& url, QString& fileName) {
  fileName.clear();
  TUrlAddress a;
  if (!ParseUrlAddress(url, a, false)) return;
  // The decoded path is only tested here; the request below gets the trimmed address with its
  // escapes.
  if (a.kind == TUrlAddress::Ftp && UnescapeFtpPath(a.path).isEmpty()) return;
  THandles h;
  h.session = InternetOpenW(PlayerUserAgent(), INTERNET_OPEN_TYPE_DIRECT, QString(), QString(), 0);
  if (!h.session) return;
  h.request = InternetOpenUrlW(h.session, url.trimmed(), nullptr, 0, a.secure ? INTERNET_FLAG_SECURE : 0, 0);
  if (!h.request) return;
  QString target;
  const int fd = CreateDownloadFile(QStringLiteral("~VYXDATS-"), safeExtension(a.path), target);
  if (fd < 0) return;
  char piece[kPiece];
  bool any = false;
  for (;;) {
    DWORD n = 0;
    if (!InternetReadFile(h.request, piece, kPiece, &n) || n == 0) break;
    if (::write(fd, piece, n) != ssize_t(n)) break;
    any = true;
    // Set only after a piece was written whole, so the caller never gets the name of an empty
    // file.
    fileName = target;
  }
  ::close(fd);
  // Nothing was stored, so the empty file goes and fileName is still empty.
  if (!any) QFile::remove(target);
}
