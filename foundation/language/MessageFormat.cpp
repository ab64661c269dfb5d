/*
 * Parses percent placeholders and fills them with typed arguments. ParsePlaceholder is the one
 * grammar behind both the signature check and the rendering, so a text that passes the check is
 * read the same way when it is formatted. Format walks the text, renders each argument through the
 * integer, float or text path, pads it and appends it. The strict and the lenient entry points
 * share that loop and differ in what happens when a placeholder cannot be filled.
 */
#include "foundation/language/MessageFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Widths and precisions come from language files; keep them from asking for huge texts.
constexpr int MaxFieldSize = 1024;
// Upper limit on the digits passed to the number conversion, whatever precision the text asks for.
constexpr int MaxFloatDigits = 18;

// One parsed placeholder. Width and Precision stay -1 when the text gives none, which differs from
// a written 0. Type and End hold meaningful values after a successful parse; a literal has no
// Type.
struct TPlaceholder {
  bool Literal = false;  // "%%"
  bool Left = false;
  int Width = -1;
  int Precision = -1;
  char16_t Type = 0;
  qsizetype End = 0;  // index after the placeholder
};

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads the placeholder starting at text[pos] == '%'; false when it is malformed.
bool ParsePlaceholder(const QString& text, qsizetype pos, TPlaceholder& p) {
  qsizetype i = pos + 1;
  const qsizetype n = text.size();
  auto number = [&](int& out) {
    out = 0;
    while (i < n && IsDigit(text[i])) {
      // Clamping at every digit keeps the sum from overflowing however long the number is, while
      // the remaining digits are still consumed: "99999" yields 1024.
      out = std::min(out * 10 + (text[i].unicode() - u'0'), MaxFieldSize);
      ++i;
    }
  };
  // Accepted directly after the first percent sign; with a flag or width in between, as in "%-%",
  // the placeholder is malformed.
  if (i < n && text[i] == u'%') {
    p.Literal = true;
    p.End = i + 1;
    return true;
  }
  if (i < n && text[i] == u'-') {
    p.Left = true;
    ++i;
  }
  if (i < n && IsDigit(text[i])) number(p.Width);
  // A point without digits sets the precision to 0 rather than leaving it unset, so "%.f" shows no
  // decimals and "%.s" gives an empty text.
  if (i < n && text[i] == u'.') {
    ++i;
    number(p.Precision);
  }
  // The text ended before a type letter, as in "100%".
  if (i >= n) return false;
  // Type letters are accepted in either case, so "%D" equals "%d".
  const char16_t t = text[i].toLower().unicode();
  switch (t) {
    case u'd': case u'u': case u'x': case u'e': case u'f': case u'g': case u'n': case u'm': case u's':
      p.Type = t;
      p.End = i + 1;
      return true;
    default:
      return false;  // index specifiers, "*" and unknown types included
  }
}

// Receives types that ParsePlaceholder has let through, so the default branch stands for e, f, g,
// n and m.
TFormatArgKind KindOf(char16_t type) {
  switch (type) {
    case u'd': case u'u': case u'x': return TFormatArgKind::Integer;
    case u's': return TFormatArgKind::Text;
    default: return TFormatArgKind::Float;
  }
}

// Pads with leading zeros up to minDigits; an unset precision of -1 adds none. 255 in base 16 with
// four digits gives 00FF.
QString Digits(std::uint64_t v, int base, int minDigits) {
  QString s = QString::number(v, base).toUpper();
  if (s.size() < minDigits) s.prepend(QString(minDigits - s.size(), u'0'));
  return s;
}

QString FormatInteger(char16_t type, std::int64_t v, int precision) {
  // Values in 32-bit range are shown as 32-bit patterns by x and u: -1 becomes FFFFFFFF or
  // 4294967295. Wider values use all 64 bits.
  const bool fits32 = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
  switch (type) {
    case u'x':
      return Digits(fits32 ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v), 16, precision);
    case u'u':
      return Digits(fits32 ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v), 10, precision);
    default: {
      // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose positive
      // counterpart does not fit a signed one. The sign is not counted as a digit: -5 with
      // precision 3 gives -005.
      const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      return (v < 0 ? QStringLiteral("-") : QString()) + Digits(magnitude, 10, precision);
    }
  }
}

void InsertThousands(QString& s) {
  qsizetype start = s.startsWith(u'-') ? 1 : 0;
  qsizetype point = s.indexOf(u'.');
  if (point < 0) point = s.size();
  // Goes from right to left so that an inserted comma does not shift the places still to come.
  // Stopping at start avoids a comma before the first digit: "-123456.00" becomes "-123,456.00",
  // not "-,123,456.00".
  for (qsizetype i = point - 3; i > start; i -= 3) s.insert(i, u',');
}

// Scientific form with an upper-case "E", a sign and at least minExp exponent digits.
QString Scientific(double v, int significant, int minExp, bool trimZeros) {
  QString s = QString::number(v, 'e', significant - 1);
  // Splits Qt's form and rebuilds it: 1500000 with three significant digits is "1.50e+06", which
  // becomes "1.50E+006" for minExp 3, or "1.5E+06" for minExp 2 with zeros trimmed. Longer
  // exponents keep their digits.
  const qsizetype e = s.indexOf(u'e');
  QString mantissa = s.left(e);
  QString exponent = s.mid(e + 1);
  const QChar sign = exponent[0];
  exponent = exponent.mid(1);
  while (exponent.size() > minExp && exponent.startsWith(u'0')) exponent.remove(0, 1);
  if (exponent.size() < minExp) exponent.prepend(QString(minExp - exponent.size(), u'0'));
  if (trimZeros && mantissa.contains(u'.')) {
    while (mantissa.endsWith(u'0')) mantissa.chop(1);
    if (mantissa.endsWith(u'.')) mantissa.chop(1);
  }
  return mantissa + u'E' + sign + exponent;
}

QString FormatFloat(char16_t type, double v, int precision) {
  // Not-a-number and infinity go first, because the code below expects digits and an exponent to
  // work on.
  if (std::isnan(v)) return QStringLiteral("NAN");
  if (std::isinf(v)) return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  switch (type) {
    case u'e':
      return Scientific(v, std::clamp(precision < 0 ? 15 : precision, 1, MaxFloatDigits), 3, false);
    case u'g': {
      // Here a precision of 0 means the default 15, whereas for e it is raised to 1.
      const int p = std::clamp(precision <= 0 ? 15 : precision, 1, MaxFloatDigits);
      if (v == 0) return QStringLiteral("0");
      // The exponent after rounding to p digits decides between the two forms.
      const QString sci = QString::number(v, 'e', p - 1);
      const int exp = sci.mid(sci.indexOf(u'e') + 1).toInt();
      // With p = 3, 123.4 has exponent 2 and prints as "123", while 999.6 rounds to 1.00e+03,
      // reaches exponent 3 and prints as "1E+03". Magnitudes below 0.00001 also take the
      // scientific form.
      if (exp < p && std::fabs(v) >= 1e-5) {
        QString s = QString::number(v, 'f', std::max(0, p - 1 - exp));
        // Zeros are trimmed only behind a decimal point; otherwise 100 would shrink to 1.
        if (s.contains(u'.')) {
          while (s.endsWith(u'0')) s.chop(1);
          if (s.endsWith(u'.')) s.chop(1);
        }
        return s;
      }
      return Scientific(v, p, 2, true);
    }
    default: {
      QString s = QString::number(v, 'f', std::min(precision < 0 ? 2 : precision, MaxFloatDigits));
      if (type == u'n' || type == u'm') InsertThousands(s);
      return s;
    }
  }
}

// Fallback used by the lenient mode when an argument does not suit its placeholder; it depends on
// the argument's own kind and ignores the placeholder's type and precision.
QString Plain(const TFormatArg& arg) {
  const auto& v = arg.Value();
  if (const auto* i = std::get_if<std::int64_t>(&v)) return QString::number(*i);
  if (const auto* d = std::get_if<double>(&v)) return FormatFloat(u'g', *d, 15);
  return std::get<QString>(v);
}

// Renders one placeholder; false when the argument's kind does not fit it.
bool Render(const TPlaceholder& p, const TFormatArg& arg, QString& out) {
  const auto& v = arg.Value();
  switch (KindOf(p.Type)) {
    case TFormatArgKind::Integer:
      if (const auto* i = std::get_if<std::int64_t>(&v)) {
        out = FormatInteger(p.Type, *i, p.Precision);
        return true;
      }
      return false;
    case TFormatArgKind::Float:
      if (const auto* d = std::get_if<double>(&v)) {
        out = FormatFloat(p.Type, *d, p.Precision);
        return true;
      }
      // Integers are widened to fill a float placeholder; beyond 2^53 the double may no longer
      // hold the exact value.
      if (const auto* i = std::get_if<std::int64_t>(&v)) {
        out = FormatFloat(p.Type, static_cast<double>(*i), p.Precision);
        return true;
      }
      return false;
    case TFormatArgKind::Text:
      if (const auto* s = std::get_if<QString>(&v)) {
        out = p.Precision >= 0 ? s->left(p.Precision) : *s;
        return true;
      }
      return false;
  }
  return false;
}

void Pad(QString& s, const TPlaceholder& p) {
  // An unset width of -1 returns here too, and text longer than the width is not cut.
  if (p.Width <= s.size()) return;
  const QString fill(p.Width - s.size(), u' ');
  s = p.Left ? s + fill : fill + s;
}

bool Format(const QString& text, std::initializer_list<TFormatArg> args, bool strict, QString& result) {
  QString out;
  out.reserve(text.size() + 16);
  auto next = args.begin();
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype pct = text.indexOf(u'%', i);
    if (pct < 0) {
      out += QStringView(text).mid(i);
      break;
    }
    out += QStringView(text).mid(i, pct - i);
    TPlaceholder p;
    if (!ParsePlaceholder(text, pct, p)) {
      if (strict) return false;
      // Emits just the percent sign and continues right behind it, so the rest is copied as
      // ordinary text and later placeholders still work: "%q %d" with 5 gives "%q 5".
      out += u'%';
      i = pct + 1;
      continue;
    }
    i = p.End;
    if (p.Literal) {
      out += u'%';
      continue;
    }
    if (next == args.end()) {
      if (strict) return false;
      // With the arguments used up, the placeholder is copied as written, flags and width
      // included.
      out += QStringView(text).mid(pct, p.End - pct);
      continue;
    }
    QString piece;
    if (!Render(p, *next, piece)) {
      if (strict) return false;
      piece = Plain(*next);
    }
    // The argument is used up even when its kind did not fit, which keeps later placeholders lined
    // up with their own arguments. Surplus arguments are ignored in both modes.
    ++next;
    Pad(piece, p);
    out += piece;
  }
  // Assigned at the very end, so a strict failure leaves the caller's string as it was.
  result = out;
  return true;
}

}  // namespace

// An empty list means a well-formed text that takes no arguments, which is different from no
// value, meaning a malformed one.
std::optional<std::vector<TFormatArgKind>> FormatSignature(const QString& text) {
  std::vector<TFormatArgKind> kinds;
  for (qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i)) {
    TPlaceholder p;
    if (!ParsePlaceholder(text, i, p)) return std::nullopt;
    if (!p.Literal) kinds.push_back(KindOf(p.Type));
    i = p.End;
  }
  return kinds;
}

bool FormatCompatible(const QString& builtIn, const QString& translation) {
  const auto expected = FormatSignature(builtIn);
  // A built-in text that does not parse has no signature to compare with, so it accepts any
  // translation as well.
  if (!expected || expected->empty()) return true;
  const auto actual = FormatSignature(translation);
  // Kinds must match exactly and in order: "%s: %d" cannot become "%d: %s", and "%f" cannot
  // replace "%d" although Render would take an integer for it. "%x" for "%d" passes, since both
  // take integers.
  return actual && *actual == *expected;
}

bool TryFormatMessageText(const QString& text, std::initializer_list<TFormatArg> args, QString& result) {
  return Format(text, args, true, result);
}

QString FormatMessageText(const QString& text, std::initializer_list<TFormatArg> args) {
  QString result;
  // The result flag can be ignored because Format returns false in strict mode alone.
  Format(text, args, false, result);
  return result;
}
