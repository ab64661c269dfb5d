/*
 * Checks the list through its public calls: a test fills it, performs one kind of operation, then
 * compares the texts in order, the change mask or a count of OnChange calls. The expectations fix
 * behaviour callers can lean on, such as which bad indexes are tolerated and when a notification
 * fires. The tables pair an input with its exact result, and texts() flattens a list so that one
 * comparison covers both content and order.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include "foundation/strings/MyWideStrings.h"
#include "platform/vcl/Exceptions.h"

namespace {
QStringList texts(const TMyWideStrings& l) {
  QStringList out;
  for (int i = 0; i < l.GetCount(); ++i) out << l.Get(i);
  return out;
}
}  // namespace

TEST(MyWideStrings, AccessorsMarkAndNotifyEvenOutOfRange) {
  TMyWideStrings l;
  int notified = 0;
  l.OnChange = [&](TMyWideStrings*) { ++notified; };
  EXPECT_EQ(l.Add("a"), 0);
  EXPECT_EQ(l.UpdateFlag, 255);
  // The mask accumulates until its reader clears it, so the 255 left by Add has to go before
  // single bits can be told apart.
  l.UpdateFlag = 0;
  notified = 0;
  // Writing past the end stores nothing, yet it sets the text bit and notifies once, as a valid
  // write would.
  l.Put(5, "x");
  EXPECT_EQ(l.Get(0), "a");
  EXPECT_EQ(l.UpdateFlag, 1);
  EXPECT_EQ(notified, 1);
  l.Put2(0, "title");
  l.PutRunTime(0, 42);
  l.PutFileSize(0, 5'000'000'000LL);
  EXPECT_EQ(l.UpdateFlag, 1 | 2 | 8 | 16);
  EXPECT_EQ(l.Get2(0), "title");
  EXPECT_EQ(l.GetFileSize(0), 5'000'000'000LL);
  EXPECT_EQ(l.Get(9), "");
  EXPECT_EQ(l.GetObj(-1), nullptr);
  // A bad index is ignored by Delete, while Exchange and InsertObject raise EListError for one.
  l.Delete(7);  // silent
  EXPECT_EQ(l.GetCount(), 1);
  EXPECT_THROW(l.Exchange(0, 3), EListError);
  EXPECT_THROW(l.InsertObject(3, "z", nullptr), EListError);
}

TEST(MyWideStrings, BatchNotifiesOnceEvenWhenNothingChanged) {
  TMyWideStrings l;
  int notified = 0;
  l.OnChange = [&](TMyWideStrings*) { ++notified; };
  l.BeginUpdate();
  l.BeginUpdate();
  l.Add("a");
  l.EndUpdate();
  EXPECT_EQ(notified, 0);
  l.EndUpdate();
  EXPECT_EQ(notified, 1);
  // An outermost EndUpdate notifies even after an empty batch; the inner one above stayed quiet
  // because the nesting had not yet unwound.
  l.BeginUpdate();
  l.EndUpdate();
  EXPECT_EQ(notified, 2);
}

// A carriage return ends an item and a line feed does not, so "a\r\nb" leaves the line feed at the
// head of the second item. A final carriage return adds no empty item, a doubled one does, and a
// NUL ends the text.
TEST(MyWideStrings, SetTextSplitting) {
  struct Case { QString text; QStringList items; } cases[] = {
      {QStringLiteral("a\r\nb"), {"a", "\nb"}},
      {QString(), {}},
      {QStringLiteral("a\r"), {"a"}},
      {QStringLiteral("a\r\rb"), {"a", "", "b"}},
      {QString::fromUtf16(u"a\0b", 3), {"a"}},
      {QStringLiteral("one line\n"), {"one line\n"}},
  };
  for (const auto& c : cases) {
    TMyWideStrings l;
    l.SetText(c.text);
    EXPECT_EQ(texts(l), c.items) << c.text.toStdString();
  }
}

TEST(MyWideStrings, UnmapUniqueIgnoresAsciiCase) {
  TMyWideStrings l;
  auto& bulk = l.MapStrings();
  bulk << "c:\\a.MP3" << "C:\\A.mp3" << "b";
  l.UnmapStrings(true);
  EXPECT_EQ(texts(l), (QStringList{"c:\\a.MP3", "b"}));
  // The second round starts from an empty bulk list and replaces the earlier items instead of
  // adding to them.
  l.MapStrings() << "x" << "X";
  l.UnmapStrings(false);
  EXPECT_EQ(texts(l), (QStringList{"x", "X"}));
}

TEST(MyWideStrings, AssignCopiesTextsOnly) {
  TMyWideStrings a, b;
  a.Add("p");
  a.Put2(0, "title");
  b.Add("old");
  b.Assign(a);
  EXPECT_EQ(texts(b), QStringList{"p"});
  EXPECT_EQ(b.Get2(0), "");
}

// Methods 4 and 5 look at the name behind the last separator: by whole path x\b10 would come
// first, but by name the order is B2, b9, b10. Method 5 is the reverse, so its input is already in
// order.
TEST(MyWideStrings, SortFileListMethods) {
  struct Case { int method; QStringList in, out; } cases[] = {
      {4, {"x\\b10.avi", "y\\b9.avi", "z\\B2.avi"}, {"z\\B2.avi", "y\\b9.avi", "x\\b10.avi"}},
      {5, {"x\\b10.avi", "y\\b9.avi", "z\\B2.avi"}, {"x\\b10.avi", "y\\b9.avi", "z\\B2.avi"}},
      {9, {"d:b2", "c:b1"}, {"c:b1", "d:b2"}},  // above 6 sorts as 4
      {-3, {"track10", "track2", "track1"}, {"track1", "track2", "track10"}},
      {1, {"a", "c", "b"}, {"c", "b", "a"}},
      {0, {"/m/a.mp4", "/m/b.mp4", "/m/c.mp4"}, {"/m/a.mp4", "/m/b.mp4", "/m/c.mp4"}},
      {0, {"/m/c.mp4", "/m/a.mp4", "/m/b.mp4", "/m/d.mp4"}, {"/m/a.mp4", "/m/b.mp4", "/m/c.mp4", "/m/d.mp4"}},
  };
  for (const auto& c : cases) {
    TMyWideStrings l;
    for (const auto& s : c.in) l.Add(s);
    l.SortFileList(c.method);
    EXPECT_EQ(texts(l), c.out) << c.method;
  }
}

TEST(MyWideStrings, SortByTitleAndShuffleKeepsItems) {
  TMyWideStrings l;
  for (int i = 0; i < 50; ++i) {
    l.Add(QString::number(i));
    // Titles run against the texts: item 49 gets "t0", so sorting by title must bring it to the
    // front.
    l.Put2(i, QStringLiteral("t%1").arg(49 - i));
  }
  l.SortFileList(2);
  EXPECT_EQ(l.Get(0), "49");
  l.SortFileList(6);
  QStringList got = texts(l);
  // The shuffled order is unpredictable, so both sides are sorted as plain strings and just the
  // set of items is compared.
  std::sort(got.begin(), got.end());
  QStringList want;
  for (int i = 0; i < 50; ++i) want << QString::number(i);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST(MyWideStrings, OneItemSortExchangesWithItselfAndNotifies) {
  TMyWideStrings l;
  l.Add("only");
  int notified = 0;
  l.OnChange = [&](TMyWideStrings*) { ++notified; };
  l.SortFileList(0);
  EXPECT_EQ(notified, 2);  // the self-exchange, then the sort itself
  TMyWideStrings empty;
  empty.SortFileList(0);
  EXPECT_EQ(empty.GetCount(), 0);
}

TEST(CompareNatural, Order) {
  struct Case { const char* a; const char* b; int sign; } cases[] = {
      {"track2", "track10", -1}, {"A1", "a01", 0}, {"name", "name2", -1}, {"", "a", -1},
      {"b", "a", 1},             {"x99999999999999999999", "x1", -1},  // overlong run counts as 0
  };
  for (const auto& c : cases) {
    // Callers may rely on the sign alone, so it is reduced to -1, 0 or 1; the descending result
    // must be the exact negation.
    const int r = CompareNatural(c.a, c.b, false);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareNatural(c.a, c.b, true), -r);
  }
}

TEST(MyWideStrings, CustomSortWithCallerComparison) {
  TMyWideStrings l;
  for (auto s : {"bb", "a", "ccc"}) l.Add(s);
  // A positive result puts i after j: for "a" and "ccc" it is 3 - 1 = 2, so the longer text leads.
  l.CustomSort([](TMyWideStrings& list, int i, int j) { return int(list.Get(j).size() - list.Get(i).size()); });
  EXPECT_EQ(texts(l), (QStringList{"ccc", "bb", "a"}));
}
