/*
 * Announces an RGB32 type larger than the committed buffers and checks what the allocator does on
 * the two GetBuffer calls that follow. The order matters: properties, commit, announcement, then
 * buffers. The first sample must be large enough and carry the type, the second must carry none.
 */
#include <gtest/gtest.h>
#include "platform/dshow/BCTypeChangeAllocator.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {

TBCMediaType rgbType(LONG w, LONG h) {
  TBCMediaType mt(MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_RGB32);
  mt.SetFormatType(&FORMAT_VideoInfo);
  auto* vi = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  *vi = VIDEOINFOHEADER{};
  vi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vi->bmiHeader.biWidth = w;
  vi->bmiHeader.biHeight = h;
  vi->bmiHeader.biBitCount = 32;
  mt.SetSampleSize(DWORD(w * h * 4));
  return mt;
}

TEST(TypeChangeAllocator, NextBufferGrowsAndCarriesTheAnnouncedType) {
  IMemAllocator* a = TBCTypeChangeAllocator::CreateInstance();
  // Two buffers of 1000 bytes, far below the 64 * 48 * 4 = 12288 bytes of the type announced
  // later, so the size check can pass only if the buffer grew.
  ALLOCATOR_PROPERTIES want{2, 1000, 1, 0}, got{};
  ASSERT_EQ(a->SetProperties(&want, &got), S_OK);
  ASSERT_EQ(a->Commit(), S_OK);
  IZuvTypeChangeAllocator* t = nullptr;
  ASSERT_EQ(a->QueryInterface(IZuvTypeChangeAllocator::iid, reinterpret_cast<void**>(&t)), S_OK);
  const TBCMediaType bigger = rgbType(64, 48);
  t->NotifyMediaType(&bigger);
  t->Release();

  IMediaSample* s = nullptr;
  ASSERT_EQ(a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
  EXPECT_GE(s->GetSize(), 64 * 48 * 4);
  AM_MEDIA_TYPE* carried = nullptr;
  ASSERT_EQ(s->GetMediaType(&carried), S_OK);
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(carried->pbFormat)->bmiHeader.biWidth, 64);
  // GetMediaType hands out a copy that the caller owns, format block included.
  DeleteMediaType(carried);
  s->Release();

  // Only the first buffer after the announcement carries it; a smaller type never shrinks.
  ASSERT_EQ(a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
  carried = nullptr;
  EXPECT_EQ(s->GetMediaType(&carried), S_FALSE);
  s->Release();
  a->Decommit();
  a->Release();
}

}  // namespace
