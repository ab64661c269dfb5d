// The media objects' byte buffer: lengths, owned and borrowed memory, its reference count.
#include <gtest/gtest.h>

#include "foundation/baseutils/MediaBuffer.h"

TEST(MediaBuffer, LengthsAndMemory) {
  auto* b = new TMediaBuffer(16);
  b->SetRefCount(1);
  BYTE* p = nullptr;
  DWORD len = 99, max = 0;
  ASSERT_EQ(b->GetBufferAndLength(&p, &len), S_OK);
  EXPECT_EQ(len, 0u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(b->SetLength(16), S_OK);
  EXPECT_EQ(b->SetLength(17), E_INVALIDARG);
  b->GetBufferAndLength(&p, &len);
  EXPECT_EQ(len, 16u);
  EXPECT_EQ(b->GetBufferAndLength(nullptr, &len), E_POINTER);
  EXPECT_EQ(b->GetBufferAndLength(&p, nullptr), E_POINTER);

  // Borrowing frees the owned block; freeing the buffer leaves the caller's data alone.
  BYTE mine[4] = {1, 2, 3, 4};
  b->SetOuterPointer(mine, 4, false);
  EXPECT_FALSE(b->FOwnMemory);
  b->GetBufferAndLength(&p, &len);
  EXPECT_EQ(p, mine);
  EXPECT_EQ(len, 4u);
  b->GetMaxLength(&max);
  EXPECT_EQ(max, 4u);
  // A copy of its own.
  b->SetOuterPointer(mine, 3, true);
  b->GetBufferAndLength(&p, &len);
  EXPECT_NE(p, mine);
  EXPECT_EQ(len, 3u);
  EXPECT_EQ(p[2], 3);
  // References of others do not free it; the owner's count does.
  b->AddRef();
  b->Release();
  EXPECT_EQ(b->RefCount(), 1);
  b->SetRefCount(0);
  delete b;
  EXPECT_EQ(mine[0], 1);
}

TEST(MediaBuffer, AnEmptyBufferHasNoMemory) {
  TMediaBuffer b(0);
  BYTE* p = reinterpret_cast<BYTE*>(1);
  DWORD len = 1;
  ASSERT_EQ(b.GetBufferAndLength(&p, &len), S_OK);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(b.SetLength(0), S_OK);
  EXPECT_EQ(b.SetLength(1), E_INVALIDARG);
}
