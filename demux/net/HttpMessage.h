#pragma once
// One HTTP request being built or one response being parsed, for the network readers that speak
// HTTP over their own sockets.
#include <cstdint>
#include <string>
#include <vector>

struct THttpMessage {
  std::string Protocol;
  std::string Method, Uri;
  std::int32_t StatusCode = 0;
  std::string ReasonPhrase;
  std::int32_t MinorVersion = 0;
  std::vector<std::string> Fields;  // header lines without CR LF
  std::string SearchName;
  std::size_t SearchPos = 0;
  const char* Body = nullptr;  // into Buffer (response) or the caller's bytes (request)
  std::int32_t BodySize = 0;
  std::string Buffer;  // the whole request or response text
  bool IsParsed = false;
  std::int32_t FieldCount() const { return std::int32_t(Fields.size()); }
};

// A response header larger than this is refused: a server that never ends its header.
constexpr std::int32_t HttpMaxResponse = 256 * 1024;

THttpMessage* HttpNew();
void HttpFree(THttpMessage* msg);
void HttpSetMethod(THttpMessage* msg, const std::string& method);
void HttpSetUri(THttpMessage* msg, const std::string& uri);
void HttpSetField(THttpMessage* msg, const std::string& line);
// "Authorization: Basic " and the base64 of "user:password"; -1 (nothing added) without a user.
std::int32_t HttpAddBasicAuth(THttpMessage* msg, const std::string& user, const std::string& password);
// The request text (also left in Buffer): request line, header lines, an empty line, the body.
const std::string* HttpBuildRequest(THttpMessage* msg);
// The new BufferSize, or -1 (nil bytes, a negative count, or a header past HttpMaxResponse).
std::int32_t HttpAppendResponse(THttpMessage* msg, const char* bytes, std::int32_t count);
// 1 once the header's empty line arrived, else 0; -1 for a nil message.
std::int32_t HttpHeaderComplete(const THttpMessage* msg);
// 0 on success (or already parsed), -1 on failure.
std::int32_t HttpParseResponse(THttpMessage* msg);
// The value of the first (next) header line of that name, ignoring case; nil when none.
const char* HttpGetField(THttpMessage* msg, const std::string& name);
const char* HttpGetNextField(THttpMessage* msg);
// Always -1: no credentials are kept beyond the URL's own.
std::int32_t HttpAuthenticate(THttpMessage* msg, const struct TURL* url, std::int32_t* retry);
