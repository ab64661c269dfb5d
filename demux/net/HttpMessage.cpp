/*
 * Composes HTTP requests and takes responses apart, both on a THttpMessage. For a request, the
 * method, URI and fields are set first and HttpBuildRequest then writes them into Buffer. For a
 * response, HttpAppendResponse grows Buffer until HttpHeaderComplete sees the empty line, and
 * HttpParseResponse then fills in status, fields and body for the field lookups. Both directions
 * use the same Buffer and Fields, so whatever a request left there is still present if its message
 * is reused for a response.
 */
#include "demux/net/HttpMessage.h"
#include "demux/net/NetUrl.h"
#include <QByteArray>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {
bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The decimal number at the start (after blanks); false when there is none.
bool leadingNumber(const std::string& text, std::int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  std::int64_t v = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && v < 0x7FFFFFFF) v = v * 10 + (text[i++] - '0');
  value = std::int32_t(negative ? -v : v);
  return true;
}
}  // namespace

THttpMessage* HttpNew() { return new THttpMessage(); }
void HttpFree(THttpMessage* msg) { delete msg; }

void HttpSetMethod(THttpMessage* msg, const std::string& method) {
  if (msg) msg->Method = method;
}
void HttpSetUri(THttpMessage* msg, const std::string& uri) {
  if (msg) msg->Uri = uri;
}
void HttpSetField(THttpMessage* msg, const std::string& line) {
  if (msg) msg->Fields.push_back(line);
}

// An empty password is accepted, an empty user is not. User "a" with password "b" encodes "a:b"
// and sends "YTpi".
std::int32_t HttpAddBasicAuth(THttpMessage* msg, const std::string& user, const std::string& password) {
  if (!msg || user.empty()) return -1;
  const QByteArray pair = QByteArray::fromStdString(user + ":" + password);
  HttpSetField(msg, "Authorization: Basic " + pair.toBase64().toStdString());
  return 0;
}

// Missing parts get their defaults in the message itself. The result points at msg->Buffer, so it
// holds only until the message is changed or freed. No Content-Length is added: a request with a
// body needs it set as a field.
const std::string* HttpBuildRequest(THttpMessage* msg) {
  if (!msg) return nullptr;
  if (msg->Method.empty()) msg->Method = "GET";
  if (msg->Uri.empty()) msg->Uri = "/";
  msg->MinorVersion = 1;
  std::string text = msg->Method + " " + msg->Uri + " HTTP/1." + std::to_string(msg->MinorVersion) + "\r\n";
  for (const std::string& f : msg->Fields) text += f + "\r\n";
  text += "\r\n";
  if (msg->Body && msg->BodySize > 0) text.append(msg->Body, std::size_t(msg->BodySize));
  msg->Buffer = std::move(text);
  return &msg->Buffer;
}

std::int32_t HttpAppendResponse(THttpMessage* msg, const char* bytes, std::int32_t count) {
  if (!msg || !bytes || count < 0) return -1;
  // The sum is taken in 64 bits so that it cannot wrap; a refused piece leaves Buffer unchanged.
  if (std::int64_t(msg->Buffer.size()) + count > HttpMaxResponse) return -1;
  msg->Buffer.append(bytes, std::size_t(count));
  return std::int32_t(msg->Buffer.size());
}

std::int32_t HttpHeaderComplete(const THttpMessage* msg) {
  if (!msg) return -1;
  // Only the empty line ends a header: one line break may be followed by more fields.
  return msg->Buffer.find("\r\n\r\n") != std::string::npos ? 1 : 0;
}

std::int32_t HttpParseResponse(THttpMessage* msg) {
  if (!msg) return -1;
  // A second pass would append all the fields again.
  if (msg->IsParsed) return 0;
  const std::string& b = msg->Buffer;
  const std::size_t blank = b.find(' ');
  if (blank == std::string::npos) return -1;
  msg->Protocol = b.substr(0, blank);
  if (msg->Protocol.size() >= 4 && strncasecmp(msg->Protocol.c_str(), "HTTP", 4) == 0) {
    // The version follows the five characters of "HTTP/"; the minimum keeps substr from throwing
    // when the protocol is just "HTTP".
    const std::string version = msg->Protocol.substr(std::min<std::size_t>(5, msg->Protocol.size()));
    if (version.compare(0, 2, "1.") != 0 || !leadingNumber(version.substr(2), msg->MinorVersion)) return -1;
  }
  const std::size_t next = b.find(' ', blank + 1);
  if (!leadingNumber(b.substr(blank + 1, next == std::string::npos ? std::string::npos : next - blank - 1), msg->StatusCode))
    return -1;
  const std::size_t lineEnd = b.find('\n');
  // Skips the blank, a three-digit status and another blank: in "HTTP/1.1 200 OK" the blank is at
  // 8 and the reason starts at 13.
  const std::size_t reason = blank + 5;
  if (lineEnd == std::string::npos) return -1;
  msg->ReasonPhrase = reason < lineEnd ? b.substr(reason, lineEnd - reason) : std::string();
  if (!msg->ReasonPhrase.empty() && msg->ReasonPhrase.back() == '\r') msg->ReasonPhrase.pop_back();
  std::size_t headerEnd = b.find("\r\n\r\n"), separator = 4;
  // Without an empty line the header ends at the first line break. If that closes the status line,
  // no fields are read and the rest counts as body.
  if (headerEnd == std::string::npos) {
    headerEnd = b.find("\r\n");
    separator = 2;
  }
  if (headerEnd == std::string::npos) return -1;
  for (std::size_t at = lineEnd + 1; at < headerEnd;) {
    std::size_t end = at;
    while (end < b.size() && b[end] != '\r' && b[end] != '\n') ++end;
    if (end > at) HttpSetField(msg, b.substr(at, std::min(end, headerEnd) - at));
    at = end;
    while (at < b.size() && (b[at] == '\r' || b[at] == '\n')) ++at;
  }
  const std::size_t body = headerEnd + separator;
  if (body < b.size()) {
    // Body points into Buffer without a copy, so appending or rebuilding afterwards can leave it
    // dangling. BodySize is what has arrived, whatever Content-Length says.
    msg->Body = b.data() + body;
    msg->BodySize = std::int32_t(b.size() - body);
  }
  msg->IsParsed = true;
  return 0;
}

// Starts a search whose name and position live in the message; HttpGetNextField continues it for
// repeated fields, so two searches on one message cannot be interleaved.
const char* HttpGetField(THttpMessage* msg, const std::string& name) {
  if (!msg || name.empty()) return nullptr;
  msg->SearchName = name;
  msg->SearchPos = 0;
  return HttpGetNextField(msg);
}

const char* HttpGetNextField(THttpMessage* msg) {
  if (!msg) return nullptr;
  while (msg->SearchPos < msg->Fields.size()) {
    const std::string& line = msg->Fields[msg->SearchPos++];
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return nullptr;
    // The whole name must match: "Content" is not "Content-Length".
    if (!sameIgnoringCase(line.substr(0, colon), msg->SearchName)) continue;
    std::size_t v = colon + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    // The value is a pointer into the stored line, valid only while Fields is unchanged.
    return line.c_str() + v;
  }
  return nullptr;
}

std::int32_t HttpAuthenticate(THttpMessage*, const TURL*, std::int32_t*) { return -1; }
