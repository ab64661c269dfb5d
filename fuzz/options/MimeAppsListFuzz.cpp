// The default-applications editor over any text: the type it sets reads back, a removal leaves
// the type without a default, every line outside the defaults group stays, and nothing crashes.
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include "integration/MimeAppsList.h"

namespace {
QStringList OutsideDefaults(const QString& text) {
  QStringList lines;
  bool inDefaults = false;
  for (const QString& line : text.split(u'\n')) {
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']')) inDefaults = t == QStringLiteral("[Default Applications]");
    if (!inDefaults && !line.trimmed().isEmpty()) lines << line;
  }
  return lines;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).remove(u'\r');
  const QString type = QStringLiteral("video/x-fuzz");
  const QString set = SetMimeDefaults(text, {{type, QStringLiteral("rerudoza.desktop")}});
  if (MimeDefaultOf(set, type) != QStringLiteral("rerudoza.desktop")) __builtin_trap();
  if (OutsideDefaults(set) != OutsideDefaults(text)) __builtin_trap();
  const QString removed = SetMimeDefaults(set, {{type, QString()}});
  if (!MimeDefaultOf(removed, type).isEmpty()) __builtin_trap();
  return 0;
}
