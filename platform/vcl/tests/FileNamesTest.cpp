#include "platform/vcl/FileNames.h"
#include <gtest/gtest.h>

TEST(FileNames, EveryByteSequenceSurvivesTheRoundTrip) {
  const QByteArray cases[] = {
      "plain.avi", "caf\xC3\xA9.mkv", "\xF0\x9F\x8E\xAC.mp4",  // valid UTF-8, one 4-byte character
      "latin1-\xE9t\xE9.avi",                                 // single high bytes
      "cut-\xE2\x82",                                         // a sequence cut at the end
      "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",         // overlong, a surrogate, above U+10FFFF
      "\xFF\xFE\x80",
  };
  for (const QByteArray& bytes : cases) {
    const QString name = DecodeFileName(bytes);
    EXPECT_EQ(EncodeFileName(name), bytes) << bytes.toHex().constData();
  }
  // Valid text decodes as text; a stray byte becomes its escape and nothing else.
  EXPECT_EQ(DecodeFileName("caf\xC3\xA9"), QStringLiteral("caf\u00E9"));
  EXPECT_EQ(DecodeFileName("a\xE9"), QStringLiteral("a") + QChar(char16_t(0xDCE9)));
  EXPECT_EQ(EncodeFileName(QStringLiteral("\U0001F3AC")), QByteArray("\xF0\x9F\x8E\xAC"));
}
