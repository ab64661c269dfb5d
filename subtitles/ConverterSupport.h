#pragma once
// What the text-format converters share: the SAMI lines they write, times checked against
// 32 bits, and the rule that gives up on a file that yields nothing early.
#include <QString>
#include <QStringBuilder>
#include <cstdint>
#include <stdexcept>
#include "subtitles/TextLines.h"

// A time beyond 32 bits ends the conversion; the loader counts it as "no result".
class ESubtitleTimeOverflow : public std::runtime_error {
 public:
  ESubtitleTimeOverflow() : std::runtime_error("subtitle time beyond 32 bits") {}
};

inline std::int32_t CheckedTime(std::int64_t ms) {
  if (ms < INT32_MIN || ms > INT32_MAX) throw ESubtitleTimeOverflow();
  return std::int32_t(ms);
}
inline std::int32_t CheckedTime(double ms) {
  if (!(ms >= double(INT32_MIN) && ms <= double(INT32_MAX))) throw ESubtitleTimeOverflow();
  return std::int32_t(ms);
}

inline QString SyncStartLine(std::int64_t start, const QString& cls) {
  return QStringLiteral("<SYNC Start=") % QString::number(CheckedTime(start)) % QStringLiteral("><P Class=") % cls % u'>';
}

// Start and end lines with the text between and a blank line that clears the caption.
inline void WriteSamiBlock(TTextLines& dst, std::int64_t start, std::int64_t end, const QString& cls, const QString& text) {
  dst << QStringLiteral("<SYNC Start=") % QString::number(CheckedTime(start)) % QStringLiteral(" End=") %
             QString::number(CheckedTime(end)) % QStringLiteral("><P Class=") % cls % u'>'
      << text << SyncStartLine(end, cls) << QStringLiteral(" ");
}

// True once the converter has looked at the line of that index and written nothing.
inline bool GiveUp(const TTextLines& dst, int lineIndex, int lastLine) { return dst.isEmpty() && lineIndex >= lastLine; }

// h:m:s as milliseconds, in 64 bits.
inline std::int64_t HmsMs(std::int64_t h, std::int64_t m, std::int64_t s) { return (h * 3600 + m * 60 + s) * 1000; }

// A time of the block format: "1.250" is 1250 ms, "2s" 2000, a bare "1500" 1500, "1:30" 60030;
// a leading "+" or "-" makes it relative to base.
std::int64_t ParseTagTime(const QString& value, std::int64_t base);
