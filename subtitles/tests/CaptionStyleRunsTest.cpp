// A caption's styles kept as runs read back per character as the list they were made from.
#include "subtitles/CaptionStyleRuns.h"
#include <gtest/gtest.h>
#include <utility>

namespace {

void ExpectSameStyles(const TCaptionStyleRuns& runs, const TCaptionStyleList& want) {
  ASSERT_EQ(runs.size(), want.size());
  EXPECT_EQ(runs.empty(), want.empty());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(runs[i], want[i]) << "character " << i;
  EXPECT_EQ(runs.Expand(), want);
}

TEST(CaptionStyleRuns, ReadPerCharacterAsTheListTheyWereMadeFrom) {
  TCaptionStyle a, b, c;
  const TCaptionStyleList cases[] = {
      {},
      {&a},
      TCaptionStyleList(300, &a),
      {&a, &b},
      {&a, &a, &b, &b, &b, &a},
      {&a, &b, &a, &b, &a},
      {&a, &a, &a, &b, &c, &c, &c, &c, &a},
      {nullptr, nullptr, &a},  // a style the list does not own is kept as given
  };
  for (const TCaptionStyleList& want : cases) {
    SCOPED_TRACE(want.size());
    const TCaptionStyleRuns runs(want);
    ExpectSameStyles(runs, want);

    TCaptionStyleRuns copy(runs);
    ExpectSameStyles(copy, want);
    TCaptionStyleRuns assigned(TCaptionStyleList{&c, &a});
    assigned = copy;
    ExpectSameStyles(assigned, want);
    assigned = assigned;  // NOLINT: assigning itself keeps the styles
    ExpectSameStyles(assigned, want);

    TCaptionStyleRuns moved(std::move(copy));
    ExpectSameStyles(moved, want);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from list is empty and usable
    copy = std::move(moved);
    ExpectSameStyles(copy, want);
    EXPECT_TRUE(moved.empty());  // NOLINT

    TCaptionStyleList joined = {&c};
    runs.AppendTo(joined);
    TCaptionStyleList wantJoined = {&c};
    wantJoined.insert(wantJoined.end(), want.begin(), want.end());
    EXPECT_EQ(joined, wantJoined);
  }
}

}  // namespace
