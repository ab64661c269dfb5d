/*
 * Checks conversions between code-page bytes and UTF-16 at two levels: the Decode and Encode
 * helpers, which substitute what they cannot convert, and the Windows-style calls, which report
 * sizes and set the last error. One table of text and byte pairs feeds both the round-trip test
 * and the threaded one. The system ANSI page and the default page are process-wide and steer the
 * placeholder and unnamed conversions, so the fixture saves them before each test and puts them
 * back afterwards.
 */
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "platform/win32/CodePage.h"

namespace {
QString W(const char16_t* s) { return QString::fromUtf16(s); }

// Both strings end at their first zero, so a sample cannot contain a NUL.
struct Sample {
  UINT codePage;
  const char16_t* text;
  const char* bytes;
};

// Byte forms produced by an independent codec implementation.
const Sample samples[] = {
    {949, u"한글 테스트", "\xC7\xD1\xB1\xDB\x20\xC5\xD7\xBD\xBA\xC6\xAE"},
    {932, u"日本語テキスト", "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67"},
    {936, u"中文简体", "\xD6\xD0\xCE\xC4\xBC\xF2\xCC\xE5"},
    {950, u"中文繁體", "\xA4\xA4\xA4\xE5\xC1\x63\xC5\xE9"},
    {1250, u"Zażółć gęślą", "\x5A\x61\xBF\xF3\xB3\xE6\x20\x67\xEA\x9C\x6C\xB9"},
    {1251, u"Привет мир", "\xCF\xF0\xE8\xE2\xE5\xF2\x20\xEC\xE8\xF0"},
    {1252, u"café €", "\x63\x61\x66\xE9\x20\x80"},
    {1253, u"Ωμέγα", "\xD9\xEC\xDD\xE3\xE1"},
    {1254, u"şğüİ", "\xFE\xF0\xFC\xDD"},
    {1255, u"שלום", "\xF9\xEC\xE5\xED"},
    {1256, u"عربي", "\xDA\xD1\xC8\xED"},
    {1257, u"ąčęėįšųūž", "\xE0\xE8\xE6\xEB\xE1\xF0\xF8\xFB\xFE"},
    {1258, u"Đông ₫", "\xD0\xF4\x6E\x67\x20\xFE"},
    {437, u"é░▒▓", "\x82\xB0\xB1\xB2"},
    {874, u"ภาษาไทย", "\xC0\xD2\xC9\xD2\xE4\xB7\xC2"},
    {65001, u"한글 😀 ü", "\xED\x95\x9C\xEA\xB8\x80\x20\xF0\x9F\x98\x80\x20\xC3\xBC"},
    {50220, u"日本", "\x1B\x24\x42\x46\x7C\x4B\x5C\x1B\x28\x42"},  // stateful: the return to ASCII comes from the final flush
};

// Restores both process-wide pages after each test.
class CodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldAnsi_ = GetACP();
    oldDefault_ = GetDefaultCodePage();
  }
  void TearDown() override {
    SetSystemAnsiCodePage(oldAnsi_);
    SetDefaultCodePage(oldDefault_);
  }

 private:
  UINT oldAnsi_ = 0, oldDefault_ = 0;
};
}  // namespace

TEST_F(CodePageTest, RoundTripsEveryNamedPage) {
  for (const Sample& s : samples) {
    // All samples share the same checks, so the trace is what names the page in a failure.
    SCOPED_TRACE(s.codePage);
    const QString text = QString::fromUtf16(s.text);
    const QByteArray bytes(s.bytes);
    EXPECT_EQ(DecodeCodePage(s.codePage, bytes), text);
    EXPECT_EQ(EncodeCodePage(s.codePage, text), bytes);
    EXPECT_TRUE(IsValidCodePage(s.codePage));
  }
}

TEST_F(CodePageTest, InvalidBytesBecomeReplacementCharacters) {
  // A broken sequence must not swallow the valid byte after it: C3 28 gives one U+FFFD and then
  // "(". The encoded surrogate gives three, one for each byte. The literal before "A" is split
  // because A would otherwise be read as part of the hex escape.
  struct Case {
    UINT codePage;
    QByteArray bytes;
    QString expected;
  } cases[] = {
      {949, QByteArray("\xC7", 1), QString(QChar(0xFFFD))},                          // cut-off lead byte
      {949, QByteArray("\xC7\xD1\xFF" "A"), W(u"한") + QChar(0xFFFD) + W(u"A")},  // bad byte mid-text
      {932, QByteArray("\x82"), QString(QChar(0xFFFD))},
      {65001, QByteArray("\xC3\x28"), QString(QChar(0xFFFD)) + W(u"(")},
      {65001, QByteArray("\xED\xA0\x80"), QString(3, QChar(0xFFFD))},  // encoded surrogate
      {20127, QByteArray("a\x80"), W(u"a") + QChar(0xFFFD)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(DecodeCodePage(c.codePage, c.bytes), c.expected);
  }
}

TEST_F(CodePageTest, UnmappableCharactersBecomeDefaultCharacter) {
  EXPECT_EQ(EncodeCodePage(1252, W(u"a한b")), QByteArray("a?b"));
  // A surrogate pair is one character: one '?'.
  EXPECT_EQ(EncodeCodePage(949, W(u"x") + W(u"\U0001F600") + W(u"y")), QByteArray("x?y"));
  // A lone surrogate cannot be encoded anywhere.
  const char16_t lone[] = {u'a', 0xD800, u'b'};
  // The array has no terminator, so its length is passed explicitly.
  EXPECT_EQ(EncodeCodePage(949, QStringView(lone, 3)), QByteArray("a?b"));

  BOOL used = FALSE;
  char out[8] = {};
  const char16_t text[] = u"a한";
  // The caller's "#" replaces the usual '?', and the flag reports that a substitution took place.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, text, 2, out, sizeof out, "#", &used), 2);
  EXPECT_EQ(QByteArray(out, 2), QByteArray("a#"));
  EXPECT_TRUE(used);
  // The flag is still TRUE from the call before; converting just 'a' must set it back to FALSE.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, text, 1, out, sizeof out, nullptr, &used), 1);
  EXPECT_FALSE(used);
}

TEST_F(CodePageTest, WindowsCallsFollowTheSizeAndLengthRules) {
  const char* hangul = "\xC7\xD1\xB1\xDB";
  WCHAR buf[8] = {};
  // Length -1 means the source ends at its NUL, which is converted and counted too. A zero buffer
  // size asks for the required length and writes nothing.
  EXPECT_EQ(MultiByteToWideChar(949, 0, hangul, -1, nullptr, 0), 3);  // two characters and the NUL
  EXPECT_EQ(MultiByteToWideChar(949, 0, hangul, -1, buf, 8), 3);
  EXPECT_EQ(buf[0], u'한');
  EXPECT_EQ(buf[1], u'글');
  EXPECT_EQ(buf[2], 0);
  // With an explicit length of 4 no NUL is added, so two units are needed; room for one fails with
  // 0 instead of a partial count.
  EXPECT_EQ(MultiByteToWideChar(949, 0, hangul, 4, buf, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  const WCHAR wide[] = u"한글";
  char bytes[8] = {};
  // Two bytes for each of the two characters and one for the NUL make 5.
  EXPECT_EQ(WideCharToMultiByte(949, 0, wide, -1, nullptr, 0, nullptr, nullptr), 5);
  EXPECT_EQ(WideCharToMultiByte(949, 0, wide, 2, bytes, 8, nullptr, nullptr), 4);
  EXPECT_EQ(QByteArray(bytes, 4), QByteArray(hangul));
  // Three bytes would cut the second character in half, so the call fails.
  EXPECT_EQ(WideCharToMultiByte(949, 0, wide, 2, bytes, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  // In turn: an unknown page, a null source, a zero length, and a negative length other than -1.
  // All four are parameter errors, not conversion errors.
  struct Bad {
    UINT codePage;
    const char* src;
    int length;
  } bad[] = {{12345, "a", 1}, {949, nullptr, 1}, {949, "a", 0}, {949, "a", -2}};
  for (const Bad& b : bad) {
    EXPECT_EQ(MultiByteToWideChar(b.codePage, 0, b.src, b.length, buf, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST_F(CodePageTest, StrictFlagsRejectInvalidInput) {
  WCHAR buf[8];
  // The same cut-off byte that decodes to U+FFFD without the flag is an error with it.
  EXPECT_EQ(MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, "\xC7", 1, buf, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3\x28", 2, buf, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  // The flag must not disturb valid input.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "ok", 2, buf, 8), 2);
  const WCHAR lone[] = {0xDC00};
  char out[8];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 1, out, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST_F(CodePageTest, PlaceholdersFollowTheSystemAnsiPage) {
  // Relies on the process starting with page 949 and on the fixture undoing changes made by other
  // tests.
  EXPECT_EQ(GetACP(), 949u);
  EXPECT_EQ(DecodeCodePage(CP_ACP, "\xC7\xD1"), W(u"한"));
  ASSERT_TRUE(SetSystemAnsiCodePage(1251));
  EXPECT_EQ(ResolveCodePage(CP_ACP), 1251u);
  EXPECT_EQ(ResolveCodePage(CP_THREAD_ACP), 1251u);
  // The OEM page is separate and does not follow the ANSI page.
  EXPECT_EQ(GetOEMCP(), 437u);
  // In 949 the byte CF is the first half of a pair; in 1251 it is a letter of its own, so the
  // result proves the switch.
  EXPECT_EQ(DecodeCodePage(CP_ACP, "\xCF"), W(u"П"));
  // CP_ACP stands for the system page and so cannot be that page. This and the unknown number are
  // refused and leave 1251 in force.
  EXPECT_FALSE(SetSystemAnsiCodePage(CP_ACP));
  EXPECT_FALSE(SetSystemAnsiCodePage(4242));
  EXPECT_EQ(GetACP(), 1251u);
}

TEST_F(CodePageTest, DefaultPageDrivesTheUnnamedConversions) {
  ASSERT_TRUE(SetDefaultCodePage(949));
  EXPECT_EQ(DecodeDefaultCodePage("\xC7\xD1"), W(u"한"));
  ASSERT_TRUE(SetDefaultCodePage(932));
  EXPECT_EQ(GetDefaultCodePage(), 932u);
  EXPECT_EQ(EncodeDefaultCodePage(W(u"日")), QByteArray("\x93\xFA"));
  // A placeholder is kept as given and resolved at each use.
  ASSERT_TRUE(SetDefaultCodePage(CP_ACP));
  EXPECT_EQ(GetDefaultCodePage(), CP_ACP);
  // Decodes as 949 because that is the system page the placeholder resolves to now.
  EXPECT_EQ(DecodeDefaultCodePage("\xC7\xD1"), W(u"한"));
  EXPECT_FALSE(SetDefaultCodePage(4242));
  EXPECT_EQ(GetDefaultCodePage(), CP_ACP);
}

TEST_F(CodePageTest, ConcurrentConversionsDoNotInterfere) {
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed; the counts are checked after the
  // join.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    // t is copied because the loop goes on changing it. The other captures are references, which
    // stay valid since the threads are joined before the test returns.
    threads.emplace_back([&, t] {
      const Sample& s = samples[t % 4];  // the double-byte pages, which keep decoder state
      const QString text = QString::fromUtf16(s.text);
      for (int i = 0; i < 500; ++i)
        if (DecodeCodePage(s.codePage, s.bytes) != text || EncodeCodePage(s.codePage, text) != s.bytes) ++failures[t];
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}
