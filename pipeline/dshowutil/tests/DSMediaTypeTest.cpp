/*
 * Tests the media type helpers, the wrapper around one record and the list of types. Ownership is
 * checked through objects whose reference counts the tests can read after each copy, delete or
 * clear. The lists are filled from a fake pin and from a fake media detector, which is registered
 * as a class factory for the length of one test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include "pipeline/dshowutil/DSMediaType.h"
#include "pipeline/dshowutil/DShowExtras.h"
#include "pipeline/dshowutil/tests/FakeFilters.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/Exceptions.h"

namespace {

// Starts at 0 references and is not deleted by Release, so refs is exactly the number of
// references that media type records hold on it.
struct CountedUnknown : fake::Counted<IUnknown> {
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
};

TEST(DSMediaType, CopyIsDeepAndHoldsItsOwnReference) {
  CountedUnknown unk;
  BYTE block[] = {1, 2, 3, 4, 5};
  AM_MEDIA_TYPE src = fake::SimpleType(MEDIATYPE_Video, MEDIASUBTYPE_YV12);
  src.formattype = FORMAT_VideoInfo;
  src.cbFormat = sizeof(block);
  src.pbFormat = block;
  src.pUnk = &unk;

  // The source's own pointer to unk was set without AddRef, so the count of 1 expected below
  // belongs to the copy alone.
  AM_MEDIA_TYPE* copy = DSCreateMediaType(&src);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->pbFormat, block);
  EXPECT_EQ(std::memcmp(copy->pbFormat, block, sizeof(block)), 0);
  EXPECT_EQ(unk.refs, 1);
  EXPECT_TRUE(DSMediaTypesEqual(copy, &src));

  // The delete also sets the caller's pointer to nil, which is what makes the second delete below
  // harmless.
  DSDeleteMediaType(copy);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(unk.refs, 0);
  DSDeleteMediaType(copy);  // nil is ignored
}

TEST(DSMediaType, CopyOntoItselfRaises) {
  AM_MEDIA_TYPE mt{};
  EXPECT_THROW(DSCopyMediaType(&mt, &mt), EAssertionFailed);
}

TEST(DSMediaType, SourceWithLengthButNoBlockGivesCopyWithoutBlock) {
  AM_MEDIA_TYPE src = fake::SimpleType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  // The length says 18 bytes but pbFormat stays nil; the copy has to drop the length too, or its
  // readers would follow a nil block.
  src.cbFormat = 18;
  AM_MEDIA_TYPE dst{};
  DSCopyMediaType(&dst, &src);
  EXPECT_EQ(dst.cbFormat, 0u);
  EXPECT_EQ(dst.pbFormat, nullptr);
  EXPECT_EQ(dst.subtype, MEDIASUBTYPE_PCM);
}

// Blocks are compared by content, so a and b are equal at different addresses. The later steps
// change one thing at a time and put it back: the last byte, then the length, then the format
// type.
TEST(DSMediaType, EqualityIgnoresSampleSizeFlagsAndUnknown) {
  BYTE a[] = {1, 2, 3}, b[] = {1, 2, 3}, c[] = {1, 2, 4};
  AM_MEDIA_TYPE x = fake::SimpleType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24);
  AM_MEDIA_TYPE y = x;
  x.cbFormat = y.cbFormat = 3;
  x.pbFormat = a;
  y.pbFormat = b;
  y.lSampleSize = 77;
  y.bFixedSizeSamples = TRUE;
  EXPECT_TRUE(DSMediaTypesEqual(&x, &y));
  y.pbFormat = c;
  EXPECT_FALSE(DSMediaTypesEqual(&x, &y));
  y.pbFormat = b;
  y.cbFormat = 2;
  EXPECT_FALSE(DSMediaTypesEqual(&x, &y));
  y.cbFormat = 3;
  y.formattype = FORMAT_VideoInfo;
  EXPECT_FALSE(DSMediaTypesEqual(&x, &y));
}

// The flags are compared with -1, all bits set, and not with TRUE, which is 1. A blank record is
// not valid because it has no major type; setting one is enough for IsValid.
TEST(TDSMediaType, BlankRecordIsFixedSizeOneWithAllBitsTrue) {
  TDSMediaType mt;
  EXPECT_EQ(mt.AMMediaType->bFixedSizeSamples, -1);
  EXPECT_EQ(mt.GetSampleSize(), 1u);
  EXPECT_FALSE(mt.IsValid());
  EXPECT_TRUE(mt.IsPartiallySpecified());

  TDSMediaType video(MEDIATYPE_Video);
  EXPECT_TRUE(video.IsValid());
  EXPECT_EQ(video.MajorType(), MEDIATYPE_Video);
  video.SetTemporalCompression(true);
  EXPECT_EQ(video.AMMediaType->bTemporalCompression, -1);
}

// GetSampleSize gives 0 for a variable-size type whatever lSampleSize holds, so the 4096 stays in
// the record but is no longer reported.
TEST(TDSMediaType, SampleSizeZeroMakesVariableSizeAndKeepsTheValue) {
  TDSMediaType mt;
  mt.SetSampleSize(4096);
  EXPECT_EQ(mt.GetSampleSize(), 4096u);
  mt.SetSampleSize(0);
  EXPECT_FALSE(mt.IsFixedSize());
  EXPECT_EQ(mt.GetSampleSize(), 0u);
  EXPECT_EQ(mt.AMMediaType->lSampleSize, 4096u);
}

TEST(TDSMediaType, FormatBuffers) {
  TDSMediaType mt;
  EXPECT_THROW(mt.AllocFormatBuffer(0), EAssertionFailed);
  BYTE bytes[] = {9, 8, 7, 6, 5, 4};
  ASSERT_TRUE(mt.SetFormat(bytes, sizeof(bytes)));
  BYTE* block = mt.Format();
  EXPECT_EQ(mt.AllocFormatBuffer(6), block);  // same length: same block

  // Resizing keeps the bytes that fit both lengths: 6 to 3 leaves 9, 8, 7. Growing to 10 still has
  // those three in front; the test says nothing of the other seven.
  BYTE* smaller = mt.ReallocFormatBuffer(3);
  ASSERT_NE(smaller, nullptr);
  EXPECT_EQ(mt.FormatLength(), 3u);
  EXPECT_EQ(std::memcmp(smaller, bytes, 3), 0);

  BYTE* larger = mt.ReallocFormatBuffer(10);
  EXPECT_EQ(mt.FormatLength(), 10u);
  EXPECT_EQ(std::memcmp(larger, bytes, 3), 0);

  mt.ResetFormatBuffer();
  EXPECT_EQ(mt.Format(), nullptr);
  EXPECT_EQ(mt.FormatLength(), 0u);
}

// GUID_NULL in the partial type matches anything. With a null format type the block is not
// compared either: the first row matches although mt has four bytes and the partial has none. Once
// the format type is given, the length and the bytes must agree as well, so a three-byte prefix of
// the same block fails.
TEST(TDSMediaType, MatchesPartial) {
  BYTE bytes[] = {1, 2, 3, 4};
  TDSMediaType mt(MEDIATYPE_Video);
  mt.SetSubType(MEDIASUBTYPE_YUY2);
  mt.SetFormatType(FORMAT_VideoInfo);
  mt.SetFormat(bytes, sizeof(bytes));

  BYTE same[] = {1, 2, 3, 4}, other[] = {1, 2, 3, 5};
  struct Case {
    GUID major, sub, format;
    BYTE* block;
    ULONG length;
    bool expected;
  } cases[] = {
      {GUID_NULL, GUID_NULL, GUID_NULL, nullptr, 0, true},
      {MEDIATYPE_Video, GUID_NULL, GUID_NULL, nullptr, 0, true},
      {MEDIATYPE_Audio, GUID_NULL, GUID_NULL, nullptr, 0, false},
      {GUID_NULL, MEDIASUBTYPE_YV12, GUID_NULL, nullptr, 0, false},
      {GUID_NULL, GUID_NULL, FORMAT_VideoInfo, same, 4, true},
      {GUID_NULL, GUID_NULL, FORMAT_VideoInfo, other, 4, false},
      {GUID_NULL, GUID_NULL, FORMAT_VideoInfo, same, 3, false},
      {GUID_NULL, GUID_NULL, FORMAT_VideoInfo2, same, 4, false},
  };
  for (const Case& c : cases) {
    AM_MEDIA_TYPE partial = fake::SimpleType(c.major, c.sub);
    partial.formattype = c.format;
    partial.pbFormat = c.block;
    partial.cbFormat = c.length;
    EXPECT_EQ(mt.MatchesPartial(&partial), c.expected) << GuidToString(c.major).toStdString() << " "
                                                       << GuidToString(c.format).toStdString() << " " << c.length;
  }
}

// The two methods are not opposites: Equal compares contents and NotEqual compares addresses, so
// both are true for two separate audio types.
TEST(TDSMediaType, EqualByContentNotEqualByIdentity) {
  TDSMediaType a(MEDIATYPE_Audio), b(MEDIATYPE_Audio);
  EXPECT_TRUE(a.Equal(&b));
  EXPECT_TRUE(a.NotEqual(&b));
  EXPECT_FALSE(a.NotEqual(&a));

  TDSMediaType copy(&a);
  copy.SetSubType(MEDIASUBTYPE_PCM);
  EXPECT_FALSE(copy.Equal(&a));
  a.Assign(&copy);
  EXPECT_EQ(a.SubType(), MEDIASUBTYPE_PCM);
  a.Assign(&a);  // self-assignment keeps the record
  EXPECT_EQ(a.SubType(), MEDIASUBTYPE_PCM);
}

// The fake enumerator hands out allocated records, while the list keeps wrappers of its own;
// indexes follow the order of the pin's types.
TEST(TDSEnumMediaType, FillsFromPinAndFreesWhatTheEnumeratorGave) {
  fake::Filter f(QStringLiteral("f"));
  fake::Pin* pin = f.AddPin(PINDIR_OUTPUT);
  pin->types = {fake::SimpleType(MEDIATYPE_Video, MEDIASUBTYPE_YV12), fake::SimpleType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM)};
  TDSEnumMediaType list(static_cast<IPin*>(pin));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->SubType(), MEDIASUBTYPE_YV12);
  EXPECT_EQ(list.Items(1)->MajorType(), MEDIATYPE_Audio);

  TDSMediaType replacement(MEDIATYPE_Text);
  list.SetItems(0, &replacement);
  EXPECT_EQ(list.Items(0)->MajorType(), MEDIATYPE_Text);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_THROW(list.Items(5), EListError);

  // The casts choose the overload; a bare nullptr would fit more than one.
  EXPECT_THROW(list.Assign(static_cast<IPin*>(nullptr)), EAssertionFailed);
  EXPECT_THROW(list.Assign(static_cast<IEnumMediaTypes*>(nullptr)), EAssertionFailed);
}

// A media detector that knows one file with a video and an audio stream.
class TFakeMediaDet final : public TComObject<TBCUnknown, IMediaDet> {
 public:
  // Static because the class factory creates the detector, so the test has no instance to look at
  // and reads the count through the class.
  static inline CountedUnknown streamUnk;
  static inline int typesHandedOut = 0;
  TFakeMediaDet() : TComObject(QStringLiteral("FakeMediaDet")) {}
  HRESULT put_Filename(BSTR name) override {
    return BstrToQString(name) == QStringLiteral("/media/clip.mkv") ? S_OK : E_FAIL;
  }
  HRESULT get_OutputStreams(LONG* n) override {
    *n = 2;
    return S_OK;
  }
  HRESULT put_CurrentStream(LONG i) override {
    FStream = i;
    return S_OK;
  }
  // Fills the record as a real detector would: the block comes from CoTaskMemAlloc and pUnk
  // carries a reference, and the receiver has to free both. Each byte of the block is the stream
  // number, so a copied block shows which stream it came from.
  HRESULT get_StreamMediaType(AM_MEDIA_TYPE* mt) override {
    *mt = fake::SimpleType(FStream == 0 ? MEDIATYPE_Video : MEDIATYPE_Audio, GUID_NULL);
    mt->cbFormat = 4;
    mt->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(4));
    std::memset(mt->pbFormat, FStream, 4);
    mt->pUnk = &streamUnk;
    streamUnk.AddRef();
    ++typesHandedOut;
    return S_OK;
  }

 private:
  LONG FStream = -1;
};

TEST(TDSEnumMediaType, FileTypesComeFromTheMediaDetector) {
  // Registered before the list is built, because the constructor already looks for the detector by
  // its class ID.
  DWORD cookie = RegisterClassFactory(CLSID_MediaDetector, &CreateInstanceOf<TFakeMediaDet>);
  TDSEnumMediaType list(QStringLiteral("/media/clip.mkv"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->MajorType(), MEDIATYPE_Video);
  EXPECT_EQ(list.Items(1)->MajorType(), MEDIATYPE_Audio);
  // Stream 1 filled its block with ones; a 0 here would mean that the block of stream 0 was used.
  EXPECT_EQ(list.Items(1)->Format()[0], 1);
  // The detector's records were freed: only the two copies hold the object now.
  EXPECT_EQ(TFakeMediaDet::streamUnk.refs, 2);
  list.Clear();
  EXPECT_EQ(TFakeMediaDet::streamUnk.refs, 0);

  // The detector refuses this name, and the list ends up empty without raising.
  list.Assign(QStringLiteral("/media/other.mkv"));
  EXPECT_EQ(list.Count(), 0);
  // Ends the registration so that later tests do not find this detector.
  RevokeClassFactory(cookie);
}

TEST(TDSEnumMediaType, FileWithoutMediaDetectorGivesNothing) {
  TDSEnumMediaType list(QStringLiteral("/nonexistent/file.avi"));
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
