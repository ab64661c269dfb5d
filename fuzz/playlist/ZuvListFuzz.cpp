// The playlist's clipboard text over arbitrary input: what it reads, written again, reads back
// the same.
#include <cstddef>
#include <cstdint>
#include "playlist/ClipboardList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const QList<TZuvListItem> items = ParseZuvListText(text);
  if (ParseZuvListText(ZuvListText(items)) != items) __builtin_trap();
  return 0;
}
