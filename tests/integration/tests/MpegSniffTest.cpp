// The file source tells program and transport streams by running their demuxers on the file:
// its output offers the subtype their splitters are listed with.
#include "IntegrationSupport.h"
#include "demux/formats/DemuxFormats.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/graph/PinUtil.h"
#include "sources/async/AsyncReader.h"
#include "tests/integration/PlaybackGraph.h"

TEST(MpegSniffing, TheFileSourceNamesProgramAndTransportStreams) {
  RegisterIntegrationClasses();
  // Registration comes before the first Load, because the source can only try demuxers that are
  // already registered.
  ASSERT_EQ(RegisterDemuxFormats(), S_OK);
  struct TCase {
    const char* file;
    GUID subtype;
  };
  // The last two cases expect one subtype although their framing differs: .m2ts puts four extra
  // bytes before each 188-byte packet.
  for (const TCase& c : {TCase{"mpeg1.mpg", MEDIASUBTYPE_MPEG1System}, TCase{"ac3.vob", MEDIASUBTYPE_MPEG2_PROGRAM},
                         TCase{"h264-aac.ts", MEDIASUBTYPE_MPEG2_TRANSPORT},
                         TCase{"h264-aac.m2ts", MEDIASUBTYPE_MPEG2_TRANSPORT}}) {
    SCOPED_TRACE(c.file);
    INTEGRATION_FIXTURE(c.file, path, probe);
    HRESULT hr = S_OK;
    auto* source = new TAsyncFileReader("File Source (Async.)", nullptr, new TAsyncIo(nullptr), &hr, 0);
    // This reference owns the filter and releases it at the end of each pass, also when an ASSERT
    // returns early; the raw pointer is good only as long as it.
    ComPtr<IBaseFilter> ref(static_cast<IBaseFilter*>(source));
    ASSERT_EQ(source->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), nullptr), S_OK);
    const auto outs = FilterPins(ref.Get(), PINDIR_OUTPUT);
    ASSERT_FALSE(outs.empty());
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(outs.front()->EnumMediaTypes(types.ReleaseAndGetAddressOf()), S_OK);
    AM_MEDIA_TYPE* mt = nullptr;
    // One type is fetched, so the test pins the source's first offer, not merely its presence in
    // the list.
    ASSERT_EQ(types->Next(1, &mt, nullptr), S_OK);
    EXPECT_EQ(GuidToString(mt->subtype), GuidToString(c.subtype));
    // Next hands ownership of the type to the caller.
    DeleteMediaType(mt);
  }
}
