#include "sources/url/UrlHttpAnswer.h"
#include <QStringList>
#include <vector>


QString UrlAnswerHeader(HINTERNET request) {
  std::vector<char16_t> buffer(512);
  DWORD length = DWORD(buffer.size() * 2);
  if (!HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr)) {
    buffer.resize(length / 2 + 1);
    if (!HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr)) return {};
  }
  return QString::fromUtf16(buffer.data(), qsizetype(length / 2));
}

DWORD UrlAnswerStatus(HINTERNET request) {
  DWORD status = 0, length = sizeof status;
  return HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr) ? status : 400;
}

void UrlAnswerSizes(const QString& header, std::int64_t& length, std::int64_t& total) {
  length = total = -1;
  for (const QString& line : header.split(QStringLiteral("\r\n"))) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) continue;
    const QString name = line.left(colon).toLower(), value = line.mid(colon + 1).trimmed();
    if (name.contains(QLatin1String("content-length"))) length = value.toLongLong();
    if (name.contains(QLatin1String("content-range")) && value.contains(QLatin1Char('/')))
      total = value.section(QLatin1Char('/'), 1).toLongLong();
  }
}
