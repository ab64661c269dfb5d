/*
 * Checks the escape routines against a table of inputs and outputs, then reads a numbered message
 * list from a small language file. The second test builds on the first: #13 in the file has to
 * arrive as a line break, and a default holding one has to come back unchanged.
 */
#include "foundation/language/MultiLang.h"

#include "foundation/language/tests/LanguageFile.h"
#include <gtest/gtest.h>

namespace {

TEST(LineBreakEscape, EachRoutineReplacesItsOwnSequence) {
  struct Case {
    QString (*fn)(const QString&);
    QString in, out;
  } cases[] = {
      {EscapeLineBreaks, "a\r\nb\r\n", "a#13b#13"},
      {EscapeLineBreaks, "a\rb\nc", "a\rb\nc"},  // lone CR and LF stay
      {EscapeCarriageReturns, "a\r\nb\rc", "a#13\nb#13c"},
      {UnescapeLineBreaks, "A#13B#13", "A\r\nB\r\n"},
      {UnescapeLineBreaks, "#1#133", "#1\r\n3"},
      {UnescapeCarriageReturns, "Line1#13Line2", "Line1\rLine2"},
      {UnescapeCarriageReturns, "##13#", "#\r#"},
      {EscapeLineBreaks, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fn(c.in), c.out) << c.in.toStdString();
}

TEST(ReadMessageList, ReadsEveryIndexWithThePresentTextAsDefault) {
  QTemporaryDir dir;
  auto file = WriteLanguageFile(dir, "l.ini", {"[InternalMessage]", "Demo0=Line1#13Line2", "Demo2=", "Other0=x"});
  ASSERT_TRUE(file);
  std::array<QString, 4> texts = {"keep0", "keep\r1", "keep2", "keep3"};
  // Demo1 and Demo3 have no key, so those elements keep their text; Other0 must not be taken for a
  // Demo entry.
  ReadMessageList(*file, "Demo", texts);
  EXPECT_EQ(texts[0], "Line1\rLine2");  // CR only, no LF
  EXPECT_EQ(texts[1], "keep\r1");       // missing key: the line break survives the round trip
  EXPECT_EQ(texts[2], "");              // present but empty clears
  EXPECT_EQ(texts[3], "keep3");
}

}  // namespace
