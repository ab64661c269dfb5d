#include "foundation/misc/ZuvMisc.h"

#include "platform/vcl/MemoryStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int detect(const QByteArray& bytes, std::int64_t* position = nullptr) {
  TBytesStream s(bytes);
  const int code = DetectTextEncoding(s);
  if (position) *position = s.GetPosition();
  return code;
}

}  // namespace

TEST(DetectTextEncoding, MarksAreConsumed) {
  struct Case {
    QByteArray bytes;
    int code;
    std::int64_t position;
  };
  const Case cases[] = {
      {QByteArray("\xEF\xBB\xBF"), teUtf8, 3},
      {QByteArray("\xFF\xFE" "a\0", 4), teUtf16LE, 2},
      {QByteArray("\xFE\xFF\0a", 4), teUtf16BE, 2},
      {QByteArray("ab\xC3"), teAnsi, 0},       // a truncated sequence is no UTF-8
      {QByteArray("\xEF\xBB"), teAnsi, 0},      // half a mark
      {QByteArray("caf\xC3\xA9"), teUtf8, 0},
      {QByteArray("caf\xE9"), teAnsi, 0},       // Latin-1 / code-page text
      {QByteArray("\xED\xA0\x80"), teAnsi, 0},  // an encoded surrogate
      {QByteArray(), teUtf8, 0},
  };
  for (const Case& c : cases) {
    std::int64_t pos = -1;
    EXPECT_EQ(detect(c.bytes, &pos), c.code) << c.bytes.toHex().constData();
    EXPECT_EQ(pos, c.position) << c.bytes.toHex().constData();
  }
}

TEST(DetectTextEncoding, SizeLimitAndPosition) {
  EXPECT_EQ(detect(QByteArray(1000, 'a')), teUtf8);
  EXPECT_EQ(detect(QByteArray(600000, 'a')), teAnsi);
  // Large UTF-8 text is still recognised from its beginning, even when the sample cuts a
  // character in two.
  QByteArray big(524280, 'a');
  big += QByteArray("\xEA\xB0\x80").repeated(40000);
  EXPECT_EQ(detect(big), teUtf8);
  QByteArray bigAnsi(600000, 'a');
  bigAnsi[10] = char(0xB0);
  EXPECT_EQ(detect(bigAnsi), teAnsi);

  // Starts at the stream's position, and leaves it there.
  TBytesStream s(QByteArray("xx\xFF\xFE"));
  s.SetPosition(2);
  EXPECT_EQ(DetectTextEncoding(s), teUtf16LE);
  EXPECT_EQ(s.GetPosition(), 4);
  TBytesStream t(QByteArray("xxabc"));
  t.SetPosition(2);
  EXPECT_EQ(DetectTextEncoding(t), teUtf8);
  EXPECT_EQ(t.GetPosition(), 2);
}

TEST(SplitTextToList, Pieces) {
  struct Case {
    QString text;
    QStringList pieces;
  };
  const Case cases[] = {
      {"a.b..c", {"a", "b", "", "c"}},
      {"a.b.", {"a", "b"}},
      {".a", {"", "a"}},
      {".", {""}},
      {"abc", {"abc"}},
      {"a\nb.c\rd.e\r\nf", {"a\r\nb", "c\r\nd", "e\r\nf"}},
      {QString::fromUtf8("가.나"), {QString::fromUtf8("가"), QString::fromUtf8("나")}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitByChar(c.text, u'.'), c.pieces) << c.text.toStdString();

  QStringList list{"old"};
  SplitTextToList(QString(), CharSet(u",;"), &list);
  EXPECT_EQ(list, QStringList{"old"});  // empty text: the list is left alone
  SplitTextToList("a,b;c", CharSet(u",;"), &list);
  EXPECT_EQ(list, (QStringList{"a", "b", "c"}));
  // Characters above U+00FF cannot delimit.
  EXPECT_EQ(SplitByChar(QString::fromUtf8("a가b"), QChar(0xAC00)), QStringList{QString::fromUtf8("a가b")});
  EXPECT_EQ(SplitByChar(QString(QChar(0x12E)), QChar(0x2E)), QStringList{QString(QChar(0x12E))});
}

TEST(SplitTextToList, NullListRaises) {
  try {
    SplitByCharInto("a.b", u'.', nullptr);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8("반환 스트링 리스트가 준비되지 않았습니다."));
  }
}

TEST(Versions, Compare) {
  struct Case {
    const char* a;
    const char* b;
    int result;
  };
  const Case cases[] = {
      {"3.0.1.2", "3.0.1.10", -1}, {"3.1", "3.0.9.9", 1}, {"3.0", "3.0.0.0", 0}, {"3.x.1", "3.0.1", 0},
      {"", "0.0.0.0", 0},          {"1.2.3.4.9", "1.2.3.4", 0}, {"10", "9.99", 1}, {"1..2", "1.0.2", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareVersionStrings(c.a, c.b), c.result) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareVersionStrings(c.b, c.a), -c.result) << c.b << " vs " << c.a;
  }
  EXPECT_EQ(ParseVersion("4.5.6.7"), (std::array<std::int32_t, 4>{4, 5, 6, 7}));
}

TEST(CaptionStyle, IsEqual) {
  TCaptionStyle a;
  a.FontName = "Gulim";
  a.FontColor = 0xFFFFFF;
  a.FontStyle = fsBold | fsItalic;
  a.RubyStep = 1;
  TCaptionStyle b = a;
  EXPECT_TRUE(a.IsEqual(&b));
  EXPECT_FALSE(a.IsEqual(nullptr));
  b.FontName = "gulim";  // names compare exactly
  EXPECT_FALSE(a.IsEqual(&b));
  b = a;
  b.RubyStep = 2;
  EXPECT_FALSE(a.IsEqual(&b));
  b = a;
  b.FontStyle = fsBold;
  EXPECT_FALSE(a.IsEqual(&b));
}

TEST(ZuvMenuItems, ListOperations) {
  TZuvMenuItems items;
  auto* item1 = reinterpret_cast<TMenuItem*>(0x10);
  auto* item2 = reinterpret_cast<TMenuItem*>(0x20);
  auto* a = new TMenuItemPack{item1, "a", 0};
  auto* b = new TMenuItemPack{item2, "b", 0};
  auto* c = new TMenuItemPack{item1, "c", 0};
  EXPECT_EQ(items.Add(a), 0);
  EXPECT_EQ(items.Add(b), 1);
  EXPECT_EQ(items.Add(c), 2);
  EXPECT_EQ(items.FindMenuItem(item1), a);  // the first entry of the item
  EXPECT_EQ(items.FindMenuItem(nullptr), nullptr);
  EXPECT_EQ(items.Remove(b), 1);
  EXPECT_EQ(items.Remove(b), -1);
  EXPECT_EQ(items.Count(), 2);
  EXPECT_EQ(items.Items(1), c);
  try {
    items.GetItems(2);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), QString("List index out of bounds (2)"));
  }
  EXPECT_THROW(items.GetItems(-1), EListError);
  delete b;  // removed entries are the caller's
  items.Clear();
  EXPECT_EQ(items.Count(), 0);
}

TEST(ZuvMemIniFile, ReadInt64AndIsExist) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.ini");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(TEncoding::Unicode().GetPreamble());
    f.write(TEncoding::Unicode().GetBytes(
        u"[S]\r\nhex=0x1F\r\nHEX=0X10\r\nshort=0x\r\ndollar=$20\r\nneg=-5\r\nbig=9000000000\r\n"
        u"bad=12a\r\nblank= 7\r\n"));
  }
  TZuvMemIniFile ini(path, TEncoding::Unicode());
  EXPECT_TRUE(ini.IsExist());
  struct Case {
    const char* ident;
    std::int64_t value;
  };
  const Case cases[] = {{"hex", 31}, {"short", -1}, {"dollar", 32}, {"neg", -5}, {"big", 9000000000LL},
                        {"bad", -1}, {"missing", -1}, {"blank", 7}};
  for (const Case& c : cases) EXPECT_EQ(ini.ReadInt64("S", c.ident, -1), c.value) << c.ident;
  EXPECT_EQ(ini.ReadInt64("s", "HEX", -1), 31);  // first of two names differing only in case

  const QString bomOnly = dir.filePath("bom.ini");
  {
    QFile f(bomOnly);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(TEncoding::Unicode().GetPreamble() + TEncoding::Unicode().GetBytes(u"\r\n"));
  }
  EXPECT_FALSE(TZuvMemIniFile(bomOnly, TEncoding::Unicode()).IsExist());
  TZuvMemIniFile none(dir.filePath("none.ini"), TEncoding::Unicode());
  EXPECT_FALSE(none.IsExist());
  none.WriteString("S", "a", "1");
  EXPECT_TRUE(none.IsExist());
}
