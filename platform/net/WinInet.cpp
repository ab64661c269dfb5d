#include "platform/net/WinInet.h"
#include "platform/net/IdleTransfers.h"
#include "platform/net/UrlOrigin.h"
#include <curl/curl.h>
#include <cctype>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include "platform/win32/LastError.h"
#include "platform/win32/Thread.h"

namespace {

constexpr std::size_t kMaxBuffered = 1 << 20;
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr long kMaxRedirects = 10;
// An answer of failure whose body is at most this long is read to its end, so that its
// connection stays alive for the next request.
constexpr std::size_t kDrainedBytes = 64 * 1024;

struct THandle {
  enum Kind { Session, File } kind;
  explicit THandle(Kind k) : kind(k) {}
  virtual ~THandle() = default;
};

struct TSession : THandle {
  QByteArray agent;
  int receiveTimeoutMs = 30000;
  bool secureSameOrigin = false;
  TSession() : THandle(Session) {}
};

// One transfer on a thread of its own; the reader takes what it has received.
struct TFile : THandle {
  CURL* curl = nullptr;
  curl_slist* headers = nullptr;
  std::thread worker;
  std::mutex lock;
  std::condition_variable changed;
  // Received bytes not read yet: data from dataAt on.
  std::string data;
  std::size_t dataAt = 0;
  std::size_t buffered() const { return data.size() - dataAt; }
  std::size_t headerBytes = 0;
  std::string rawHeader;  // of the latest answer
  bool ftp = false;
  int receiveTimeoutMs = 30000;
  QByteArray origin;  // set: redirects must stay there
  bool answered = false, finished = false, aborted = false;
  long status = 0;
  CURLcode result = CURLE_OK;
  TFile() : THandle(File) {}

  static size_t onData(char* p, size_t size, size_t n, void* self) {
    auto* f = static_cast<TFile*>(self);
    const size_t bytes = size * n;
    std::unique_lock l(f->lock);
    f->changed.wait(l, [&] { return f->aborted || f->buffered() < kMaxBuffered; });
    if (f->aborted) return 0;
    // An ftp transfer has no header to end: its first data answers the open.
    f->answered = true;
    if (f->dataAt > 0 && f->dataAt >= f->data.size() / 2) {
      f->data.erase(0, f->dataAt);
      f->dataAt = 0;
    }
    const bool wasEmpty = f->buffered() == 0;
    f->data.append(p, bytes);
    // Only a reader that found nothing waits.
    if (wasEmpty) f->changed.notify_all();
    return bytes;
  }

  // The end of each response's header: the one that is not a redirect answers the open.
  static size_t onHeader(char* p, size_t size, size_t n, void* self) {
    auto* f = static_cast<TFile*>(self);
    const size_t bytes = size * n;
    std::lock_guard l(f->lock);
    f->headerBytes += bytes;
    if (f->headerBytes > kMaxHeaderBytes * (kMaxRedirects + 1) || f->aborted) return 0;
    if (bytes >= 5 && std::memcmp(p, "HTTP/", 5) == 0) f->rawHeader.clear();
    if (!f->ftp) f->rawHeader.append(p, bytes);
    if (bytes <= 2 && (p[0] == '\r' || p[0] == '\n')) {
      long code = 0;
      curl_easy_getinfo(f->curl, CURLINFO_RESPONSE_CODE, &code);
      if (code >= 300 && code < 400 && !f->origin.isEmpty()) {
        char* next = nullptr;
        curl_easy_getinfo(f->curl, CURLINFO_REDIRECT_URL, &next);
        if (next && UrlOrigin(QByteArray(next)) != f->origin) return 0;
      }
      if (code < 300 || code >= 400) {
        f->status = code;
        f->answered = true;
        f->changed.notify_all();
      }
    }
    return bytes;
  }

  // Ends a transfer that waits on a silent server once it was aborted.
  static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* f = static_cast<TFile*>(self);
    std::lock_guard l(f->lock);
    return f->aborted ? 1 : 0;
  }

  // Waits (the lock held) until done() or the time-out; a cancel request of the calling thread
  // ends the wait too. False on time-out or cancel, with cancelled saying which.
  template <class Done>
  bool waitFor(std::unique_lock<std::mutex>& l, int timeoutMs, Done done, bool& cancelled) {
    constexpr auto kSlice = std::chrono::milliseconds(50);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    cancelled = false;
    while (!done()) {
      if (ThreadCancelRequested()) {
        cancelled = true;
        return false;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return false;
      changed.wait_for(l, std::min<std::chrono::steady_clock::duration>(kSlice, deadline - now));
    }
    return true;
  }

  void run() {
    const CURLcode rc = curl_easy_perform(curl);
    std::lock_guard l(lock);
    result = rc;
    finished = answered = true;
    changed.notify_all();
  }
};

// The value of the header line named name (lower case) among the answer's lines.
bool headerValue(const std::string& lines, const char* name, std::string& value) {
  const std::size_t n = std::strlen(name);
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    std::string line = lines.substr(at, end - at);
    at = end + 1;
    if (line.size() <= n || line[n] != ':') continue;
    bool same = true;
    for (std::size_t i = 0; i < n && same; ++i) same = std::tolower(static_cast<unsigned char>(line[i])) == name[i];
    if (!same) continue;
    const std::size_t first = line.find_first_not_of(" \t", n + 1);
    const std::size_t last = line.find_last_not_of(" \t\r");
    value = first == std::string::npos || last < first ? std::string() : line.substr(first, last - first + 1);
    return true;
  }
  return false;
}

// Why a transfer that was opened failed: a server that closed before the length it announced
// (ERROR_INTERNET_CONNECTION_ABORTED), a broken connection, or nothing for the receive time-out.
DWORD transferError(CURLcode result) {
  switch (result) {
    case CURLE_PARTIAL_FILE: return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    default: return ERROR_INTERNET_CONNECTION_RESET;
  }
}

// An answer of failure on a connection that stays open, with a short body (by its length, or
// chunked up to the limit): read to its end within the receive time-out, its connection serves
// the next request.
void drainShortBody(TFile* f) {
  std::unique_lock l(f->lock);
  std::string value;
  if (headerValue(f->rawHeader, "connection", value) && QByteArray::fromStdString(value).toLower() == "close") return;
  if (headerValue(f->rawHeader, "content-length", value)) {
    if (std::strtoull(value.c_str(), nullptr, 10) > kDrainedBytes) return;
  } else if (!headerValue(f->rawHeader, "transfer-encoding", value) || value.find("chunked") == std::string::npos) {
    return;  // read until the server closes: no connection to keep
  }
  bool cancelled = false;
  f->waitFor(l, f->receiveTimeoutMs, [f] { return f->finished || f->buffered() > kDrainedBytes; }, cancelled);
}

bool curlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

}  // namespace

HINTERNET InternetOpenW(const QString& agent, DWORD, const QString&, const QString&, DWORD) {
  if (!curlReady()) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  auto* s = new TSession();
  s->agent = agent.toUtf8();
  return static_cast<THandle*>(s);
}

HINTERNET InternetOpenUrlW(HINTERNET session, const QString& url, const char* headers, DWORD headersLength, DWORD,
                           DWORD_PTR) {
  auto* h = static_cast<THandle*>(session);
  if (!h || h->kind != THandle::Session) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const QByteArray address = url.trimmed().toUtf8();
  const bool secure = static_cast<TSession*>(h)->secureSameOrigin;
  if (secure && !address.toLower().startsWith("https://")) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  auto* f = new TFile();
  if (secure) f->origin = UrlOrigin(address);
  f->curl = TakeIdleTransfer();
  if (!f->curl) {
    delete f;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  CURL* c = f->curl;
  f->ftp = address.toLower().startsWith("ftp://");
  f->receiveTimeoutMs = static_cast<TSession*>(h)->receiveTimeoutMs;
  curl_easy_setopt(c, CURLOPT_URL, address.constData());
  const std::string extra = headers ? std::string(headers, headersLength ? headersLength : std::strlen(headers)) : "";
  // Each header line: a range becomes the transfer's start, the others go out as they are.
  for (std::size_t at = 0; at < extra.size();) {
    std::size_t end = extra.find_first_of("\r\n", at);
    if (end == std::string::npos) end = extra.size();
    const std::string line = extra.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, 13, "Range: bytes=") == 0) {
      const std::string range = line.substr(13);
      if (f->ftp)
        curl_easy_setopt(c, CURLOPT_RESUME_FROM_LARGE, curl_off_t(std::strtoll(range.c_str(), nullptr, 10)));
      else
        curl_easy_setopt(c, CURLOPT_RANGE, range.c_str());
    } else if (!line.empty() && !f->ftp) {
      f->headers = curl_slist_append(f->headers, line.c_str());
    }
  }
  if (f->headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, f->headers);
  curl_easy_setopt(c, CURLOPT_USERAGENT, static_cast<TSession*>(h)->agent.constData());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  // A secure address is never redirected to a plain one.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, address.toLower().startsWith("https://") ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  const QByteArray extraCa = qgetenv("ZUV_CA_FILE");
  if (!extraCa.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, extraCa.constData());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(f->receiveTimeoutMs / 1000)));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Fewer, larger pieces handed across to the reading thread.
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TFile::onData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, f);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TFile::onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, f);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TFile::onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, f);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  if (ThreadCancelRequested()) {
    InternetCloseHandle(static_cast<THandle*>(f));
    SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
    return nullptr;
  }
  f->worker = std::thread([f] { f->run(); });
  bool ok = false, cancelled = false, silent = false, refused = false;
  CURLcode result = CURLE_OK;
  {
    std::unique_lock l(f->lock);
    // A server that never answers fails the open after the receive time-out.
    if (!f->waitFor(l, f->receiveTimeoutMs, [f] { return f->answered; }, cancelled)) {
      f->aborted = true;
      silent = !cancelled;
      f->changed.notify_all();
    }
    // An answer of success opens the address, even when the transfer then breaks off (what
    // arrived is read, then the reading fails).
    ok = !f->aborted && (f->ftp ? !f->finished || f->result == CURLE_OK : f->status >= 200 && f->status < 300);
    refused = !ok && !f->aborted && !f->ftp && f->status >= 300;
    result = f->finished ? f->result : CURLE_OK;
  }
  if (!ok) {
    if (refused) drainShortBody(f);
    InternetCloseHandle(static_cast<THandle*>(f));
    // Why there is no answer to use: nothing in time, no connection, a connection broken before
    // the answer, a redirect loop, or else an answer that is no success.
    DWORD error = ERROR_FILE_NOT_FOUND;
    if (cancelled) error = ERROR_INTERNET_OPERATION_CANCELLED;
    else if (silent || result == CURLE_OPERATION_TIMEDOUT) error = ERROR_INTERNET_TIMEOUT;
    else if (result == CURLE_COULDNT_CONNECT) error = ERROR_INTERNET_CANNOT_CONNECT;
    else if (result == CURLE_COULDNT_RESOLVE_HOST) error = ERROR_INTERNET_NAME_NOT_RESOLVED;
    else if (result == CURLE_TOO_MANY_REDIRECTS) error = ERROR_HTTP_REDIRECT_FAILED;
    else if (result == CURLE_RECV_ERROR || result == CURLE_SEND_ERROR || result == CURLE_GOT_NOTHING)
      error = ERROR_INTERNET_CONNECTION_RESET;
    SetLastError(error);
    return nullptr;
  }
  return static_cast<THandle*>(f);
}

BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD count, DWORD* read) {
  auto* h = static_cast<THandle*>(file);
  if (read) *read = 0;
  if (!h || h->kind != THandle::File || (!buffer && count)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto* f = static_cast<TFile*>(h);
  std::unique_lock l(f->lock);
  bool cancelled = false;
  if (!f->waitFor(l, f->receiveTimeoutMs, [f] { return f->buffered() > 0 || f->finished || f->aborted; }, cancelled)) {
    // Nothing arrived for the receive time-out: a stalled transfer (or the reader gave up).
    f->aborted = true;
    f->changed.notify_all();
    SetLastError(cancelled ? ERROR_INTERNET_OPERATION_CANCELLED : ERROR_INTERNET_TIMEOUT);
    return FALSE;
  }
  if (f->aborted && f->buffered() == 0) {
    SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
    return FALSE;
  }
  const std::size_t n = std::min<std::size_t>(count, f->buffered());
  std::memcpy(buffer, f->data.data() + f->dataAt, n);
  const bool wasFull = f->buffered() >= kMaxBuffered;
  f->dataAt += n;
  // Only a transfer that found the buffer full waits.
  if (wasFull) f->changed.notify_all();
  if (read) *read = DWORD(n);
  if (n > 0 || f->result == CURLE_OK) return TRUE;
  SetLastError(transferError(f->result));
  return FALSE;
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, const void* buffer, DWORD length) {
  auto* h = static_cast<THandle*>(handle);
  const bool known = option == INTERNET_OPTION_RECEIVE_TIMEOUT || option == INTERNET_OPTION_SECURE_SAME_ORIGIN;
  if (!h || h->kind != THandle::Session || !known || !buffer || length < sizeof(DWORD)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (option == INTERNET_OPTION_SECURE_SAME_ORIGIN) {
    static_cast<TSession*>(h)->secureSameOrigin = *static_cast<const DWORD*>(buffer) != 0;
    return TRUE;
  }
  static_cast<TSession*>(h)->receiveTimeoutMs = int(std::max<DWORD>(1, *static_cast<const DWORD*>(buffer)));
  return TRUE;
}

BOOL HttpQueryInfoW(HINTERNET file, DWORD level, void* buffer, DWORD* length, DWORD*) {
  auto* h = static_cast<THandle*>(file);
  if (!h || h->kind != THandle::File || !length) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto* f = static_cast<TFile*>(h);
  std::string text;
  long status = 0;
  {
    std::lock_guard l(f->lock);
    status = f->status;
    text = f->rawHeader;
  }
  if ((level & 0xFFFF) == HTTP_QUERY_STATUS_CODE && (level & HTTP_QUERY_FLAG_NUMBER)) {
    if (*length < sizeof(DWORD) || !buffer) {
      *length = sizeof(DWORD);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    *static_cast<DWORD*>(buffer) = DWORD(status);
    *length = sizeof(DWORD);
    return TRUE;
  }
  if ((level & 0xFFFF) == HTTP_QUERY_STATUS_CODE) {
    text = std::to_string(status);
  } else if ((level & 0xFFFF) == HTTP_QUERY_CONTENT_TYPE || (level & 0xFFFF) == HTTP_QUERY_CONTENT_LENGTH) {
    if (!headerValue(text, (level & 0xFFFF) == HTTP_QUERY_CONTENT_TYPE ? "content-type" : "content-length", text)) {
      SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
      return FALSE;
    }
  } else if ((level & 0xFFFF) != HTTP_QUERY_RAW_HEADERS_CRLF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const QString wide = QString::fromLatin1(text.data(), qsizetype(text.size()));
  const DWORD need = DWORD((wide.size() + 1) * 2);
  if (!buffer || *length < need) {
    *length = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, wide.utf16(), need);
  *length = need - 2;
  return TRUE;
}

DWORD FtpGetFileSize(HINTERNET file, DWORD* high) {
  auto* h = static_cast<THandle*>(file);
  curl_off_t size = -1;
  if (h && h->kind == THandle::File) {
    auto* f = static_cast<TFile*>(h);
    std::lock_guard l(f->lock);
    curl_easy_getinfo(f->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
  }
  if (size < 0) size = 0;
  if (high) *high = DWORD(std::uint64_t(size) >> 32);
  return DWORD(size);
}

void InternetCancelTransfer(HINTERNET file) {
  auto* h = static_cast<THandle*>(file);
  if (!h || h->kind != THandle::File) return;
  auto* f = static_cast<TFile*>(h);
  std::lock_guard l(f->lock);
  f->aborted = true;
  f->changed.notify_all();
}

BOOL InternetCloseHandle(HINTERNET handle) {
  auto* h = static_cast<THandle*>(handle);
  if (!h) return FALSE;
  if (h->kind == THandle::File) {
    auto* f = static_cast<TFile*>(h);
    {
      std::lock_guard l(f->lock);
      f->aborted = true;
      f->changed.notify_all();
    }
    if (f->worker.joinable()) f->worker.join();
    // A transfer that ran to its end leaves its connection alive for the next request.
    if (f->finished && f->result == CURLE_OK) KeepIdleTransfer(f->curl);
    else curl_easy_cleanup(f->curl);
    curl_slist_free_all(f->headers);
  }
  delete h;
  return TRUE;
}
