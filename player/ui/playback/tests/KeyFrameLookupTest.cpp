// Where the main window finds the key frames of the medium: another maker's splitter's key-frame
// interface, and the own AVI reader's index of its first video stream.
#include <QFile>
#include <QTemporaryDir>
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/MediaGuids.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "pipeline/factory/SourceReaders.h"
#include "tests/support/AviBuilder.h"

namespace {

// A filter without pins that offers nothing but a fixed list of key frames. The lookup must find
// it by asking the filters of the graph for the interface, as there is no stream to follow.
class TKeyFrameSplitter : public TBCBaseFilter, public IKeyFrameInfo {
 public:
  TKeyFrameSplitter() : TBCBaseFilter("KeyFrames", nullptr, &FLock, GUID_NULL) {}
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // Only the key-frame interface is answered here; the rest goes to the base class, so the
    // object still works as a filter in a graph.
    if (riid == IKeyFrameInfo::iid) return GetInterface(static_cast<IKeyFrameInfo*>(this), ppv);
    return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  int GetPinCount() override { return 0; }
  TBCBasePin* GetPin(int) override { return nullptr; }
  HRESULT GetKeyFrameCount(UINT& n) override {
    n = 3;
    return S_OK;
  }
  HRESULT GetKeyFrames(const GUID* format, REFERENCE_TIME* times, UINT& n) override {
    // On entry n is the room in the caller's array. The caller has to ask for the count first and
    // name the media time format, otherwise it gets an error and no times.
    if (!format || *format != TIME_FORMAT_MEDIA_TIME || n < 3) return E_INVALIDARG;
    // The times are in units of 100 ns: 0, 2 and 4 seconds.
    times[0] = 0, times[1] = 20000000, times[2] = 40000000;
    return S_OK;
  }

 private:
  TBCCritSec FLock;
};

std::vector<std::int64_t> listOf(TInt64List& l) {
  std::vector<std::int64_t> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
  return v;
}

class KeyFrameLookupTest : public PlaybackTest {
 protected:
  // The tests put a graph or a reader straight into the session, so both are taken out before the
  // common teardown. The reader closes its file before it is released.
  void TearDown() override {
    MainForm->FSession.FMediaGraphBuilder.Reset();
    if (auto avi = QueryAs<IZuvAVIMediaSource>(MainForm->FSession.FAVIMediaSource.Get())) avi->CloseMedia();
    MainForm->FSession.FAVIMediaSource.Reset();
    PlaybackTest::TearDown();
  }
};

}  // namespace

TEST_F(KeyFrameLookupTest, TheKeyFrameInterfaceOfASplitterInTheGraph) {
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                             reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())),
            S_OK);
  ComPtr<IBaseFilter> splitter(static_cast<IBaseFilter*>(new TKeyFrameSplitter));
  ASSERT_EQ(graph->AddFilter(splitter.Get(), u"KeyFrames"), S_OK);
  MainForm->FSession.FMediaGraphBuilder = graph;
  TInt64List kfs;
  EXPECT_TRUE(MainForm->FSession.MyGetKeyFrames(nullptr, &kfs));
  EXPECT_EQ(listOf(kfs), (std::vector<std::int64_t>{0, 20000000, 40000000}));

  // Nothing anywhere and no file stream: false with an empty list.
  graph->RemoveFilter(splitter.Get());
  // The list still holds three times from the call before, so this also shows that a failed lookup
  // empties it.
  EXPECT_FALSE(MainForm->FSession.MyGetKeyFrames(nullptr, &kfs));
  EXPECT_EQ(kfs.Count(), 0);
}

TEST_F(KeyFrameLookupTest, TheOwnAviReadersFirstVideoStreamAtItsFrameDuration) {
  TAviTestFile file;
  // 30000 frames in 1001 seconds, about 29.97 a second, so the frame duration is no whole number
  // of 100 ns units.
  file.streams.push_back({true, 30000, 1001, AviVideoFormat("MJPG", 16, 16), {}});
  // Key frames at 0 and 4; frame 0 counts whatever its flag says.
  for (int n = 0; n < 7; ++n) file.chunks.push_back({0, QByteArray(64, char(n)), n == 4});
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("keys.avi"));
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(AviTestFile(file));
  // Closing writes out what is still buffered, so the reader finds the whole file.
  out.close();
  ComPtr<IBaseFilter> source;
  TSourceReaderArgs args;
  args.name = QStringLiteral("AVI Source");
  ASSERT_EQ(CreateSourceReader(TSourceReaderKind::AVIMedia, args, source.ReleaseAndGetAddressOf()), S_OK);
  auto avi = QueryAs<IZuvAVIMediaSource>(source.Get());
  ASSERT_TRUE(avi);
  TMyWideStrings files;
  files.Add(path);
  ASSERT_EQ(avi->OpenAVIMedia(files, false), S_OK);
  MainForm->FSession.FAVIMediaSource = source;
  TInt64List kfs;
  EXPECT_TRUE(MainForm->FSession.MyGetKeyFrames(nullptr, &kfs));
  // 10 000 000 x 1001 / 30000 = 333 666.7: 333 667, made even.
  EXPECT_EQ(listOf(kfs), (std::vector<std::int64_t>{0, 4 * 333668}));
}
