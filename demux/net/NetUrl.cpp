#include "demux/net/NetUrl.h"
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

bool keptAsIs(std::uint8_t c) {
  if (std::isalnum(c) || c >= 127) return true;
  return std::strchr("-_.!~*'();/?:@&=+$,", c) != nullptr && c != 0;
}

std::uint32_t portOf(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 10);
  return end && *end == 0 && v <= 0xFFFFFFFFul && std::isdigit(static_cast<unsigned char>(text[0])) ? std::uint32_t(v) : 0;
}
}  // namespace

std::string UrlUnescape(const std::string& src) {
  std::string out;
  out.reserve(src.size());
  for (std::size_t i = 0; i < src.size(); ++i) {
    if (src[i] == '%' && i + 2 < src.size() && isHex(src[i + 1]) && isHex(src[i + 2])) {
      out += char(hexValue(src[i + 1]) * 16 + hexValue(src[i + 2]));
      i += 2;
    } else {
      out += src[i];
    }
  }
  return out;
}

namespace {
std::string escape(const std::string& src, bool keepBrackets) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(src.size() * 3);
  for (std::size_t i = 0; i < src.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(src[i]);
    const bool escape = c == '%' && i + 2 < src.size() && isHex(src[i + 1]) && isHex(src[i + 2]);
    if (keptAsIs(c) || escape || (keepBrackets && (c == '[' || c == ']'))) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}
}  // namespace

std::string UrlEscape(const std::string& src) { return escape(src, false); }

TURL* UrlNew(const char* text) {
  if (!text) return nullptr;
  auto* u = new TURL();
  // The brackets of an IPv6 host stay: the host is found by them.
  u->url = escape(UrlUnescape(text), true);
  const std::string& s = u->url;
  std::size_t authority = 0;
  if (const std::size_t sep = s.find("://"); sep != std::string::npos) {
    u->protocol = s.substr(0, sep);
    authority = sep + 3;
  } else if (s.compare(0, 4, "sip:") == 0) {
    u->protocol = "sip";
    authority = 4;
  } else {
    delete u;
    return nullptr;
  }
  std::string rest = s.substr(authority);
  const std::size_t at = rest.find('@'), slash = rest.find('/');
  if (at != std::string::npos && (slash == std::string::npos || slash > at)) {
    const std::string user = rest.substr(0, at);
    if (const std::size_t colon = user.find(':'); colon != std::string::npos) {
      u->username = user.substr(0, colon);
      u->password = user.substr(colon + 1);
    } else {
      u->username = user;
    }
    rest = rest.substr(at + 1);
  }
  std::size_t hostEnd = std::string::npos, portFrom = 0;
  const std::size_t firstSlash = rest.find('/');
  const std::size_t open = rest.find('['), close = rest.find(']');
  std::string host;
  if (open != std::string::npos && close != std::string::npos && open < close &&
      (firstSlash == std::string::npos || close < firstSlash)) {
    host = rest.substr(open + 1, close - open - 1);
    portFrom = close + 1;
  }
  const std::size_t colon = rest.find(':', portFrom);
  const std::size_t pathAt = rest.find('/', portFrom);
  if (colon != std::string::npos && (pathAt == std::string::npos || colon < pathAt)) {
    u->port = portOf(rest.substr(colon + 1, pathAt == std::string::npos ? std::string::npos : pathAt - colon - 1));
    hostEnd = colon;
  } else {
    hostEnd = pathAt;
  }
  u->hostname = portFrom ? host : rest.substr(0, hostEnd);
  u->_file = pathAt != std::string::npos ? rest.substr(pathAt) : "/";
  return u;
}

void UrlFree(TURL* url) { delete url; }
