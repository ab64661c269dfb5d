/*
 * Turns the text lines of a VobSub index and the colour table of an IFO file into plain values.
 * The palette and custom-colour parsers move one position through the line: expect consumes a
 * literal, scanHex a number, and the first mismatch ends the parse. What was stored before that
 * point stays stored. The IFO reader follows two offsets through the file to reach its table. No
 * state is kept between calls.
 */
#include "subtitles/picture/VobSubIndexLines.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Like "%x": blanks skipped, then hexadecimal digits; false without a digit.
bool scanHex(const QString& s, qsizetype& at, std::uint32_t& value) {
  while (at < s.size() && s[at].isSpace()) ++at;
  const qsizetype start = at;
  std::uint64_t v = 0;
  while (at < s.size()) {
    const int d = QChar(s[at]).isDigit() ? s[at].unicode() - '0'
                  : (s[at].toUpper() >= u'A' && s[at].toUpper() <= u'F') ? s[at].toUpper().unicode() - 'A' + 10
                                                                          : -1;
    if (d < 0) break;
    // Only the low 32 bits are kept, so a longer number keeps its last eight digits: 123456789
    // gives 0x23456789.
    v = (v << 4 | std::uint64_t(d)) & 0xFFFFFFFFu;
    ++at;
  }
  value = std::uint32_t(v);
  return at > start;
}

// Blanks before the literal are skipped unless it starts with one itself; on a mismatch the
// position may already have passed them.
bool expect(const QString& s, qsizetype& at, QStringView literal) {
  while (at < s.size() && s[at].isSpace() && !literal.startsWith(u' ')) ++at;
  if (!QStringView(s).mid(at).startsWith(literal, Qt::CaseInsensitive)) return false;
  at += literal.size();
  return true;
}

void setRgb(std::uint32_t& entry, std::uint32_t rrggbb) { entry = (entry & 0xFF000000u) | (rrggbb & 0xFFFFFF); }

// The caller must have four bytes from at on; they are read as unsigned because a signed char
// would spread its sign bit over the sum.
std::uint32_t be32(const QByteArray& b, qsizetype at) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData() + at);
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

TSubPalette DefaultSubPalette() {
  TSubPalette p;
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = i % 2 ? 0xFFFFFFFFu : 0x80808080u;
  return p;
}

std::int32_t ParseIdxTime(const QString& Text) {
  const QStringList parts = Text.trimmed().split(u':');
  std::int64_t v[4] = {0, 0, 0, 0};
  // Missing parts stay 0 and a fifth is ignored: "1:2" is one hour and two minutes, 3720000.
  for (int i = 0; i < 4 && i < parts.size(); ++i) {
    bool ok = false;
    const int n = parts[i].trimmed().toInt(&ok);
    v[i] = ok ? n : 0;
  }
  return std::int32_t(((v[0] * 60 + v[1]) * 60 + v[2]) * 1000 + v[3]);
}

void ParsePaletteLine(const QString& line, TSubPalette& palette) {
  qsizetype at = 0;
  if (!expect(line, at, u"PALETTE:")) return;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    if (i > 0 && !expect(line, at, u",")) return;
    std::uint32_t v = 0;
    // A short or broken line leaves the remaining entries as they were.
    if (!scanHex(line, at, v)) return;
    setRgb(palette[i], v);
  }
}

bool ParseCustomColoursLine(const QString& line, TCustomColours& out) {
  qsizetype at = 0;
  if (!expect(line, at, u"CUSTOM COLORS:")) return false;
  const qsizetype comma = line.indexOf(u',', at);
  if (comma < 0) return false;
  const QString sw = line.mid(at, comma - at).trimmed().toUpper();
  at = comma + 1;
  if (!expect(line, at, u"TRIDX:")) return false;
  while (at < line.size() && line[at].isSpace()) ++at;
  // The digits are kept as text because leading zeros count: "0100" flags the second colour,
  // giving flags 2.
  const qsizetype digitsAt = at;
  std::uint32_t tr = 0;
  if (!scanHex(line, at, tr)) return false;
  // One hexadecimal digit per colour, first colour first; the digit's lowest bit is its flag.
  const QString digits = line.mid(digitsAt, at - digitsAt);
  int flags = 0;
  for (int i = 0; i < 4 && i < digits.size(); ++i) {
    bool ok = false;
    if (digits.mid(i, 1).toInt(&ok, 16) & 1) flags |= 1 << i;
  }
  if (!expect(line, at, u",") || !expect(line, at, u"COLORS:")) return false;
  // Colours are stored as they are read, so a failure here can leave out partly changed, with on
  // and tridx untouched.
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !expect(line, at, u",")) return false;
    std::uint32_t v = 0;
    if (!scanHex(line, at, v)) return false;
    out.colours[std::size_t(i)] = (flags & (1 << i) ? 0u : 0xFF000000u) | (v & 0xFFFFFF);
  }
  out.on = (sw == u"ON" || sw == u"1") && tr > 0;
  out.tridx = flags;
  return true;
}

bool ReadIfoPalette(const QString& FileName, TSubPalette& palette) {
  QFile f(FileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // A short read fails, so be32 and the table loop find all the bytes they index.
  auto readAt = [&](qint64 pos, qint64 n, QByteArray& out) {
    if (pos < 0 || !f.seek(pos)) return false;
    out = f.read(n);
    return out.size() == n;
  };
  QByteArray b;
  if (!readAt(204, 4, b)) return false;
  // The first value counts 2048-byte sectors; the second is a byte offset from that sector's
  // start.
  const qint64 sector = qint64(be32(b, 0)) * 2048;
  if (!readAt(sector + 12, 4, b)) return false;
  const qint64 offset = be32(b, 0);
  if (!readAt(sector + offset + 164, 64, b)) return false;
  for (int i = 0; i < 16; ++i) {
    const auto* e = reinterpret_cast<const std::uint8_t*>(b.constData() + 4 * i);
    // Stretches the luma range: 16 becomes 0 and 235 becomes 255.
    const int y = std::uint8_t((int(e[1]) - 16) * 255 / 219);
    const int c1 = e[2] - 128, c2 = e[3] - 128;
    // Clamped while still a double, since converting a negative double to an unsigned type is
    // undefined.
    auto clamp = [](double v) { return std::uint32_t(std::clamp(v, 0.0, 255.0)); };
    const std::uint32_t r = clamp(y + 1.4022 * c1), g = clamp(y - 0.3456 * c1 - 0.7145 * c2), bl = clamp(y + 1.7710 * c2);
    palette[std::size_t(i)] = (palette[std::size_t(i)] & 0xFF000000u) | r << 16 | g << 8 | bl;
  }
  return true;
}
