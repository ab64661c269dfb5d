// The VfW and ACM bridges on the two test drivers built beside this program.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include "pipeline/acmvcm/ACMDecoderFilter.h"
#include "pipeline/dshowutil/PcmMediaType.h"
#include "pipeline/acmvcm/CodecFakeFilter.h"
#include "pipeline/acmvcm/VCMDecoderFilter.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/BCSource.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "tests/support/TestChildProcess.h"

namespace {

// The name is only the middle part of the file name: "MuLawDriver" becomes ZuvMuLawDriver.so in
// the build's tests directory.
QString driver(const char* name) { return QStringLiteral(ZUV_BINARY_DIR "/tests/Zuv%1.so").arg(QLatin1String(name)); }
// Must equal the copy driver's own FourCC, because that driver answers ICERR_BADFORMAT for any
// other input compression.
constexpr DWORD kOwn = MAKEFOURCC('Z', 'C', 'P', 'Y');

// Pushes a few pictures of one fixed type.
class TPictureStream : public TBCSourceStream {
 public:
  TPictureStream(HRESULT* phr, TBCSource* s, const TBCMediaType& type, int frames)
      : TBCSourceStream("PictureStream", phr, s, QStringLiteral("Out")), FType(type), FLeft(frames) {}
  HRESULT GetMediaType(TBCMediaType* mt) override {
    *mt = FType;
    return S_OK;
  }
  // One picture fills one buffer: 16 x 8 pixels at 2 bytes give 256 bytes. FillBuffer writes
  // lSampleSize bytes without asking the sample for its size, so the request here must never be
  // smaller.
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* p) override {
    p->cBuffers = 2;
    p->cbBuffer = LONG(FType.lSampleSize);
    ALLOCATOR_PROPERTIES actual{};
    return a->SetProperties(p, &actual);
  }
  HRESULT FillBuffer(IMediaSample* s) override {
    // The test comes before the decrement: with 3 frames the pictures see FLeft as 2, 1 and 0, and
    // the fourth call returns S_FALSE, which ends the stream.
    if (FLeft-- <= 0) return S_FALSE;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    // Mixing in FLeft makes the bytes differ from one picture to the next.
    for (LONG i = 0; i < LONG(FType.lSampleSize); ++i) p[i] = BYTE(i * 7 + FLeft);
    s->SetActualDataLength(LONG(FType.lSampleSize));
    // FLeft has already been lowered, so three frames start at 400000, 800000 and 1200000. In 100
    // ns units that is 40 ms each with no gap, matching AvgTimePerFrame in the media type.
    REFERENCE_TIME t0 = (3 - FLeft) * 400000, t1 = t0 + 400000;
    s->SetTime(&t0, &t1);
    s->SetSyncPoint(TRUE);
    return S_OK;
  }

 private:
  TBCMediaType FType;
  int FLeft;
};

class TPictureSource : public TBCSource {
 public:
  TPictureSource(const TBCMediaType& type, int frames) : TBCSource("PictureSource", nullptr, GUID_NULL) {
    HRESULT hr = S_OK;
    // The pointer is not kept. The tests reach this pin through GetOutputPin on the source, so the
    // stream has to attach itself through the "this" it is given.
    new TPictureStream(&hr, this, type, frames);
  }
};

// Builds the same 16 x 8 picture type with either format block. Subtype and biCompression both
// carry the FourCC, so the two versions differ only in the header around the bitmap description.
TBCMediaType pictureType(bool v2) {
  TBCMediaType mt(MEDIATYPE_Video);
  const GUID sub = FourCCGuid(kOwn);
  mt.SetSubtype(&sub);
  BITMAPINFOHEADER bh{};
  bh.biSize = sizeof(bh);
  bh.biWidth = 16;
  bh.biHeight = 8;
  bh.biPlanes = 1;
  bh.biBitCount = 16;
  bh.biCompression = kOwn;
  // 256 bytes. The copy driver compares this field with the output size and refuses to decompress
  // when it is smaller.
  bh.biSizeImage = 16 * 8 * 2;
  mt.SetSampleSize(bh.biSizeImage);
  if (v2) {
    VIDEOINFOHEADER2 v{};
    v.bmiHeader = bh;
    v.AvgTimePerFrame = 400000;
    v.dwPictAspectRatioX = 4;
    v.dwPictAspectRatioY = 3;
    mt.SetFormatType(&FORMAT_VideoInfo2);
    mt.SetFormat(reinterpret_cast<BYTE*>(&v), sizeof(v));
  } else {
    VIDEOINFOHEADER v{};
    v.bmiHeader = bh;
    v.AvgTimePerFrame = 400000;
    mt.SetFormatType(&FORMAT_VideoInfo);
    mt.SetFormat(reinterpret_cast<BYTE*>(&v), sizeof(v));
  }
  return mt;
}

// Each test gets its own graph and output directory. Members are destroyed in reverse order, so
// the graph lets go of its filters before the directory with their files is removed.
struct Bridges : ::testing::Test {
  QTemporaryDir dir;
  ComPtr<IGraphBuilder> graph;
  void SetUp() override {
    ASSERT_EQ(RegisterDirectShowPlatform(), S_OK);
    RegisterAcmVcmFilters();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                               reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())),
              S_OK);
  }
  // Takes a newly created filter and turns it into a counted reference. The raw pointers the tests
  // keep beside it (vcm, acm) hold no reference, so they are valid only while the returned pointer
  // or the graph keeps the filter alive.
  ComPtr<IBaseFilter> Add(TBCBaseFilter* f, const char16_t* name) {
    ComPtr<IBaseFilter> bf;
    f->NonDelegatingQueryInterface(IBaseFilter::iid, reinterpret_cast<void**>(bf.ReleaseAndGetAddressOf()));
    EXPECT_EQ(graph->AddFilter(bf.Get(), reinterpret_cast<LPCWSTR>(name)), S_OK);
    return bf;
  }
  // The file name is set before the writer joins the graph, so it has its target by the time a pin
  // is connected to it.
  ComPtr<IBaseFilter> Writer(const QString& file) {
    ComPtr<IBaseFilter> w;
    CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                     reinterpret_cast<void**>(w.ReleaseAndGetAddressOf()));
    QueryAs<IFileSinkFilter>(w.Get())->SetFileName(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr);
    graph->AddFilter(w.Get(), u"Writer");
    return w;
  }
  void RunToEnd() {
    // Without a reference clock no sample waits for its presentation time, and the graph runs as
    // fast as the data can be written.
    QueryAs<IMediaFilter>(graph.Get())->SetSyncSource(nullptr);
    ASSERT_TRUE(SUCCEEDED(QueryAs<IMediaControl>(graph.Get())->Run()));
    LONG code = 0;
    // The limit is 10 seconds, so a stalled graph fails the test instead of hanging it. EXPECT
    // rather than ASSERT lets Stop run after a timeout as well.
    EXPECT_EQ(QueryAs<IMediaEvent>(graph.Get())->WaitForCompletion(10000, &code), S_OK);
    QueryAs<IMediaControl>(graph.Get())->Stop();
  }
};

TEST_F(Bridges, AVideoDriverThatOpensOnlyWithAHandlerIsProbedAndLoaded) {
  // DRV_OPEN in the copy driver returns 0 for a missing handler, so a result here proves that the
  // probe also tried a handler the driver takes, WMV3 or ZCPY.
  std::unique_ptr<TFakeFilter> reg(CreateCodecFakeFilter(driver("VideoCopyDriver")));
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->ftype, ftEXTVCM);
  EXPECT_EQ(reg->clsid, CLSID_VCMDecoderFilter);
  // This text is what the driver writes to szDescription on ICM_GETINFO.
  EXPECT_EQ(reg->name, QStringLiteral("Zuv Test Copy Decompressor"));
  EXPECT_EQ(reg->dwMerit, 0x600000u);
  std::unique_ptr<TFakeFilter> audio(CreateCodecFakeFilter(driver("MuLawDriver")));
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->ftype, ftEXTACM);
  // The mu-law driver fills in no descriptive text in its details, and the expected name is then
  // the file name without its directory.
  EXPECT_EQ(audio->name, QStringLiteral("ZuvMuLawDriver.so"));
  EXPECT_EQ(CreateCodecFakeFilter(dir.filePath(QStringLiteral("missing.dll"))), nullptr);
  // A relative name is never searched for.
  EXPECT_EQ(CreateCodecFakeFilter(QStringLiteral("ZuvMuLawDriver.so")), nullptr);
  // The factory's row: no object for a driver that does not load.
  TBuiltInGraphFilter missing(CLSID_ACMDecoderFilter, nullptr, QString(), 0, dir.filePath(QStringLiteral("x.acm")));
  ComPtr<IBaseFilter> f;
  // The failure must also leave the output pointer null, which the next check relies on.
  EXPECT_EQ(missing.CreateFilter(f.ReleaseAndGetAddressOf(), nullptr), E_FAIL);
  EXPECT_FALSE(f);
}

TEST_F(Bridges, TheVideoBridgeOffersItsColourSpacesAndCopiesPictures) {
  for (bool v2 : {false, true}) {
    SCOPED_TRACE(v2 ? "VideoInfo2" : "VideoInfo");
    auto* vcm = new TVCMDecoderFilter;
    ComPtr<IBaseFilter> bridge = Add(vcm, u"VCM");
    ASSERT_TRUE(vcm->Load(driver("VideoCopyDriver")));
    ComPtr<IBaseFilter> src = Add(new TPictureSource(pictureType(v2), 3), u"Source");
    ASSERT_EQ(graph->ConnectDirect(GetOutputPin(src.Get(), 0).Get(), GetInputPin(bridge.Get(), 0).Get(), nullptr), S_OK);
    int count = 0;
    TBCMediaType mt;
    // Walks the offered types by position until the bridge stops answering S_OK; count ends as the
    // number of types.
    while (vcm->GetMediaType(count, &mt) == S_OK) {
      const BITMAPINFOHEADER* bh = VideoBitmapHeader(&mt);
      ASSERT_NE(bh, nullptr);
      EXPECT_EQ(bh->biPlanes, 1);
      // For a VideoInfo2 input, positions 0 to 12 carry the VideoInfo2 header and 13 to 25 the
      // plain one. A VideoInfo input gets the plain header throughout.
      EXPECT_EQ(mt.formattype, v2 && count < 13 ? FORMAT_VideoInfo2 : FORMAT_VideoInfo);
      ++count;
    }
    // 13 types for each header kind, hence 2 x 13 = 26 when the input is VideoInfo2.
    EXPECT_EQ(count, v2 ? 26 : 13);
    EXPECT_EQ(vcm->GetMediaType(count, &mt), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(vcm->GetMediaType(-1, &mt), E_INVALIDARG);
    // The copy driver writes YUY2 only: the first offered type it takes is YUY2 (code 1).
    const QString out = dir.filePath(v2 ? QStringLiteral("v2.yuv") : QStringLiteral("v1.yuv"));
    ComPtr<IBaseFilter> w = Writer(out);
    ASSERT_EQ(graph->ConnectDirect(GetOutputPin(bridge.Get(), 0).Get(), GetInputPin(w.Get(), 0).Get(), nullptr), S_OK);
    TBCMediaType connected;
    GetOutputPin(bridge.Get(), 0)->ConnectionMediaType(&connected);
    EXPECT_EQ(connected.subtype, MEDIASUBTYPE_YUY2);
    RunToEnd();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Three pictures of 16 x 8 pixels at 2 bytes make 768 bytes; a lost or repeated picture would
    // change the size.
    EXPECT_EQ(f.size(), 3 * 16 * 8 * 2);
    f.close();
    // Both passes share one graph, so the first pass's filters must leave before the second adds
    // its own under the same names.
    for (auto* filter : {src.Get(), bridge.Get(), w.Get()}) graph->RemoveFilter(filter);
  }
}

TEST_F(Bridges, TheAudioBridgeOutputsPcmOfTheInputsLayout) {
  auto* acm = new TACMDecoderFilter;
  ComPtr<IBaseFilter> bridge = Add(acm, u"ACM");
  ASSERT_TRUE(acm->Load(driver("MuLawDriver")));
  const struct {
    WORD channels;
    DWORD rate;
    HRESULT accepted;
    size_t formatSize;
    DWORD mask;
  } cases[] = {{6, 48000, S_OK, sizeof(WAVEFORMATEXTENSIBLE), 0x3F}, {2, 8000, S_OK, sizeof(WAVEFORMATEX), 0}};
  for (const auto& k : cases) {
    WAVEFORMATEX w{};
    w.wFormatTag = 7;
    w.nChannels = k.channels;
    w.nSamplesPerSec = k.rate;
    // Mu-law uses one byte per channel and sample, so a block is as many bytes as there are
    // channels. Six channels at 48000 Hz give 288000 bytes per second.
    w.nBlockAlign = k.channels;
    w.nAvgBytesPerSec = k.rate * k.channels;
    w.wBitsPerSample = 8;
    TBCMediaType in(MEDIATYPE_Audio);
    const GUID sub = FourCCGuid(7);
    in.SetSubtype(&sub);
    in.SetFormatType(&FORMAT_WaveFormatEx);
    in.SetFormat(reinterpret_cast<BYTE*>(&w), sizeof(w));
    EXPECT_EQ(acm->CheckInputType(&in), k.accepted);
    // PCM itself is refused: the driver's PCM tag does not count.
    TBCMediaType pcm = in;
    // Only the tag in the format block changes; the subtype still stands for tag 7. The refusal
    // therefore depends on wFormatTag.
    WAVEFORMATEX p = w;
    p.wFormatTag = 1;
    pcm.SetFormat(reinterpret_cast<BYTE*>(&p), sizeof(p));
    EXPECT_EQ(acm->CheckInputType(&pcm), VFW_E_TYPE_NOT_ACCEPTED);
  }
  // Six channels set the six lowest speaker bits. Four give front left and right (0x3) plus back
  // left and right (0x30), so 0x33, and a count of seven yields no mask at all.
  EXPECT_EQ(PcmChannelMask(6), 0x3Fu);
  EXPECT_EQ(PcmChannelMask(4), 0x33u);
  EXPECT_EQ(PcmChannelMask(7), 0u);
}

TEST_F(Bridges, AMuLawWaveDecodesByteForByteAsFfmpegDoes) {
  const QString wav = dir.filePath(QStringLiteral("tone.wav")), ref = dir.filePath(QStringLiteral("ref.raw"));
  // Makes a mu-law file and its reference decoding. 1.37 s at 8000 Hz in stereo is 21920 bytes,
  // which is 342 blocks of 64 and 32 bytes over, so the incomplete last block is exercised too.
  if (RunTestProgram(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("sine=frequency=330:sample_rate=8000:duration=1.37"),
                      QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("pcm_mulaw"), wav},
                     nullptr, 60000) != 0 ||
      RunTestProgram(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), wav, QStringLiteral("-f"),
                      QStringLiteral("s16le"), ref},
                     nullptr, 60000) != 0)
    GTEST_SKIP() << "the ffmpeg tool is not installed";
  ComPtr<IBaseFilter> source, parser;
  ASSERT_EQ(graph->AddSourceFilter(reinterpret_cast<LPCWSTR>(wav.utf16()), u"Source", source.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_WAVEParser, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                             reinterpret_cast<void**>(parser.ReleaseAndGetAddressOf())),
            S_OK);
  graph->AddFilter(parser.Get(), u"Wave Parser");
  ASSERT_EQ(graph->ConnectDirect(GetOutputPin(source.Get(), 0).Get(), GetInputPin(parser.Get(), 0).Get(), nullptr), S_OK);
  // The bridge as graph building makes it: the factory's row with the driver file.
  TBuiltInGraphFilter candidate(CLSID_ACMDecoderFilter, nullptr, QStringLiteral("ACM"), 0, driver("MuLawDriver"));
  ComPtr<IBaseFilter> bridge;
  ASSERT_EQ(candidate.CreateFilter(bridge.ReleaseAndGetAddressOf(), nullptr), S_OK);
  graph->AddFilter(bridge.Get(), u"ACM");
  ASSERT_EQ(graph->ConnectDirect(GetOutputPin(parser.Get(), 0).Get(), GetInputPin(bridge.Get(), 0).Get(), nullptr), S_OK);
  const QString out = dir.filePath(QStringLiteral("ours.raw"));
  ComPtr<IBaseFilter> w = Writer(out);
  ASSERT_EQ(graph->ConnectDirect(GetOutputPin(bridge.Get(), 0).Get(), GetInputPin(w.Get(), 0).Get(), nullptr), S_OK);
  RunToEnd();
  graph.Reset();
  QFile a(out), b(ref);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  const QByteArray ours = a.readAll(), theirs = b.readAll();
  // The driver converts whole 64-byte blocks; what is left after the last one is never decoded.
  ASSERT_GE(theirs.size(), ours.size());
  // One 64-byte block becomes 128 bytes of PCM. Losing less than that over the whole file means
  // that bytes left over from one buffer were carried into the next.
  EXPECT_LT(theirs.size() - ours.size(), 64 * 2);
  // Only the common beginning is compared, since the reference also holds the tail that the driver
  // leaves out.
  EXPECT_TRUE(ours == theirs.left(ours.size()));
}

}  // namespace
