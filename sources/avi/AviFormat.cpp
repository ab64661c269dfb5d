/*
 * Turns chunk codes into text and stream numbers and does the block and frame-time arithmetic;
 * nothing here changes stored state.
 */
#include "sources/avi/AviFormat.h"

#include <cmath>

QString FourCCText(std::uint32_t code) {
  QString s;
  for (int i = 0; i < 4; ++i) s += QChar(char16_t((code >> (8 * i)) & 0xFF));
  return s;
}

int TStreamHeader::BlockAlign() const {
  if (Format.size() < 14) return 0;
  return Format[12] | Format[13] << 8;
}

std::int64_t RoundToBlocks(std::int64_t size, int align) {
  if (align <= 1) return size;
  // A size of 10 with blocks of 4 gives 12.
  return (size + align - 1) / align * align;
}

void SplitChunkId(std::uint32_t id, int& number, QString& type) {
  const QString text = FourCCText(id);
  const bool index = text.startsWith(QLatin1String("ix"));
  const QString digits = index ? text.mid(2, 2) : text.left(2);
  type = index ? QStringLiteral("ix") : text.mid(2, 2);
  bool ok = false;
  number = digits.toInt(&ok, 10);
  // toInt() also accepts a sign or a leading space, as in "+1", so both characters are tested as
  // digits too.
  if (!ok || !digits[0].isDigit() || !digits[1].isDigit()) number = -1;
}

bool IsAVIChunkId(const QString& type, int number) {
  static const char* const kTypes[] = {"wb", "db", "dc", "iv", "__", "xx", "ix"};
  if (number < 0 || number > 10) return false;
  for (const char* t : kTypes)
    if (type == QLatin1String(t)) return true;
  return false;
}

std::int64_t AviFrameTime(std::uint32_t rate, std::uint32_t scale) {
  if (rate == 0 || scale == 0) return 0;
  // Cut, not rounded: rate 30000 and scale 1001 give 333666.
  return std::int64_t(std::trunc(10'000'000.0 / (double(rate) / double(scale))));
}
