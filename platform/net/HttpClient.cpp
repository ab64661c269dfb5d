/*
 * Runs one blocking https request on a libcurl handle of its own and returns status, body and
 * error text together. The public methods differ in what they hand to perform: form parts make the
 * request a POST, and an open file receives the body in place of the answer. While
 * curl_easy_perform runs, libcurl calls back into a TTransfer on perform's stack, which stores the
 * data, counts it against the cap and notes why it stopped the transfer.
 */
#include "platform/net/HttpClient.h"
#include <QFile>
#include <curl/curl.h>
#include <memory>
#include "platform/net/UrlOrigin.h"

namespace {

struct TTransfer {
  CURL* curl = nullptr;
  QByteArray origin;
  QByteArray* body = nullptr;
  QFile* file = nullptr;
  qint64 cap = 0, received = 0;
  bool leftOrigin = false, tooBig = false;

  static size_t onData(char* p, size_t size, size_t n, void* self) {
    auto* t = static_cast<TTransfer*>(self);
    const size_t bytes = size * n;
    // Counted before storing, so the piece that passes the cap is dropped: with a cap of 100 and
    // 90 received, 20 more make 110 and the body stays at 90 bytes. Returning less than was
    // offered makes libcurl fail the transfer.
    t->received += qint64(bytes);
    if (t->received > t->cap) {
      t->tooBig = true;
      return 0;
    }
    if (t->file) return t->file->write(p, qint64(bytes)) == qint64(bytes) ? bytes : 0;
    t->body->append(p, qsizetype(bytes));
    return bytes;
  }
  // A redirect elsewhere ends the transfer before it is followed.
  static size_t onHeader(char* p, size_t size, size_t n, void* self) {
    auto* t = static_cast<TTransfer*>(self);
    const size_t bytes = size * n;
    if (bytes <= 2 && (p[0] == '\r' || p[0] == '\n')) {
      long code = 0;
      curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
      char* next = nullptr;
      if (code >= 300 && code < 400 && curl_easy_getinfo(t->curl, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next &&
          UrlOrigin(QByteArray(next)) != t->origin) {
        t->leftOrigin = true;
        return 0;
      }
    }
    return bytes;
  }
};

bool curlReady() {
  // The static runs the global set-up once, even with several threads calling, and a failure is
  // remembered.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

THttpAnswer perform(const THttpClient& client, const QString& url, const std::vector<TFormPart>* parts, QFile* file) {
  THttpAnswer answer;
  const QByteArray address = url.trimmed().toUtf8();
  if (!address.toLower().startsWith("https://") || UrlOrigin(address).isEmpty()) {
    answer.error = QStringLiteral("not a secure address");
    return answer;
  }
  if (!curlReady()) {
    answer.error = QStringLiteral("no network library");
    return answer;
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return answer;
  CURL* c = curl.get();
  TTransfer t;
  t.curl = c;
  t.origin = UrlOrigin(address);
  t.body = &answer.body;
  t.file = file;
  t.cap = client.MaxAnswerBytes;
  curl_easy_setopt(c, CURLOPT_URL, address.constData());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  const QByteArray extraCa = qgetenv("ZUV_CA_FILE");
  if (!extraCa.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, extraCa.constData());
  if (!client.UserAgent.isEmpty()) curl_easy_setopt(c, CURLOPT_USERAGENT, client.UserAgent.constData());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(client.ConnectTimeoutMs));
  // The read time-out: a transfer that brings nothing for that long fails.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Whole seconds: 2500 ms becomes 2, and 500 ms would become 0, which turns the limit off, hence
  // the minimum of 1.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(client.ReadTimeoutMs / 1000)));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TTransfer::onData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TTransfer::onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_mime* mime = nullptr;
  if (parts) {
    mime = curl_mime_init(c);
    for (const TFormPart& p : *parts) {
      curl_mimepart* part = curl_mime_addpart(mime);
      curl_mime_name(part, p.name.constData());
      curl_mime_data(part, p.data.constData(), size_t(p.data.size()));
      if (!p.fileName.isEmpty()) curl_mime_filename(part, p.fileName.constData());
      if (!p.contentType.isEmpty()) curl_mime_type(part, p.contentType.constData());
      if (!p.transferEncoding.isEmpty()) {
        // curl encodes only base64 and the like itself; "8bit" is a header it passes on.
        curl_slist* h = curl_slist_append(nullptr, ("Content-Transfer-Encoding: " + p.transferEncoding).constData());
        // The 1 gives the list to the part, so curl_mime_free releases it too.
        curl_mime_headers(part, h, 1);
      }
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
  }
  const CURLcode rc = curl_easy_perform(c);
  // libcurl reads the parts during the transfer, so they are freed only after it.
  if (mime) curl_mime_free(mime);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  // An HTTP failure such as 404 still gives CURLE_OK, so both are tested; its body is kept as
  // well.
  answer.ok = rc == CURLE_OK && answer.status >= 200 && answer.status < 300;
  // The flags come first because a transfer stopped by a callback shows in rc only as a general
  // write error.
  if (t.leftOrigin) answer.error = QStringLiteral("redirected to another site");
  else if (t.tooBig) answer.error = QStringLiteral("answer too large");
  else if (rc != CURLE_OK) answer.error = QString::fromUtf8(curl_easy_strerror(rc));
  else if (!answer.ok) answer.error = QStringLiteral("HTTP %1").arg(answer.status);
  return answer;
}

}  // namespace

THttpAnswer THttpClient::Get(const QString& url) const { return perform(*this, url, nullptr, nullptr); }

THttpAnswer THttpClient::Post(const QString& url, const std::vector<TFormPart>& parts) const {
  return perform(*this, url, &parts, nullptr);
}

THttpAnswer THttpClient::GetToFile(const QString& url, const QString& fileName) const {
  // Opened before perform checks the address, so even a refused one leaves an existing file empty.
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    THttpAnswer a;
    a.error = QStringLiteral("cannot create the file");
    return a;
  }
  return perform(*this, url, nullptr, &file);
}
