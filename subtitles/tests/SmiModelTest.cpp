// The subtitle model: which caption shows at a time, class choice, stepping and editing.
#include <thread>
#include "SubtitleTestSupport.h"

namespace {

// The body gets lines of its own joined with LF, the form that Load passes on as the lines of a
// file.
QString sami(const QString& body) { return QStringLiteral("<SAMI><BODY>\n") + body + QStringLiteral("\n</BODY></SAMI>"); }

// The start bound is exclusive: an entry starting at 1000 is not yet shown at 1000 and first
// appears at 1001.
TEST(SmiLookup, NothingAtTheExactStartTheEntryOneMillisecondLater) {
  TModelFixture f;
  ASSERT_TRUE(f.Load(sami(QStringLiteral("<SYNC Start=1000><P Class=KRCC>Hello<BR>World"))));
  ASSERT_EQ(f.Model->ClassCount(), 1);
  EXPECT_EQ(f.Model->GetClassNames(0), QStringLiteral("KRCC"));
  // An entry with no End reports a run time of -1000, and its <BR> is stored as a single CR
  // character.
  ASSERT_EQ(f.Entries(), (std::vector<TEntry>{{1000, -1000, QStringLiteral("Hello") + CR + QStringLiteral("World")}}));
  // Styles are kept per character and the CR counts as one: 5 + 1 + 5 = 11. A style list of
  // another length would no longer line up with the text.
  EXPECT_EQ(f.Model->FClassList[0].StyList[0].size(), 11u);
  EXPECT_EQ(f.Caption(1000), QString());
  EXPECT_EQ(f.Caption(1001), QStringLiteral("Hello") + CR + QStringLiteral("World"));
  EXPECT_EQ(f.LastStyles.size(), 11u);
  // The array has one slot per class, holding the index of the entry shown, so a single class
  // showing its first entry gives {0}.
  EXPECT_EQ(f.LastNormal, TSmiArrayOfInt{0});
}

// The allowed time counts from the start and its last millisecond is included: 1000 + 12 x 1000 =
// 13000 still shows the text, 13001 does not. The next entry lies far off at 60000, so nothing
// else can end the caption.
TEST(SmiLookup, AutoStopEndsAnEntryWithoutEndAfterItsCharacters) {
  TModelFixture f;
  ASSERT_TRUE(f.Load(sami(QStringLiteral("<SYNC Start=1000><P Class=KRCC>twelve chars\n<SYNC Start=60000><P Class=KRCC>next"))));
  EXPECT_EQ(f.Caption(13000), QStringLiteral("twelve chars"));  // 12 characters x 1000 ms
  EXPECT_EQ(f.Caption(13001), QString());
  // With the limit off, the entry lasts until the next one starts, so 59999 still finds it. The
  // switch acts at lookup time and needs no reload.
  f.Model->FUseAutoStop = false;
  EXPECT_EQ(f.Caption(59999), QStringLiteral("twelve chars"));
}

TEST(SmiLookup, OverlappingEntriesWithEndsShowTheLaterOnTop) {
  TModelFixture f;
  ASSERT_TRUE(f.Load(sami(QStringLiteral("<SYNC Start=1000 End=5000><P Class=KRCC><b>A</b>a\n"
                                         "<SYNC Start=2000 End=4000><P Class=KRCC>B<i>b</i>"))));
  // At 3000 both ranges are open (1000 to 5000 and 2000 to 4000). The texts are joined by a CR,
  // the later start first.
  EXPECT_EQ(f.Caption(3000), QStringLiteral("Bb") + CR + QStringLiteral("Aa"));
  // The break between them takes the style of the first character below it.
  std::vector<TFontStyles> styles;
  for (const TCaptionStyle* s : f.LastStyles) styles.push_back(s->FontStyle);
  // One value for each character of "Bb", CR, "Aa": plain B, italic b, the CR with the bold of A,
  // bold A, plain a.
  EXPECT_EQ(styles, (std::vector<TFontStyles>{0, fsItalic, fsBold, fsBold, 0}));
  // The upper entry ended at 4000 while the lower one runs to 5000, so only the first is left,
  // with just its own styles.
  EXPECT_EQ(f.Caption(4500), QStringLiteral("Aa"));
  EXPECT_EQ(f.LastStyles, f.Model->FClassList[0].StyList[0].Expand());
}

// When all classes are shown together, a second class of one line gets an empty line above it, so
// that it fills two lines whether its text has one or two.
TEST(SmiLookup, AllClassesPadTheSecondClassToTwoLines) {
  TModelFixture f;
  ASSERT_TRUE(f.Load(sami(QStringLiteral("<SYNC Start=1000><P Class=KRCC>A<P Class=ENCC>B\n"
                                         "<SYNC Start=9000><P Class=KRCC>A<P Class=ENCC>B1<br>B2"))));
  ASSERT_EQ(f.Model->ClassCount(), 2);
  const QString one = f.Caption(1500, true);
  // "B" is a single line, so a second CR goes in before it. At 9500 "B1" and "B2" already fill two
  // lines and only the separating CR is there.
  EXPECT_EQ(one, QStringLiteral("A") + CR + CR + QStringLiteral("B"));
  // The padding CR needs a style too: the text is four characters long, and so must the style list
  // be.
  EXPECT_EQ(f.LastStyles.size(), std::size_t(one.size()));
  const QString two = f.Caption(9500, true);
  EXPECT_EQ(two, QStringLiteral("A") + CR + QStringLiteral("B1") + CR + QStringLiteral("B2"));
  EXPECT_EQ(f.LastStyles.size(), std::size_t(two.size()));
  EXPECT_EQ(f.Caption(1500, false), QStringLiteral("A"));  // the default class alone
}

// What the index arrays hold before the first entry depends on the number of classes: a single
// class leaves them empty, while two classes give one -1 each. Callers can't count on a slot being
// there.
TEST(SmiLookup, IndexArraysBeforeTheFirstEntry) {
  TModelFixture one;
  ASSERT_TRUE(one.Load(sami(QStringLiteral("<SYNC Start=1000><P Class=KRCC>x"))));
  EXPECT_EQ(one.Caption(500), QString());
  EXPECT_TRUE(one.LastNormal.empty());
  EXPECT_TRUE(one.LastForce.empty());

  TModelFixture two;
  ASSERT_TRUE(two.Load(sami(QStringLiteral("<SYNC Start=1000><P Class=KRCC>x<P Class=ENCC>y"))));
  two.Caption(500);
  EXPECT_EQ(two.LastNormal, (TSmiArrayOfInt{-1, -1}));
  two.Caption(1500);
  EXPECT_EQ(two.LastForce, (TSmiArrayOfInt{0, 0}));
  // Both classes have an entry at 1500, and the force array names both. The normal array names
  // only the class whose text is returned and keeps -1 for the other.
  EXPECT_EQ(two.LastNormal, (TSmiArrayOfInt{0, -1}));

  TModelFixture empty;
  EXPECT_EQ(empty.Caption(500), QString());
  EXPECT_TRUE(empty.LastNormal.empty());
}

TEST(SmiLookup, ClassChoiceByPreferredNamesUserChoiceAndExclusion) {
  TModelFixture f;
  const QString body = QStringLiteral("<SYNC Start=1000><P Class=ENCC>english<P Class=KRCC>korean");
  ASSERT_TRUE(f.Load(sami(body)));
  // ENCC comes first in the file, yet KRCC gets index 0 because it is in the preferred list.
  EXPECT_EQ(f.Model->GetClassNames(0), QStringLiteral("KRCC"));  // preferred names come first
  EXPECT_EQ(f.Caption(1500), QStringLiteral("korean"));
  f.Model->SetClassIndex(1);
  EXPECT_EQ(f.Caption(1500), QStringLiteral("english"));

  TModelFixture g;
  // Set before loading, so that the class order of the load follows it. The lower-case name still
  // matches the ENCC of the file.
  g.Model->SetDefaultClass(QStringLiteral("encc"));
  ASSERT_TRUE(g.Load(sami(body)));
  EXPECT_EQ(g.Model->GetClassNames(0), QStringLiteral("ENCC"));
  EXPECT_EQ(g.Model->FDefaultIndex, 0);
  QString text;
  TCaptionStyleList styles;
  TSmiArrayOfInt normal, force;
  TSmiAnalysis* img = nullptr;
  // The first argument chooses a class and the second excludes one, with -1 for neither. Times are
  // in units of 100 ns here: 15000000 / 10000 = 1500 ms.
  g.Model->GetCurrentInfoSub(-1, 0, 15000000, false, text, styles, normal, force, img);
  EXPECT_EQ(text, QStringLiteral("korean"));  // the excluded default gives the other class
  // Now class 1 is asked for directly. It is KRCC, since ENCC took index 0 in this model.
  g.Model->GetCurrentInfoSub(1, -1, 15000000, false, text, styles, normal, force, img);
  EXPECT_EQ(text, QStringLiteral("korean"));
  EXPECT_EQ(img, nullptr);

  // Without a preferred match the class with the most entries is the default.
  TModelFixture h;
  h.Model->SetDefaultClass(QStringLiteral("JPCC"));
  ASSERT_TRUE(h.Load(sami(QStringLiteral("<SYNC Start=1><P Class=AA>a\n<SYNC Start=2><P Class=BB>b\n<SYNC Start=3><P Class=BB>c"))));
  EXPECT_EQ(h.Model->GetClassNames(h.Model->FDefaultIndex), QStringLiteral("BB"));
}

TEST(SmiStepping, NextPreviousAndCurrentSkipBlanks) {
  TModelFixture f;
  ASSERT_TRUE(f.Load(sami(QStringLiteral("<SYNC Start=1000><P Class=KRCC>A\n<SYNC Start=2000><P Class=KRCC>&nbsp;\n"
                                         "<SYNC Start=3000><P Class=KRCC>C"))));
  ASSERT_EQ(f.Entries().size(), 3u);
  TSmiArrayOfInt at{-1};
  // The index moves from -1 to 0, but the result is still -1. A caller must look at the index
  // array, not only at the returned time, to see that a step was made.
  EXPECT_EQ(f.Model->GetNextTime(at, false), -1);  // onto entry 0
  EXPECT_EQ(at, TSmiArrayOfInt{0});
  EXPECT_EQ(f.Model->GetNextTime(at, false), 3000);  // the blank entry is passed over
  at = {0};
  // With true as the second argument a blank entry counts as a step, so the time is 2000 and not
  // 3000.
  EXPECT_EQ(f.Model->GetNextTime(at, true), 2000);
  at = {1};
  EXPECT_EQ(f.Model->GetPrevTime(at), 1000);
  EXPECT_EQ(f.Model->GetCurrentTime(TSmiArrayOfInt{2}), 3000);
  // Entry 0 gives -1 although it starts at 1000, the same answer as for an empty index array.
  EXPECT_EQ(f.Model->GetCurrentTime(TSmiArrayOfInt{0}), -1);
  EXPECT_EQ(f.Model->GetCurrentTime(TSmiArrayOfInt{}), -1);
  // The class offset is added to the time returned: entry 2 at 3000 + 500 = 3500. The stored
  // starts stay as they were.
  f.Model->FClassList[0].SyncTime = 500;
  at = {1};
  EXPECT_EQ(f.Model->GetNextTime(at, false), 3500);
  TModelFixture empty;
  at = {};
  EXPECT_EQ(empty.Model->GetNextTime(at, false), -1);
  EXPECT_EQ(empty.Model->GetPrevTime(at), -1);
}

TEST(SmiClasses, PreferredNamesLookupAndDefaultClass) {
  TModelFixture f;
  EXPECT_EQ(f.Model->FDefClassList, (QStringList{"KRCC", "KOR", "KO", "KR"}));
  f.Model->SetDefaultClass(QStringLiteral("en;ja"));
  // The text is split at the semicolons and the names are put in upper case.
  EXPECT_EQ(f.Model->FDefClassList, (QStringList{"EN", "JA"}));
  // The list is emptied by hand, so it would fill up again if the second call did any work.
  f.Model->FDefClassList.clear();
  f.Model->SetDefaultClass(QStringLiteral("en;ja"));  // the same text again does nothing
  EXPECT_TRUE(f.Model->FDefClassList.isEmpty());

  TModelFixture g;
  // The result tells whether a class was made: true on the empty model, false once there is one.
  EXPECT_TRUE(g.Model->MakeDefaultClass());
  EXPECT_FALSE(g.Model->MakeDefaultClass());
  EXPECT_EQ(g.Model->GetClassNames(0), QStringLiteral("KRCC"));
  g.Model->FClassList[0].ClassName.clear();
  // This lookup can change the model: it writes the name, in upper case, into a class that has
  // none. After that no unnamed class is left, so "jpcc" finds nothing and gives -1.
  EXPECT_EQ(g.Model->IndexOfClass(QStringLiteral("encc")), 0);  // an unnamed class takes the name
  EXPECT_EQ(g.Model->GetClassNames(0), QStringLiteral("ENCC"));
  EXPECT_EQ(g.Model->IndexOfClass(QStringLiteral("jpcc")), -1);
  EXPECT_EQ(g.Model->ExpandClass(QStringLiteral("JPCC"), false), 0);  // not preferred: first
  // JPCC went in at the front and moved ENCC to 1, so the class added at the end gets index 2.
  // Indexes held from before such a call may be out of date.
  EXPECT_EQ(g.Model->ExpandClass(QStringLiteral("kor"), false), 2);   // preferred: last
  EXPECT_EQ(g.Model->GetClassNames(5), QString());
}

TEST(SmiEditing, SortKeepsStylesWithTheirEntriesAndRemoveDeletesByStart) {
  TModelFixture f;
  ASSERT_TRUE(f.Load(sami(QStringLiteral("<SYNC Start=1000><P Class=KRCC><b>bo</b>l<i>d</i>\n<SYNC Start=2000><P Class=KRCC>plain\n"
                                         "<SYNC Start=3000><P Class=KRCC><u>b</u>c<u>d</u>"))));
  TCaptionClassList& cls = f.Model->FClassList[0];
  // Reads the styles of entry k one character at a time through the index operator, which the test
  // later compares with the fully expanded list.
  const auto fontStyles = [&](int k) {
    std::vector<TFontStyles> out;
    for (std::size_t i = 0; i < cls.StyList.at(std::size_t(k)).size(); ++i) out.push_back(cls.StyList[std::size_t(k)][i]->FontStyle);
    return out;
  };
  const std::vector<TFontStyles> bold = {fsBold, fsBold, 0, fsItalic}, underlined = {fsUnderline, 0, fsUnderline};
  // Changes a start behind the model's back, leaving the order 2500, 2000, 3000. Sorting must give
  // "plain", "bold", "bcd", with each style list moved along with its text.
  cls.SmiList->PutObj(0, StartObject(2500));
  f.Model->SortObject();
  EXPECT_EQ(f.Entries()[1].Text, QStringLiteral("bold"));
  EXPECT_EQ(fontStyles(1), bold);
  EXPECT_EQ(fontStyles(0), std::vector<TFontStyles>(5, 0));
  EXPECT_EQ(fontStyles(2), underlined);
  // The caption shown hands on one style per character, the entry's runs spelt out.
  f.Model->FUseAutoStop = false;
  ASSERT_EQ(f.Caption(3200, true), QStringLiteral("bcd"));
  EXPECT_EQ(f.LastStyles, cls.StyList[2].Expand());
  // Deletes the entry by class and start time. Its styles must go too, or "bcd", now at index 1,
  // would take over those of "bold".
  f.Model->RemoveForceExistPos(0, 2500);
  EXPECT_EQ(f.Entries().size(), 2u);
  ASSERT_EQ(cls.StyList.size(), 2u);
  EXPECT_EQ(fontStyles(1), underlined);
  f.Model->RemoveForceExistPos(7, 2000);  // no such class: nothing
}

TEST(SmiEditing, LookupsStayConsistentWhileAnotherThreadSorts) {
  TModelFixture f;
  QString body;
  // Starts are distinct and out of order, because 7919 shares no factor with 20000: k = 1 gives
  // 79190 and k = 3 gives 37570. Both %1 marks take the same number.
  for (int k = 0; k < 2000; ++k) body += QStringLiteral("<SYNC Start=%1><P Class=KRCC>e%1\n").arg((k * 7919) % 20000 * 10);
  ASSERT_TRUE(f.Load(sami(body)));
  std::atomic<bool> done{false};
  std::thread sorter([&] {
    for (int round = 0; round < 20; ++round) {
      TCaptionClassList& cls = f.Model->FClassList[0];
      {
        // The same lock the model was built with, held because the main thread is looking up
        // captions meanwhile. The scope closes before SortObject, so the sort is entered without
        // it.
        TBCAutoLock lock(&f.Lock);
        cls.SmiList->PutObj(round % 2000, StartObject(round * 13));
      }
      f.Model->SortObject();
    }
    done = true;
  });
  while (!done) f.Caption(50000);
  // Joined before the entries are read, since Entries takes no lock, and before the locals the
  // thread refers to go away.
  sorter.join();
  const auto entries = f.Entries();
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Start < b.Start; }));
}

TEST(SmiModel, ClearEmptiesClassesButKeepsTheUsersChoice) {
  TModelFixture f;
  ASSERT_TRUE(f.Load(sami(QStringLiteral("<SYNC Start=1000><P Class=KRCC>x"))));
  f.Model->SetClassIndex(0);
  f.Model->FBaseColor = 255;
  f.Model->Clear();
  EXPECT_EQ(f.Model->ClassCount(), 0);
  // Index 0 stays although no class is left, so after Clear the index may point past the class
  // list.
  EXPECT_EQ(f.Model->FClassIndex, 0);
  EXPECT_EQ(f.Model->FBaseColor, 255);
  EXPECT_EQ(f.Model->FFontStyleList.Count(), 0);
  EXPECT_TRUE(f.Model->FSmiFileName.isEmpty());
}

}  // namespace
