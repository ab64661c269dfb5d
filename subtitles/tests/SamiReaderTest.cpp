// The SAMI tokenizer and reader: entities, comments, tags and attributes, syncs, classes,
// styles and colours.
#include "SubtitleTestSupport.h"
#include "subtitles/HtmlParser.h"
#include "subtitles/SamiText.h"

namespace {

// Feeds short SAMI bodies to new models and checks what the reader stores: entries with start,
// duration and text, the style of each character, and the class names. Most tests wrap a body with
// sami and load it through the fixture; read does both and returns the first class's entries for
// table-driven cases. Tests of styles, classes and colours look into the model itself. Tag
// splitting and colour parsing are also called directly, without a model.
QString sami(const QString& body) { return QStringLiteral("<SAMI><BODY>\n") + body + QStringLiteral("\n</BODY></SAMI>"); }

std::vector<TEntry> read(const QString& body, bool addBr = true) {
  TModelFixture f;
  EXPECT_TRUE(f.Load(sami(body), QStringLiteral("t.smi"), addBr));
  // A body that yields no class, and so has no entry list to ask for, gives an empty vector.
  return f.Model->ClassCount() ? f.Entries() : std::vector<TEntry>{};
}

TEST(SamiReader, SyncAndParagraphRules) {
  // Each wanted entry is start, duration, text. Without an END the duration is minus the start, so
  // a sync at 400 gives {400, -400}, while Start=1000 End=2500 gives 1500. The blank-entry limit
  // is exclusive: a blank at 300 goes when the next sync is at 400, but stays when it is at 800,
  // exactly 500 ms later. The clock form drops its fraction: 01:02:03.5 is 3723 s, or 3723000.
  struct Case {
    const char* name;
    const char16_t* body;
    std::vector<TEntry> want;
  } cases[] = {
      {"blank entry followed within 500 ms is dropped",
       u"<SYNC Start=0><P Class=KRCC>a\n<SYNC Start=300><P Class=KRCC>&nbsp;\n<SYNC Start=400><P Class=KRCC>b",
       {{0, 0, "a"}, {400, -400, "b"}}},
      {"blank entry followed later is kept",
       u"<SYNC Start=0><P Class=KRCC>a\n<SYNC Start=300><P Class=KRCC>&nbsp;\n<SYNC Start=800><P Class=KRCC>b",
       {{0, 0, "a"}, {300, -300, ""}, {800, -800, "b"}}},
      {"equal starts are 1 ms apart", u"<SYNC Start=500><P Class=KRCC>a\n<SYNC Start=500><P Class=KRCC>b",
       {{500, -500, "a"}, {501, -501, "b"}}},
      {"a plain P starts with an empty line", u"<SYNC Start=1000><P>A", {{1000, -1000, QString(QChar(13)) + "A"}}},
      {"a BR at the start adds nothing", u"<SYNC Start=1000><P Class=KRCC><BR>A", {{1000, -1000, "A"}}},
      {"START with a blank after =", u"<SYNC Start= 1000><P Class=KRCC>x", {{1000, -1000, "x"}}},
      {"START after another attribute", u"<SYNC ID=7 Start= 1000><P Class=KRCC>x", {{1000, -1000, "x"}}},
      {"END gives the duration", u"<SYNC Start=1000 End=2500><P Class=KRCC>x", {{1000, 1500, "x"}}},
      {"a negative START", u"<SYNC Start=-500><P Class=KRCC>x", {}},
      {"START with letters after digits", u"<SYNC Start=1000ms><P Class=KRCC>x", {{1000, -1000, "x"}}},
      {"clock BEGIN", u"<SYNC Begin=\"01:02:03.5\"><P Class=KRCC>x", {{3723000, -3723000, "x"}}},
      {"SUBTITLE tag", u"<SUBTITLE Start=\"5\"><P Class=KRCC>x", {{5, -5, "x"}}},
      {"two P in one sync give two entries", u"<SYNC Start=100><P Class=KRCC>a<P Class=KRCC>b",
       {{100, -100, "a"}, {100, -100, "b"}}},
      {"text before the first sync is not stored", u"<P Class=KRCC>lost<SYNC Start=10><P Class=KRCC>kept",
       {{10, -10, "kept"}}},
      {"ruby annotation kept, RP skipped", u"<SYNC Start=1><P Class=KRCC><RUBY>漢<RP>(</RP><RT>かん</RT><RP>)</RP></RUBY>",
       {{1, -1, "漢かん"}}},
      {"lines join without separator", u"<SYNC Start=1><P Class=KRCC>Hel\nlo", {{1, -1, "Hello"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares whole lists, so an extra or missing entry fails as well as a wrong one.
    EXPECT_EQ(read(QString::fromUtf16(c.body)), c.want);
  }
}

TEST(SamiReader, EntitiesAndComments) {
  // Entities are decoded before tags are split. "a&amp;lt;b&amp;gt;c" first becomes "a&lt;b&gt;c",
  // then "a<b>c", and the tag leaves "ac". The numeric form also works without its semicolon.
  struct Case {
    const char16_t* body;
    const char16_t* text;
  } cases[] = {
      {u"<SYNC Start=1><P Class=KRCC>&#44032;&#44032", u"가가"},
      {u"<SYNC Start=1><P Class=KRCC>&#x41;&#44032;", u"&#x41;&#44032;"},  // a hex entity ends the numeric pass
      {u"<SYNC Start=1><P Class=KRCC>a&amp;lt;b&amp;gt;c", u"ac"},          // a made entity is markup too
      {u"<SYNC Start=1><P Class=KRCC>&quot;q&QUOT;&nbspz", u"\"q\" z"},
      {u"<SYNC Start=1><P Class=KRCC>a<!-- hidden -->b", u"ab"},
      {u"<SYNC Start=1><P Class=KRCC>a<!-- open\nstill hidden\n--> b", u"a b"},
      {u"<SYNC Start=1><P Class=KRCC>a<!-- never closed\n<SYNC Start=2><P Class=KRCC>b", u"a"},
      {u"<SYNC Start=1><P Class=KRCC>a << b >> c", u"a < b > c"},
      {u"<SYNC Start=1><P Class=KRCC>a < b & c", u"a < b & c"},  // a "<" before a blank starts no tag
      {u"<SYNC Start=1><P Class=KRCC>x &lt; 3 &amp; y&gt;", u"x < 3 & y>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.body).toStdString());
    const auto entries = read(QString::fromUtf16(c.body));
    ASSERT_FALSE(entries.empty());
    // Only the first entry is compared. In the never-closed comment case the second sync is hidden
    // with the rest, so the text must stop at "a".
    EXPECT_EQ(entries.front().Text, QString::fromUtf16(c.text));
  }
  TModelFixture f;
  // The escaped tags become real ones, leaving the text "xy" with x bold and y plain.
  ASSERT_TRUE(f.Load(sami(QStringLiteral("<SYNC Start=1><P Class=KRCC>&lt;b&gt;x&lt;/b&gt;y"))));
  // The style list runs parallel to the text, one element per character, so "xy" must give two.
  const TCaptionStyleRuns& styles = f.Model->FClassList[0].StyList[0];
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_TRUE(styles[0]->FontStyle & fsBold);
  EXPECT_FALSE(styles[1]->FontStyle & fsBold);
}

TEST(SamiReader, TagSplitting) {
  // The input is a tag's inside, without its angle brackets. Names come back in upper case and
  // values keep theirs; blanks around "=" and either kind of quote are accepted, and a name
  // without "=" gets an empty value.
  const THTMLToken t = THTMLParser::SplitTag(QStringLiteral("font  color = \"#FF0000\" face='Arial Black' Bare"));
  EXPECT_EQ(t.Name, QStringLiteral("FONT"));
  ASSERT_EQ(t.Attributes.size(), 3u);
  EXPECT_EQ(t.Attributes[0].Name, QStringLiteral("COLOR"));
  EXPECT_EQ(t.Attributes[0].Value, QStringLiteral("#FF0000"));
  EXPECT_EQ(t.Attributes[1].Value, QStringLiteral("Arial Black"));
  EXPECT_EQ(t.Attributes[2].Name, QStringLiteral("BARE"));
  EXPECT_TRUE(t.Attributes[2].Value.isEmpty());
}

TEST(SamiReader, StylesColoursAndFaces) {
  // TColor holds red in its lowest byte, so #FF0000 is 255. Hex digits are taken in pairs from the
  // left and missing ones count as 0: "cafe" is red CA, green FE, blue 00, stored as 0x00FECA. A
  // word that is neither a known name nor hex gives CaptionColorNone.
  struct Case {
    const char16_t* colour;
    TColor want;
  } colours[] = {
      {u"red", 255}, {u"#FF0000", 255}, {u"ff0000", 255}, {u"green", 0x008000}, {u"lightgrey", 0xD3D3D3},
      {u"grey", CaptionColorNone}, {u"blah", CaptionColorNone}, {u"cafe", 0x00FECA}, {u"", CaptionColorNone},
  };
  for (const auto& c : colours) EXPECT_EQ(ParseSamiColor(QString::fromUtf16(c.colour)), c.want) << QString::fromUtf16(c.colour).toStdString();

  TModelFixture f;
  ASSERT_TRUE(f.Load(sami(QStringLiteral(
      "<SYNC Start=1><P Class=KRCC><font color=red face=Arial>r<i>i</i></font><u>u</u></font>n"))));
  const TCaptionStyleRuns& s = f.Model->FClassList[0].StyList[0];
  // The text is "riun", with a different style on each character. The second closing font tag has
  // nothing left to close and must not disturb the n that follows.
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0]->FontColor, 255);
  EXPECT_EQ(s[0]->FontName, QStringLiteral("Arial"));
  EXPECT_EQ(s[1]->FontStyle, fsItalic);
  EXPECT_EQ(s[2]->FontStyle, fsUnderline);
  // Closing the font tag takes its colour away again, so the underlined u has none.
  EXPECT_EQ(s[2]->FontColor, CaptionColorNone);
  EXPECT_EQ(s[3]->FontStyle, 0);
  EXPECT_EQ(s[0], f.Model->FClassList[0].StyList[0][0]);
  EXPECT_EQ(f.Model->FFontStyleList.Count(), 4);  // one pooled style per combination
}

TEST(SamiReader, FaceCoverageOnlyUnderTheKoreanCodePage) {
  // One Hangul syllable and two kana: under page 949 the kana are given a substitute face, while
  // the Hangul keeps the default.
  const QString body = QStringLiteral("<SYNC Start=1><P Class=KRCC>한かな");
  for (UINT page : {949u, 932u}) {
    // Set before the load, because faces are chosen while the text is read and are already in the
    // style runs when the load returns.
    TCodePageScope scope(page);
    TModelFixture f;
    ASSERT_TRUE(f.Load(sami(body)));
    const TCaptionStyleRuns& s = f.Model->FClassList[0].StyList[0];
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0]->FontName, QString());
    EXPECT_EQ(s[1]->FontName, page == 949 ? CaptionTestFontName : QString()) << page;
  }
  TCodePageScope scope(949);
  TModelFixture f;
  ASSERT_TRUE(f.Load(sami(QStringLiteral("<SYNC Start=1><P Class=KRCC><font face=\"MS Gothic\">かな"))));
  // A face named in the file wins over the substitute, even for kana under page 949.
  EXPECT_EQ(f.Model->FClassList[0].StyList[0][0]->FontName, QStringLiteral("MS Gothic"));
}

TEST(SamiReader, ClassesSuffixesAndPreferredNamesWithDigits) {
  TModelFixture f;
  ASSERT_TRUE(f.Load(sami(QStringLiteral("<SYNC Start=1><P Class=KRCC>a<P Class=ENCC>b"))));
  // Adds to the model already loaded rather than replacing it. The model holds two classes by now,
  // so the new file's KRCC is kept apart as KRCC_2.
  ASSERT_TRUE(f.Model->LoadSmiFileMem(sami(QStringLiteral("<SYNC Start=5><P Class=KRCC>c")), QStringLiteral("two.smi"), true,
                                      QString(), false, 0, true));
  QStringList names;
  for (int k = 0; k < f.Model->ClassCount(); ++k) names << f.Model->GetClassNames(k);
  EXPECT_TRUE(names.contains(QStringLiteral("KRCC_2"))) << names.join(u',').toStdString();

  // Into an empty model the first file's class is "_1" already, and a second one-class file joins it.
  TModelFixture g;
  // Both files go into the same model, so the loop must end with one class holding the two
  // entries.
  for (const char16_t* body : {u"<SYNC Start=5><P Class=KRCC>c", u"<SYNC Start=9><P Class=KRCC>d"})
    ASSERT_TRUE(g.Model->LoadSmiFileMem(sami(QString::fromUtf16(body)), QStringLiteral("f.smi"), true, QString(), false, 0, true));
  ASSERT_EQ(g.Model->ClassCount(), 1);
  EXPECT_EQ(g.Model->GetClassNames(0), QStringLiteral("KRCC_1"));
  EXPECT_EQ(g.Entries().size(), 2u);

  TModelFixture h;
  // The preference has to be set before loading, which is when the default index is chosen. ENCC
  // also accepts ENCC2, a name that only adds digits.
  h.Model->SetDefaultClass(QStringLiteral("ENCC"));
  ASSERT_TRUE(h.Load(sami(QStringLiteral("<SYNC Start=1><P Class=KRCC>a<P Class=ENCC2>b"))));
  EXPECT_EQ(h.Model->GetClassNames(h.Model->FDefaultIndex), QStringLiteral("ENCC2"));
}

TEST(SamiReader, StyleBlockColourAndClasses) {
  TModelFixture f;
  ASSERT_TRUE(f.Load(QStringLiteral("<SAMI>\n<HEAD>\n<STYLE TYPE=\"text/css\"><!--\nP { color: #00FF00; }\n"
                                    ".JPCC {Name:Japanese; lang:ja-JP;}\n--></STYLE>\n</HEAD><BODY>\n"
                                    "<SYNC Start=1><P Class=KRCC>a\n</BODY></SAMI>")));
  EXPECT_EQ(f.Model->FBaseColor, 0x00FF00);
  // KRCC is not declared in the style block; its use in a P tag is enough to create it.
  EXPECT_GE(f.Model->IndexOfClass(QStringLiteral("KRCC")), 0);
  EXPECT_EQ(f.Model->ClassCount(), 1);  // the style block's class had no entries
}

// A caption keeps MaxCaptionText characters at most, of one run or of many, and their styles
// with them: the rest of a text no screen shows is dropped as it is read.
TEST(SamiReader, ACaptionKeepsAtMostItsLongestText) {
  // The first body passes the limit in a single run. In the second each part is just over half the
  // limit, so the text goes over only after the style changes.
  const QString run(MaxCaptionText + 100, u'a'), part(MaxCaptionText / 2 + 10, u'b');
  for (const QString& body : {QStringLiteral("<SYNC Start=1><P Class=KRCC>") + run + QStringLiteral("<SYNC Start=9>x"),
                              QStringLiteral("<SYNC Start=1><P Class=KRCC>") + part + QStringLiteral("<i>") + part +
                                  QStringLiteral("</i><SYNC Start=9>x")}) {
    TModelFixture f;
    ASSERT_TRUE(f.Load(sami(body)));
    const std::vector<TEntry> entries = f.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Text.size(), MaxCaptionText);
    // Styles must be cut together with the text, or the one-per-character pairing would break.
    EXPECT_EQ(f.Model->FClassList[0].StyList[0].size(), std::size_t(MaxCaptionText));
    // The sync after the cut caption is still read normally, so dropping the excess does not
    // swallow what follows.
    EXPECT_EQ(entries[1].Text, QStringLiteral("x"));
  }
}

TEST(SamiReader, AutomaticBreaksAtLineEnds) {
  // The first line ends in a tag, and there addBr puts a CR between the lines. A line ending in
  // plain text is joined directly even with addBr on, as "Hel" and "lo" are in the sync cases.
  const QString body = QStringLiteral("<SYNC Start=1><P Class=KRCC>one<font>\ntwo");
  EXPECT_EQ(read(body, true).front().Text, QStringLiteral("one") + CR + QStringLiteral("two"));
  EXPECT_EQ(read(body, false).front().Text, QStringLiteral("onetwo"));
}

}  // namespace
