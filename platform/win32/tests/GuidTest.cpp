/*
 * Checks that GUID text is parsed, as a compile-time literal and at run time, is printed in upper
 * case with braces, and that GUIDs compare, order and hash by value.
 */
#include <gtest/gtest.h>
#include <unordered_set>
#include "platform/win32/Guid.h"

TEST(Guid, LiteralFormatsInRegistryForm) {
  constexpr GUID g = "{e436ebb3-524f-11ce-9f53-0020af0ba770}"_guid;
  EXPECT_EQ(g.Data1, 0xE436EBB3u);
  EXPECT_EQ(g.Data2, 0x524F);
  // Data4 begins with the fourth group, so its first byte is the 9F of 9F53.
  EXPECT_EQ(g.Data4[0], 0x9F);
  EXPECT_EQ(GuidToString(g), "{E436EBB3-524F-11CE-9F53-0020AF0BA770}");
}

TEST(Guid, ParseAcceptsBracedAndBareRejectsGarbage) {
  // Braces come as a pair or not at all, and letter case does not matter.
  struct Case { const char* text; bool ok; } cases[] = {
      {"{E436EBB3-524F-11CE-9F53-0020AF0BA770}", true},
      {"e436ebb3-524f-11ce-9f53-0020af0ba770", true},
      {"{E436EBB3-524F-11CE-9F53-0020AF0BA770", false},
      {"{E436EBB3-524F-11CE-9F53+0020AF0BA770}", false},
      {"{G436EBB3-524F-11CE-9F53-0020AF0BA770}", false},
      {"", false},
  };
  for (const auto& c : cases) {
    GUID g{};
    EXPECT_EQ(GuidFromString(QString::fromLatin1(c.text), g), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(g, "{E436EBB3-524F-11CE-9F53-0020AF0BA770}"_guid);
    }
  }
}

TEST(Guid, OrderAndHash) {
  constexpr GUID a = "{00000000-0000-0000-0000-000000000001}"_guid;
  constexpr GUID b = "{00000000-0000-0000-0000-000000000002}"_guid;
  EXPECT_LT(a, b);
  EXPECT_NE(a, b);
  // The repeated a must be recognised through hash and equality, leaving two.
  std::unordered_set<GUID> set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(GUID_NULL, GUID{});
}
