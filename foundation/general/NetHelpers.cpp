#include "foundation/general/NetHelpers.h"
#include <arpa/inet.h>
#include <curl/curl.h>
#include <algorithm>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

QString PlayerUserAgent() {
  return QStringLiteral("Mozilla/5.0 (X11; Ubuntu; Linux x86_64; rv:16.0) Gecko/20100101 Firefox/16.0");
}

bool HttpGetOk(const QString& url) {
  initialiseCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  const QByteArray u = url.toUtf8();
  curl_easy_setopt(curl, CURLOPT_URL, u.constData());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "http_parser");
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // direct, as the probe always was
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  // The receive limit: no progress for 5 s ends the request.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 5L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
  long status = 0;
  const CURLcode rc = curl_easy_perform(curl);
  if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return rc == CURLE_OK && (status == 200 || status == 302);
}

namespace {
struct TFetch {
  QByteArray body;
  qsizetype maxBytes = 0, firstBlock = 0;
  const std::function<bool(const QByteArray&)>* accept = nullptr;
  bool offered = false, refused = false;
  bool offer() {
    offered = true;
    refused = *accept && !(*accept)(body.left(firstBlock));
    return !refused;
  }
};

size_t collectBody(char* data, size_t size, size_t count, void* user) {
  auto* fetch = static_cast<TFetch*>(user);
  const size_t n = size * count;
  const qsizetype room = fetch->maxBytes - fetch->body.size();
  fetch->body.append(data, qsizetype(std::min<size_t>(n, size_t(std::max<qsizetype>(room, 0)))));
  if (!fetch->offered && fetch->body.size() >= fetch->firstBlock && !fetch->offer()) return 0;
  // The cap reached: the rest is not wanted.
  return fetch->body.size() >= fetch->maxBytes ? 0 : n;
}
}  // namespace

bool HttpFetchBytes(const QString& url, qsizetype maxBytes, qsizetype firstBlock,
                    const std::function<bool(const QByteArray& first)>& accept, QByteArray& body) {
  body.clear();
  initialiseCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  TFetch fetch;
  fetch.maxBytes = maxBytes;
  fetch.firstBlock = firstBlock;
  fetch.accept = &accept;
  const QByteArray u = url.toUtf8();
  const QByteArray agent = PlayerUserAgent().toUtf8();
  curl_easy_setopt(curl, CURLOPT_URL, u.constData());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 5L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetch);
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  const bool capped = rc == CURLE_WRITE_ERROR && !fetch.refused && fetch.body.size() >= maxBytes;
  if ((rc != CURLE_OK && !capped) || fetch.refused) return false;
  if (!fetch.offered && !fetch.offer()) return false;
  body = std::move(fetch.body);
  return true;
}

bool TcpPortOpen(int port, const QString& ipv4Address) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (port <= 0 || port > 65535 || inet_pton(AF_INET, ipv4Address.toLatin1().constData(), &addr.sin_addr) != 1)
    return false;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}
