#include "platform/win32/Guid.h"

QString GuidToString(REFGUID g) {
  return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                           g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                           g.Data4[7]);
}

bool GuidFromString(QStringView text, GUID& out) {
  if (text.size() != 36 && text.size() != 38) return false;
  char buf[38];
  for (qsizetype i = 0; i < text.size(); ++i) {
    char16_t c = text[i].unicode();
    if (c > 0x7F) return false;
    buf[i] = char(c);
  }
  GUID g{};
  if (!zuv::detail::parseGuid(buf, std::size_t(text.size()), g)) return false;
  out = g;
  return true;
}
