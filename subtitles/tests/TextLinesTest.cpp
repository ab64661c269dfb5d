// The text-line store: every line comes back exactly as the readers hand it over, in one
// buffer with an offset a line.
#include <gtest/gtest.h>
#include <malloc.h>
#include "subtitles/TextLines.h"

namespace {

const QStringList kLines{
    QString(),
    QStringLiteral("<SYNC Start=1000><P Class=KRCC>"),
    QStringLiteral("þé ÿ"),
    QStringLiteral("안녕하세요"),
    QString(),
    QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
    QString(QChar(0xD800)) + QStringLiteral("x"),
    QStringLiteral("y") + QChar(0xDC00),
    QStringLiteral("\U0001F600 and ascii"),
    QString(),
    QString(5000, QChar(u'w')),
};

TEST(TextLines, EveryLineComesBackExactly) {
  TTextLines lines;
  for (const QString& line : kLines) lines.append(line);
  ASSERT_EQ(lines.size(), kLines.size());
  for (qsizetype i = 0; i < kLines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].size(), kLines[i].size());
    EXPECT_EQ(lines[i], kLines[i]);
  }
  QStringList iterated;
  for (const QString& line : lines) iterated << line;
  EXPECT_EQ(iterated, kLines);
  EXPECT_EQ(lines.mid(2, 3), kLines.mid(2, 3));
  EXPECT_EQ(lines.mid(9, 50), kLines.mid(9));

  // Chained appends, assignment and clearing as the converters and callers use them.
  TTextLines chained;
  chained << kLines[3] << kLines[1];
  EXPECT_EQ(chained.toStringList(), (QStringList{kLines[3], kLines[1]}));
  chained = kLines;
  EXPECT_EQ(chained.toStringList(), kLines);
  chained.squeeze();
  EXPECT_EQ(chained.toStringList(), kLines);
  chained.clear();
  EXPECT_TRUE(chained.isEmpty());
  EXPECT_EQ(chained.begin(), chained.end());
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
std::size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Short SAMI lines cost their characters and an offset each: a list of strings would cost
// several times that.
TEST(TextLines, ShortLinesCostTheirBytesAndAnOffset) {
  constexpr int kCount = 200000;
  const std::size_t before = heapInUse();
  TTextLines lines;
  std::size_t chars = 0;
  for (int i = 0; i < kCount; ++i) {
    const QString line = QStringLiteral("<SYNC Start=%1><P Class=KRCC>").arg(i * 500);
    chars += std::size_t(line.size());
    lines.append(line);
  }
  lines.squeeze();
  const std::size_t used = heapInUse() - before;
  EXPECT_LE(used, chars + kCount * sizeof(quint64) + 65536);
}
#endif

}  // namespace
