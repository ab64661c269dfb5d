#pragma once
// Delphi-style formatting for message texts that a language file may replace.
//
// Placeholders: "%" ["-"] [width] ["." precision] type, type one of
//   d u x   integers (precision = minimum digits; x is upper-case hex, 32-bit two's complement
//           for values that fit 32 bits)
//   e f g n m  floating point (f, n, m: fixed with precision decimals, default 2; n and m add
//           thousands separators; e: scientific with precision digits, default 15;
//           g: shortest of fixed or scientific, precision significant digits, default 15)
//   s       text (precision = maximum length)
// and "%%" for a percent sign. Decimal separator "." and thousands separator ",".
// Argument indexes ("%0:s") and "*" widths are not accepted.
//
// A text comes with a signature: the kinds of the arguments its placeholders take, in order.
// A translated text is only used in place of a built-in one when the signatures agree, so a
// broken language file can never make a format read the wrong kind or a missing argument.
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

enum class TFormatArgKind : std::uint8_t { Integer, Float, Text };

class TFormatArg {
 public:
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  TFormatArg(T v) : FValue(static_cast<std::int64_t>(v)) {}
  TFormatArg(double v) : FValue(v) {}
  TFormatArg(float v) : FValue(static_cast<double>(v)) {}
  TFormatArg(const QString& v) : FValue(v) {}
  TFormatArg(const char16_t* v) : FValue(QString::fromUtf16(v)) {}
  TFormatArg(const char* v) : FValue(QString::fromUtf8(v)) {}

  TFormatArgKind Kind() const { return static_cast<TFormatArgKind>(FValue.index()); }
  const std::variant<std::int64_t, double, QString>& Value() const { return FValue; }

 private:
  std::variant<std::int64_t, double, QString> FValue;
};

// The argument kinds the text's placeholders take; nothing when a placeholder is malformed.
std::optional<std::vector<TFormatArgKind>> FormatSignature(const QString& text);

// True when a translation may stand in for the built-in text: both parse and take the same
// argument kinds in the same order. A built-in text without placeholders accepts any
// translation (it is never used as a format).
bool FormatCompatible(const QString& builtIn, const QString& translation);

// Strict: false (and result untouched) when a placeholder is malformed, an argument is
// missing or of another kind (an integer may fill a floating-point placeholder).
bool TryFormatMessageText(const QString& text, std::initializer_list<TFormatArg> args, QString& result);

// Never fails: a placeholder that cannot be filled is left in the result as written, and an
// argument of another kind is shown in its plain form.
QString FormatMessageText(const QString& text, std::initializer_list<TFormatArg> args);

template <class... A>
QString FormatMessageText(const QString& text, const A&... args) {
  return FormatMessageText(text, std::initializer_list<TFormatArg>{TFormatArg(args)...});
}
