// The decoder's stream selection: the MPEG-2 library's deinterlacing modes, offered only while
// that library decodes.
#include <gtest/gtest.h>
#include "DecoderHarness.h"
#include "codecs/video/LibMP2Codec.h"
#include "outside/videolibs/VideoLibraryModules.h"
#include "platform/com/ComApi.h"

namespace {
using namespace vdtest;

// Has libmpeg2 chosen for an MPEG-2 type, then lists and switches its deinterlacing modes through
// IAMStreamSelect. The interface is asked of the codec after SelectDecoder, because the answer
// depends on the decoder in use. Enable writes its choice to the shared Mpeg2DeinterlaceMode,
// which the test sets before and after use.
TEST(Mpeg2StreamSelect, TheFourModesWhileTheMpeg2LibraryDecodes) {
  RegisterVideoLibraryModules();
  TDecoderUnderTest d({{"CodecMPEG1DLL", true}});
  TBCMediaType mpeg2 = Mpeg2VideoType();
  ASSERT_EQ(d.codec->SelectDecoder(&mpeg2), S_OK);
  ASSERT_NE(dynamic_cast<TLibMP2Codec*>(d.codec->FDecoder.get()), nullptr) << "MPEG-2 goes to libmpeg2 when chosen";
  ComPtr<IAMStreamSelect> select;
  ASSERT_EQ(d.codec->NonDelegatingQueryInterface(IAMStreamSelect::iid,
                                                 reinterpret_cast<void**>(select.ReleaseAndGetAddressOf())),
            S_OK);
  DWORD count = 0;
  ASSERT_EQ(select->Count(&count), S_OK);
  ASSERT_EQ(count, 4u);
  Mpeg2DeinterlaceMode = 0;
  const char16_t* names[] = {u"Auto Detect", u"Weave", u"Blended", u"Bob"};
  for (LONG i = 0; i < 4; ++i) {
    WCHAR* name = nullptr;
    // Starts at a value that no entry should report, so the 0 expected for entries 1 to 3 shows
    // that Info really wrote it.
    DWORD flags = 9;
    ASSERT_EQ(select->Info(i, nullptr, &flags, nullptr, nullptr, &name, nullptr, nullptr), S_OK);
    EXPECT_EQ(WCharsToString(name), QString::fromUtf16(names[i]));
    EXPECT_EQ(flags, i == 0 ? AMSTREAMSELECTINFO_EXCLUSIVE : 0u);
    // The name is handed over to the caller, who frees it with the COM task allocator.
    CoTaskMemFree(name);
  }
  EXPECT_EQ(select->Enable(4, AMSTREAMSELECTENABLE_ENABLE), E_INVALIDARG);
  // Without the enable flag the call succeeds but selects nothing, so the mode stays 0.
  EXPECT_EQ(select->Enable(2, 0), S_OK);
  EXPECT_EQ(Mpeg2DeinterlaceMode.load(), 0);
  EXPECT_EQ(select->Enable(3, AMSTREAMSELECTENABLE_ENABLE), S_OK);
  EXPECT_EQ(Mpeg2DeinterlaceMode.load(), 3);
  // The mode outlives this decoder; resetting it keeps the choice of 3 from reaching later tests
  // in the process.
  Mpeg2DeinterlaceMode = 0;

  // Another decoder: no stream selection.
  TDecoderUnderTest other;
  TFakeScript script;
  script.accepts = {"libcodec.dll"};
  other.codec->SetDecoderCandidates(FakeCandidates(script));
  TBCMediaType xvid = CompressedType("XVID");
  ASSERT_EQ(other.codec->SelectDecoder(&xvid), S_OK);
  void* none = nullptr;
  EXPECT_EQ(other.codec->NonDelegatingQueryInterface(IAMStreamSelect::iid, &none), E_NOINTERFACE);
}

}  // namespace
