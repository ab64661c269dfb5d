/*
 * Checks how message texts are filled with arguments. TryFormatMessageText is strict and refuses a
 * text that its arguments do not fit, FormatMessageText still returns something to show for such a
 * text, and FormatCompatible decides whether a translation takes the same arguments as the
 * built-in text. Fixed tables pin single conversions and refusals, and a random run checks that
 * the three agree.
 */
#include "foundation/language/MessageFormat.h"

#include "foundation/language/tests/LanguageFile.h"
#include <gtest/gtest.h>
#include <random>

namespace {

TEST(FormatMessageText, DelphiConversions) {
  // Some rows differ from printf: %.3d pads behind the sign (-5 gives -005), %.3e counts all
  // digits of the number (-1.23E-004 has three), and %.1f turns 2.25 into 2.3.
  struct Case {
    QString text;
    std::initializer_list<TFormatArg> args;
    QString out;
  } cases[] = {
      {"%d%%", {42}, "42%"},
      {"%.2d:%.2d:%.2d", {1, 2, 30}, "01:02:30"},
      {"%.3d", {-5}, "-005"},
      {"%x %x %.4x", {255, -1, 10}, "FF FFFFFFFF 000A"},
      {"%u", {-1}, "4294967295"},
      {"%s|%.2s|%5s|%-5s|", {"abc", "abc", "ab", "ab"}, "abc|ab|   ab|ab   |"},
      {"%f %.1f %.0f", {1.005, 2.25, 2.5}, "1.00 2.3 3"},
      {"%.3n", {-1234567.8916}, "-1,234,567.892"},
      {"%.0n kbps", {1500}, "1,500 kbps"},
      {"%.0n", {999.4}, "999"},
      {"%.2n", {12.0}, "12.00"},
      {"%g", {0.5}, "0.5"},
      {"%.5g => %.5g FPS", {23.976023976, 25.0}, "23.976 => 25 FPS"},
      {"%.5g", {-0.125}, "-0.125"},
      {"%g", {1e20}, "1E+20"},
      {"%g", {0.000001}, "1E-06"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {-0.0001234}, "-1.23E-004"},
      {"%5d|%-4d|", {7, 7}, "    7|7   |"},
      {"%D %S", {3, "x"}, "3 x"},
      {"%f", {7}, "7.00"},  // an integer fills a floating-point placeholder
  };
  for (const auto& c : cases) {
    QString out;
    ASSERT_TRUE(TryFormatMessageText(c.text, c.args, out)) << c.text.toStdString();
    EXPECT_EQ(out, c.out) << c.text.toStdString();
  }
}

TEST(FormatMessageText, StrictRefusesWhatLenientShowsSafely) {
  struct Case {
    QString text;
    std::initializer_list<TFormatArg> args;
    QString lenient;
  } cases[] = {
      {"%s and %s", {"a"}, "a and %s"},  // missing argument
      {"%d", {"x"}, "x"},                 // wrong kind
      {"%s", {12}, "12"},
      {"100% sure %d", {1}, "100% sure 1"},  // "% s" is no placeholder
      {"%0:s", {"a"}, "%0:s"},               // index specifiers are not taken
      {"%*d", {5, 1}, "%*d"},
      {"%", {}, "%"},
  };
  for (const auto& c : cases) {
    // The preset value proves that a refusal writes nothing to out.
    QString out = "untouched";
    EXPECT_FALSE(TryFormatMessageText(c.text, c.args, out)) << c.text.toStdString();
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(FormatMessageText(c.text, c.args), c.lenient) << c.text.toStdString();
  }
  EXPECT_EQ(FormatMessageText(QString("%s의 위치"), QString("a.avi")), "a.avi의 위치");
}

TEST(FormatMessageText, HugeFieldsFromATranslationAreCapped) {
  // The width exceeds 32 bits and the precision asks for 99999999 decimals; both fields together
  // must stay below 2200 characters.
  const QString out = FormatMessageText(QString("%999999999999d|%.99999999f"), 1, 1.0);
  EXPECT_LT(out.size(), 2200);
}

// Texts made of placeholder pieces: the lenient form never fails and agrees with the strict one
// whenever that succeeds, and a compatible text always formats strictly.
TEST(FormatMessageText, RandomTextsFormatSafely) {
  // The fixed seed makes a failing text repeatable. Texts have 0 to 13 characters, and the
  // repeated % in the alphabet makes placeholders more likely.
  std::mt19937 rng(1234);
  const QString alphabet = "%%%-.019dsxfgnmeu:* a";
  const QString builtIn = "%s %d %.2n";
  for (int n = 0; n < 20000; ++n) {
    QString text;
    for (int len = rng() % 14; len > 0; --len) text += alphabet[rng() % alphabet.size()];
    QString strict;
    const QString lenient = FormatMessageText(text, {"txt", -12, 3.5});
    if (TryFormatMessageText(text, {"txt", -12, 3.5}, strict)) EXPECT_EQ(lenient, strict) << text.toStdString();
    if (FormatCompatible(builtIn, text)) EXPECT_TRUE(TryFormatMessageText(text, {"a", 1, 2.0}, strict)) << text.toStdString();
  }
}

TEST(FormatCompatible, SameArgumentKindsInOrder) {
  // The kinds in order are string, integer, float, integer; %% takes no argument, and %.1f may
  // replace %.2n because both take a float.
  const QString builtIn = "%s %d %.2n %d%%";
  EXPECT_TRUE(FormatCompatible(builtIn, "%s: %d / %.1f (%d)"));  // precision and %% may change
  EXPECT_FALSE(FormatCompatible(builtIn, "%d %s %.2n %d"));       // reordered
  EXPECT_FALSE(FormatCompatible(builtIn, "%s %d %.2n"));          // one missing
  EXPECT_FALSE(FormatCompatible(builtIn, "%s %d %.2n %d %s"));    // one more
  EXPECT_FALSE(FormatCompatible(builtIn, "%s %d %.2n %d 100% x"));  // malformed
  // The built-in text takes no arguments, so a stray % or %s in the translation does not matter.
  EXPECT_TRUE(FormatCompatible("plain text", "100% anything %s"));
  EXPECT_TRUE(FormatCompatible("[앨범: %album%]", "[Album: %album%]"));
}

}  // namespace
