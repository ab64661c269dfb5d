#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
// The byte length sits in the four bytes before the first character.
std::uint32_t* header(BSTR s) { return reinterpret_cast<std::uint32_t*>(s) - 1; }
}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  if (length > (std::numeric_limits<std::uint32_t>::max() - 8) / sizeof(OLECHAR)) return nullptr;
  const std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
  auto* block = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  block[0] = std::uint32_t(bytes);
  auto* s = reinterpret_cast<BSTR>(block + 1);
  if (text) std::memcpy(s, text, bytes);
  else std::memset(s, 0, bytes);
  s[length] = 0;
  return s;
}

BSTR SysAllocString(LPCOLESTR text) {
  if (!text) return nullptr;
  UINT n = 0;
  while (text[n]) ++n;
  return SysAllocStringLen(text, n);
}

BSTR SysAllocString(const QString& text) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
}

void SysFreeString(BSTR s) {
  if (s) std::free(header(s));
}

UINT SysStringLen(BSTR s) { return s ? UINT(*header(s) / sizeof(OLECHAR)) : 0; }

QString BstrToQString(BSTR s) {
  return s ? QString::fromUtf16(s, qsizetype(SysStringLen(s))) : QString();
}
