// A web server's answer as the URL probe classifies it: the first byte gives the Content-Length
// and information-answer flags, the second the length of the raw headers that follow; the rest
// is the body.
#include <cstddef>
#include <cstdint>
#include "player/ui/playback/UrlProbeThread.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t headerSize = std::min<std::size_t>(data[1], size - 2);
  const QByteArray headers(reinterpret_cast<const char*>(data + 2), qsizetype(headerSize));
  const std::size_t bodySize = std::min<std::size_t>(size - 2 - headerSize, 500000);
  const QByteArray body(reinterpret_cast<const char*>(data + 2 + headerSize), qsizetype(bodySize));
  TUrlProbeState state;
  state.Url = QStringLiteral("http://example.com/x");
  const bool another = ClassifyProbeBody(headers, data[0] & 1, body, data[0] & 2, state);
  if (state.Flags.ContentLength != bodySize) __builtin_trap();
  if (another && state.Ext != QStringLiteral(".PLS")) __builtin_trap();
  if (body.contains('\0') && !state.UrlData.isEmpty()) __builtin_trap();
  ClassifyProbeContentType(QString::fromLatin1(headers), state);
  return 0;
}
