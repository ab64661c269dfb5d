// Any bytes as a URL and as an HTTP response: parsing, the field search and the streaming type.
#include "demux/net/AsfStreaming.h"
#include "demux/net/HttpMessage.h"
#include "demux/net/NetUrl.h"
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  UrlFree(UrlNew(text.c_str()));
  UrlUnescape(text);
  UrlEscape(text);
  THttpMessage* m = HttpNew();
  for (std::size_t at = 0; at < size; at += 97) HttpAppendResponse(m, text.data() + at, std::int32_t(std::min<std::size_t>(97, size - at)));
  if (HttpHeaderComplete(m) == 1 && HttpParseResponse(m) == 0) {
    for (const char* v = HttpGetField(m, "Pragma"); v; v = HttpGetNextField(m)) {
    }
    AsfHttpStreamingType(HttpGetField(m, "Content-Type"), "", m->Body, m->BodySize);
  }
  HttpFree(m);
  return 0;
}
