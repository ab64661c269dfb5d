// Broken subtitle files end cleanly: unterminated markup, times past 32 bits, a huge line,
// random bytes.
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include "SubtitleTestSupport.h"

namespace {

TEST(SubtitleDamage, BrokenMarkupAndTimes) {
  // The cases mix unclosed tags and comments, numbers too large for 32 or 64 bits, empty class
  // names and broken entities with SubRip, MicroDVD, bracketed-time, Dialogue and brace-block
  // lines.
  const char16_t* texts[] = {
      u"<SAMI><BODY><SYNC Start=1><P Class=KRCC>abc<font color=",
      u"<SAMI><BODY><SYNC Start=1><P Class=KRCC>a<!-- never closed\nmore\nmore",
      u"<SAMI><SYNC Start=99999999999999999999999><P Class=KRCC>huge\n<SYNC Start=5><P Class=KRCC>x",
      u"<SAMI><SYNC Start=-99999999999><P Class=KRCC>negative\n<SYNC Start=-1 End=-99999999999999><P Class=KRCC>x",
      u"<SAMI><SYNC Begin=\"99999999999:99999999999:1e308\"><P Class=KRCC>clock",
      u"<SAMI><SYNC Start=1><P Class=\"\"><P Class=><P CLASS>x</P></P></FONT></B></RUBY></RT>",
      u"<SAMI>&#99999999999999999999;&#;&#0;&amp;amp;amp;lt;<<<>>>",
      u"1\n99999999:00:00,000 --> 99999999:00:01,000\nx\n\n2\n00:00:01,000 --> 00:00:02,000\ny\n",
      u"{2000000000}{2000000001}far\n{1}{2}a\n{3}{4}b\n{5}{6}c\n{7}{8}d\n{9}{10}e\n",
      u"[9999999:99.99]x\n[1:1]y\n[a:b]z\n\n\n\n",
      u"Dialogue: 0,99999999:00:01.00,0:00:03.50,Default,,0,0,0,,x\nDialogue: 0,1:2\n\n\n\n\n",
      u"a {\n@ { \\n [ { } ] }\n time { start: 99999999999999999h; stop: -99999999999999999h; }\n}\n\n\n",
  };
  for (const char16_t* t : texts) {
    SCOPED_TRACE(QString::fromUtf16(t).toStdString());
    TModelFixture f;
    // Every text is loaded under the same .smi name, so the name gives no hint of the other
    // formats. The return value is not checked, since a broken text may be refused.
    f.Model->LoadSmiFileMem(QString::fromUtf16(t), QStringLiteral("x.smi"), true, QString(), true, 0, false);
    for (int c = 0; c < f.Model->ClassCount(); ++c) {
      const TCaptionClassList& cls = f.Model->FClassList[std::size_t(c)];
      // Texts and styles are parallel lists: one style run list per entry, and in it one style per
      // character. The size must be asserted first, because the loop below indexes StyList by the
      // entry number.
      ASSERT_EQ(cls.StyList.size(), std::size_t(cls.SmiList->GetCount()));
      for (int k = 0; k < cls.SmiList->GetCount(); ++k) EXPECT_EQ(cls.StyList[std::size_t(k)].size(), std::size_t(cls.SmiList->Get(k).size()));
    }
    // The lookups also have to cope with whatever times the load kept; their results are not
    // compared.
    f.Caption(1500);
    TSmiArrayOfInt at{-1, -1};
    f.Model->GetNextTime(at, false);
  }
}

TEST(SubtitleDamage, AFiftyMegabyteLine) {
  // Mixes tags, a character reference, doubly escaped entities, override codes and a comment, so
  // each kind of markup recurs throughout the line.
  const QString piece = QStringLiteral("ab<i>c</i>&#44032;&amp;lt;u&amp;gt;{\\b1}\\N\\h[x]<!--c-->z ");
  QString huge;
  // The loop's last append can pass the limit by less than one piece, hence the extra room. The
  // size counts 16-bit characters, so the text takes about 100 MB.
  huge.reserve(50 * 1024 * 1024 + piece.size());
  while (huge.size() < 50 * 1024 * 1024) huge += piece;
  // Six lines: the converters look first; nothing of them fits, so the text is SAMI.
  TModelFixture f;
  EXPECT_TRUE(f.Model->LoadSmiFileMem(QStringLiteral("<SYNC Start=1><P Class=KRCC>\n") + huge + QStringLiteral("\n\n\n\n\n"),
                                      QStringLiteral("big.smi"), true, QString(), true, 0, false));
  ASSERT_EQ(f.Model->ClassCount(), 1);
  // There is a single SYNC tag, so the whole line belongs to one entry.
  ASSERT_EQ(f.Entries().size(), 1u);
  // A loose lower bound: it shows that the line was not dropped or cut short, without fixing how
  // the markup is counted.
  EXPECT_GT(f.Entries().front().Text.size(), 1000000);
}

TEST(SubtitleDamage, RandomBytes) {
  QTemporaryDir dir;
  // A fixed seed gives the same bytes on each run, so a failing round can be repeated.
  std::mt19937 random(20261227);
  for (int round = 0; round < 40; ++round) {
    QByteArray bytes(1 + int(random() % 65536), '\0');
    const bool textLike = round % 2;
    // Odd rounds draw from characters that subtitle syntax uses, to get further into the parsers
    // than plain noise. The literal has 44 characters, so % 45 can also pick its closing zero.
    for (char& b : bytes) b = textLike ? "<>{}[]:,.-|/\\&#;= \nSYNCStart0123456789PClass"[random() % 45] : char(random());
    const QString path = dir.filePath(QStringLiteral("r%1.smi").arg(round));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    TModelFixture f;
    // Goes through a real file, so the reading of raw bytes is covered along with the parsing.
    f.Model->LoadSmiFile(path, true, 0, true, false, true);
    f.Caption(1000);
  }
}

// Braces nested a few hundred thousand deep, in a SubRip cue that the block converter looks at
// first: the file loads as SubRip with both cues.
TEST(SubtitleDamage, DeeplyNestedBraces) {
  QString text = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n");
  // The first 300000 braces are closed again, the last 300000 never are. Code that recursed once
  // per brace could run out of stack on either part.
  text += QString(300000, u'{') + QString(300000, u'}') + QString(300000, u'{');
  text += QStringLiteral("\n\n2\n00:00:03,000 --> 00:00:04,000\nsecond\n\n");
  TModelFixture f;
  ASSERT_TRUE(f.Model->LoadSmiFileMem(text, QStringLiteral("deep.srt"), true, QString(), true, 0, false));
  ASSERT_EQ(f.Model->ClassCount(), 1);
  const std::vector<TEntry> entries = f.Entries();
  ASSERT_GE(entries.size(), 2u);
  // 3500 ms lies in the second cue, which shows that the open braces did not swallow it.
  EXPECT_EQ(f.Caption(3500), QStringLiteral("second"));
}

// Long files in the forms that are costly to read: every class of a SAMI file of twenty
// thousand classes, every MicroDVD line, and a lyrics line of sixteen thousand times.
TEST(SubtitleDamage, LongFilesKeepTheirEntries) {
  constexpr int kMany = 20000;
  QString sami = QStringLiteral("<SAMI><BODY>\n");
  QString micro;
  for (int i = 0; i < kMany; ++i) {
    // Each class gets exactly one line, one second after the previous class's.
    sami += QStringLiteral("<SYNC Start=%1><P Class=C%2>line %2\n").arg(i * 1000 + 1).arg(i);
    // Each cue lasts 20 of its 25 frames, leaving a gap of five before the next.
    micro += QStringLiteral("{%1}{%2}line %3\n").arg(i * 25).arg(i * 25 + 20).arg(i);
  }
  TModelFixture classes;
  ASSERT_TRUE(classes.Load(sami + QStringLiteral("</BODY></SAMI>\n")));
  ASSERT_GE(classes.Model->ClassCount(), kMany);
  // Looked up by name, so the test does not depend on the order of the classes.
  const int last = classes.Model->IndexOfClass(QStringLiteral("C%1").arg(kMany - 1));
  ASSERT_GE(last, 0);
  ASSERT_EQ(classes.Entries(last).size(), 1u);
  EXPECT_EQ(classes.Entries(last)[0].Text, QStringLiteral("line %1").arg(kMany - 1));

  TModelFixture lines;
  ASSERT_TRUE(lines.Model->LoadSmiFileMem(micro, QStringLiteral("long.sub"), true, QString(), true, 0, false));
  ASSERT_EQ(lines.Model->ClassCount(), 1);
  const std::vector<TEntry> said = lines.Entries();
  // Counts just the entries with text, so empty entries between cues do not disturb the number.
  EXPECT_EQ(std::count_if(said.begin(), said.end(), [](const TEntry& e) { return !e.Text.isEmpty(); }), kMany);

  QString lrc;
  // Writes the seconds 0 to 15999 as minutes and seconds, the last being [266:39.00], all in front
  // of one lyric.
  for (int i = 0; i < 16000; ++i) lrc += QStringLiteral("[%1:%2.00]").arg(i / 60).arg(i % 60, 2, 10, QLatin1Char('0'));
  lrc += QStringLiteral("sung\n[300:00.00]a\n[300:01.00]b\n[300:02.00]c\n[300:03.00]d\n[300:04.00]e\n");
  TModelFixture lyrics;
  ASSERT_TRUE(lyrics.Model->LoadSmiFileMem(lrc, QStringLiteral("long.lrc"), true, QString(), true, 0, false));
  // Half a second after the last of the 16000 times, and well before [300:00.00], which is 18000
  // s.
  EXPECT_EQ(lyrics.Caption(15999 * 1000 + 500), QStringLiteral("sung"));
  // 18001 s is [300:01.00], the second of the closing lines.
  EXPECT_EQ(lyrics.Caption(18001 * 1000 + 500), QStringLiteral("b"));
}

}  // namespace
