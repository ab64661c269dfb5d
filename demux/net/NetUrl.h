#pragma once
// A URL taken apart for the network readers: protocol, user part, host, port and path. The text
// is escaped exactly once on the way in.
#include <cstdint>
#include <optional>
#include <string>

struct TURL {
  std::string url;  // the whole URL, escaped once
  std::string protocol;
  std::string hostname;
  std::string _file;  // path with any query; at least "/"
  std::uint32_t port = 0;  // 0: the URL gives none
  std::optional<std::string> username, password;
};

// Nil when the text is nil or has no "://" and does not start with "sip:".
TURL* UrlNew(const char* text);
void UrlFree(TURL* url);
// "%" and two hexadecimal digits become their byte; the rest is copied.
std::string UrlUnescape(const std::string& src);
// Bytes outside the unreserved and reserved characters (and a "%" not starting an escape) become
// "%" and two upper-case hexadecimal digits.
std::string UrlEscape(const std::string& src);
