#include "platform/win32/FileNames.h"
#include <gtest/gtest.h>
#include <QUrl>

TEST(FileNames, EveryByteSequenceSurvivesTheRoundTrip) {
  const QByteArray cases[] = {
      "plain.avi", "caf\xC3\xA9.mkv", "\xF0\x9F\x8E\xAC.mp4",  // valid UTF-8, one 4-byte character
      "latin1-\xE9t\xE9.avi",                                 // single high bytes
      "cut-\xE2\x82",                                         // a sequence cut at the end
      "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",         // overlong, a surrogate, above U+10FFFF
      "\xFF\xFE\x80",
      "\xEF\xBB\xBF" "bom.mp4", "bom\xEF\xBB\xBF" "name.mp4",  // U+FEFF leading and inside
      "zw\xE2\x80\x8B\xE2\x80\x8D\xE2\x81\xA0.mp4",              // U+200B, U+200D, U+2060
  };
  for (const QByteArray& bytes : cases) {
    const QString name = DecodeFileName(bytes);
    EXPECT_EQ(EncodeFileName(name), bytes) << bytes.toHex().constData();
  }
  // Valid text decodes as text; a stray byte becomes its escape and nothing else.
  EXPECT_EQ(DecodeFileName("caf\xC3\xA9"), QStringLiteral("caf\u00E9"));
  EXPECT_EQ(DecodeFileName("a\xE9"), QStringLiteral("a") + QChar(char16_t(0xDCE9)));
  EXPECT_EQ(DecodeFileName("\xEF\xBB\xBF" "a"), QStringLiteral("\uFEFFa")) << "no byte-order mark in a name";
  EXPECT_EQ(EncodeFileName(QStringLiteral("\U0001F3AC")), QByteArray("\xF0\x9F\x8E\xAC"));
}

// A dropped file: URL names the file's bytes, as the file manager escaped them.
TEST(FileNames, AFileUrlNamesTheBytesItsEscapesHold) {
  const std::pair<const char*, QByteArray> cases[] = {
      {"file:///media/latin%E9t%E9.mp4", "/media/latin\xE9t\xE9.mp4"},
      {"file:///media/bom%EF%BB%BFname.mp4", "/media/bom\xEF\xBB\xBFname.mp4"},
      {"file:///media/caf%C3%A9%20one.mkv", "/media/caf\xC3\xA9 one.mkv"},
      {"file:///media/plain.avi", "/media/plain.avi"},
  };
  for (const auto& [url, bytes] : cases) EXPECT_EQ(EncodeFileName(LocalFileOfUrl(QUrl(QString::fromLatin1(url)))), bytes) << url;
  EXPECT_EQ(LocalFileOfUrl(QUrl(QStringLiteral("file://server/share/a.avi"))), QUrl(QStringLiteral("file://server/share/a.avi")).toLocalFile());
  EXPECT_TRUE(LocalFileOfUrl(QUrl(QStringLiteral("http://host/a.avi"))).isEmpty());
}
