/*
 * Checks ownership, matching and format-buffer handling of media types. A media type owns its
 * format block and a reference on pUnk, so copies are checked through block addresses and a
 * visible reference count.
 */
#include <gtest/gtest.h>

#include "platform/com/ComObject.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

namespace {
// Lives on the stack, so Release only counts and never deletes; the count starts at 1 for the
// test's own reference.
struct Counted final : IUnknown {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ULONG(++ref); }
  ULONG Release() override { return ULONG(--ref); }
  LONG ref = 1;
};
}  // namespace

TEST(DShowMediaType, DeepCopyOwnsBlockAndReference) {
  Counted unk;
  TBCMediaType a(MEDIATYPE_Audio);
  const BYTE fmt[3] = {1, 2, 3};
  ASSERT_TRUE(a.SetFormat(fmt, 3));
  a.pUnk = &unk;
  // Assigning pUnk directly takes no reference, so it is added by hand: the count is now 2, one
  // for the test and one for a.
  unk.AddRef();
  {
    AM_MEDIA_TYPE* copy = CreateMediaType(&a);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->pbFormat, a.pbFormat);
    EXPECT_TRUE(MediaTypesEqual(*copy, a));
    EXPECT_EQ(unk.ref, 3);
    DeleteMediaType(copy);
    EXPECT_EQ(unk.ref, 2);
  }
  TBCMediaType b = a;
  b.pbFormat[0] = 9;
  EXPECT_FALSE(MediaTypesEqual(a, b));
  // Assigning over a filled type must give up its old block and reference; a leaked reference
  // would leave the final count above 1.
  b = a;
  EXPECT_TRUE(a == b);
  FreeMediaType(a);
  FreeMediaType(b);
  EXPECT_EQ(unk.ref, 1);
  EXPECT_EQ(a.pbFormat, nullptr);
}

TEST(DShowMediaType, PartialMatchTreatsNullGuidsAsWildcards) {
  TBCMediaType full(MEDIATYPE_Video);
  full.SetSubtype(&MEDIASUBTYPE_YUY2);
  full.SetFormatType(&FORMAT_VideoInfo);
  const BYTE fmt[2] = {7, 8};
  full.SetFormat(fmt, 2);

  TBCMediaType any;
  any.majortype = GUID_NULL;
  EXPECT_TRUE(full.MatchesPartial(&any));
  EXPECT_TRUE(any.IsPartiallySpecified());
  EXPECT_FALSE(full.IsPartiallySpecified());

  TBCMediaType sub;
  sub.SetSubtype(&MEDIASUBTYPE_UYVY);
  EXPECT_FALSE(full.MatchesPartial(&sub));

  TBCMediaType withFormat = full;
  EXPECT_TRUE(full.MatchesPartial(&withFormat));
  // Same length, one byte changed: the format is compared by content, not just by size.
  withFormat.pbFormat[1] = 0;
  EXPECT_FALSE(full.MatchesPartial(&withFormat));
}

TEST(DShowMediaType, FormatBufferRules) {
  TBCMediaType mt;
  EXPECT_EQ(mt.GetSampleSize(), 1u);
  // Zero means variable-sized samples: the fixed-size flag goes, while lSampleSize keeps its 1.
  mt.SetSampleSize(0);
  EXPECT_FALSE(mt.IsFixedSize());
  EXPECT_EQ(mt.lSampleSize, 1u);  // the size itself stays
  BYTE* p = mt.AllocFormatBuffer(8);
  ASSERT_NE(p, nullptr);
  // Asking again for the current size returns the same block.
  EXPECT_EQ(mt.AllocFormatBuffer(8), p);
  for (int i = 0; i < 8; ++i) p[i] = BYTE(i);
  BYTE* q = mt.ReallocFormatBuffer(4);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(mt.FormatLength(), 4u);
  // Shrinking from 8 to 4 bytes keeps the leading bytes, so index 3 still holds 3.
  EXPECT_EQ(q[3], 3);
  mt.ResetFormatBuffer();
  EXPECT_EQ(mt.FormatLength(), 0u);
}
