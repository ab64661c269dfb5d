// The transport-stream detection: packets parsed by hand-made cases, the streams of ffmpeg's
// transport streams found and mapped on a demultiplexer's outputs, the user's choice, a channel
// change, and the audio retyping behind the demultiplexer.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include "platform/com/ComObject.h"
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/graph/FilterGraph.h"
#include "sources/tv/AudioDetectFilter.h"
#include "sources/tv/TransportDetectFilter.h"
#include "tests/support/PushSourceFilter.h"
#include "tests/support/TestChildProcess.h"

namespace {

// A packet: sync byte, PID, flags, optionally an adaptation field, a PES start with the id.
std::vector<std::uint8_t> packet(unsigned pid, int streamId, int adaptation = -1, bool error = false) {
  std::vector<std::uint8_t> p(188, 0xFF);
  p[0] = 0x47;
  p[1] = std::uint8_t((error ? 0x80 : 0) | 0x40 | ((pid >> 8) & 0x1F));
  p[2] = std::uint8_t(pid & 0xFF);
  p[3] = std::uint8_t((adaptation >= 0 ? 0x30 : 0x10));
  int at = 4;
  if (adaptation >= 0) {
    p[4] = std::uint8_t(adaptation);
    p[5] = 0x40;  // random access
    at = 5 + adaptation;
  }
  if (streamId >= 0 && at + 4 <= 188) {
    p[std::size_t(at)] = 0, p[std::size_t(at + 1)] = 0, p[std::size_t(at + 2)] = 1, p[std::size_t(at + 3)] = std::uint8_t(streamId);
  }
  return p;
}

TEST(TransportPacket, ParsesHeadersAndRefusesDamage) {
  TTransportPacket t;
  auto good = packet(0x44, 0xE0);
  ASSERT_TRUE(t.ParseBuffer(good.data(), 188));
  EXPECT_EQ(t.FPID, 0x44);
  EXPECT_EQ(t.FPayloadUnitStartIndicator, 1);
  EXPECT_EQ(t.FPESPacket.FStreamID, 0xE0);
  auto withField = packet(0x101, 0xC0, 7);
  ASSERT_TRUE(t.ParseBuffer(withField.data(), 188));
  EXPECT_EQ(t.FAdaptionField.FAdaptationFieldLength, 7);
  EXPECT_EQ(t.FAdaptionField.FRandomAccessIndicator, 1);
  EXPECT_EQ(t.FPESPacket.FStreamID, 0xC0);
  const std::vector<std::uint8_t> refused[] = {packet(0x44, 0xE0, -1, true), packet(0x44, 0xE0, 0), packet(0x44, 0xE0, 184)};
  for (const auto& p : refused) {
    EXPECT_FALSE(t.ParseBuffer(p.data(), 188));
    EXPECT_FALSE(t.FValid);
  }
  auto badSync = good;
  badSync[0] = 0x46;
  EXPECT_FALSE(t.ParseBuffer(badSync.data(), 188));
  EXPECT_FALSE(t.ParseBuffer(good.data(), 187));
}

// ---- a graph: source -> detection -> a demultiplexer stand-in with a video and an audio pin

class TFakeDemuxIn : public TBCBaseInputPin {
 public:
  TFakeDemuxIn(TBCBaseFilter* f, TBCCritSec* lock, HRESULT* phr) : TBCBaseInputPin("In", f, lock, phr, QStringLiteral("In")) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT Receive(IMediaSample* s) override {
    Bytes += s->GetActualDataLength();
    AM_MEDIA_TYPE* mt = nullptr;
    WORD tag = 0;
    if (s->GetMediaType(&mt) == S_OK && mt) {
      if (mt->cbFormat >= sizeof(WAVEFORMATEX)) tag = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat)->wFormatTag;
      DeleteMediaType(mt);
    }
    Samples.emplace_back(tag, s->IsDiscontinuity() == S_OK);
    return S_OK;
  }
  long Bytes = 0;
  // Per sample: the wave format tag of a type it carried (0: none), and its discontinuity.
  std::vector<std::pair<WORD, bool>> Samples;
};

// A demultiplexer output: its connection's major type is fixed, and it keeps the ids mapped on it.
class TFakeDemuxOut : public TBCBaseOutputPin, public IMPEG2PIDMap {
 public:
  TFakeDemuxOut(TBCBaseFilter* f, TBCCritSec* lock, HRESULT* phr, const GUID& major, const QString& name)
      : TBCBaseOutputPin("Out", f, lock, phr, name), FMajor(major) {}
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IMPEG2PIDMap::iid) return GetInterface(static_cast<IMPEG2PIDMap*>(this), ppv);
    return TBCBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) override {
    TBCMediaType mt(FMajor);
    return CopyMediaType(pmt, &mt);
  }
  HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
  HRESULT MapPID(ULONG n, ULONG* pids, MEDIA_SAMPLE_CONTENT content) override {
    for (ULONG i = 0; i < n; ++i) Mapped[pids[i]] = content;
    return S_OK;
  }
  HRESULT UnmapPID(ULONG n, ULONG* pids) override {
    for (ULONG i = 0; i < n; ++i) Mapped.erase(pids[i]);
    return S_OK;
  }
  HRESULT EnumPIDMap(IEnumPIDMap** e) override;
  std::set<ULONG> Ids() const {
    std::set<ULONG> ids;
    for (const auto& [pid, content] : Mapped) ids.insert(pid);
    return ids;
  }
  std::map<ULONG, MEDIA_SAMPLE_CONTENT> Mapped;
  GUID FMajor;
};

class TPidEnum : public TComObject<TBCUnknown, IEnumPIDMap> {
 public:
  explicit TPidEnum(std::vector<PID_MAP> maps) : FMaps(std::move(maps)) {}
  HRESULT Next(ULONG n, PID_MAP* out, ULONG* got) override {
    ULONG k = 0;
    while (k < n && FAt < FMaps.size()) out[k++] = FMaps[FAt++];
    if (got) *got = k;
    return k == n ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG n) override { return FAt += n, S_OK; }
  HRESULT Reset() override { return FAt = 0, S_OK; }
  HRESULT Clone(IEnumPIDMap**) override { return E_NOTIMPL; }
  std::vector<PID_MAP> FMaps;
  std::size_t FAt = 0;
};

HRESULT TFakeDemuxOut::EnumPIDMap(IEnumPIDMap** e) {
  std::vector<PID_MAP> maps;
  for (const auto& [pid, content] : Mapped) maps.push_back({pid, content});
  return CreateComObject<TPidEnum>(IEnumPIDMap::iid, reinterpret_cast<void**>(e), std::move(maps));
}

class TFakeDemux : public TBCBaseFilter {
 public:
  TFakeDemux() : TBCBaseFilter("FakeDemux", nullptr, &FLock, GUID_NULL) {
    HRESULT hr = S_OK;
    FIn = std::make_unique<TFakeDemuxIn>(this, &FLock, &hr);
    FVideo = std::make_unique<TFakeDemuxOut>(this, &FLock, &hr, MEDIATYPE_Video, QStringLiteral("MPEG Video"));
    FAudio = std::make_unique<TFakeDemuxOut>(this, &FLock, &hr, MEDIATYPE_Audio, QStringLiteral("AC3 Audio"));
  }
  int GetPinCount() override { return 3; }
  TBCBasePin* GetPin(int n) override {
    return n == 0 ? static_cast<TBCBasePin*>(FIn.get()) : n == 1 ? FVideo.get() : n == 2 ? FAudio.get() : nullptr;
  }
  TBCCritSec FLock;
  std::unique_ptr<TFakeDemuxIn> FIn;
  std::unique_ptr<TFakeDemuxOut> FVideo, FAudio;
};

class TransportDetect : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(CreateFilterGraph(nullptr, IGraphBuilder::iid, reinterpret_cast<void**>(FGraph.ReleaseAndGetAddressOf())), S_OK);
    FSource = new TPushSource;
    FDetect = new TTransportDetectFilter;
    FDemux = new TFakeDemux;
    FRefs = {ComPtr<IBaseFilter>(FSource), ComPtr<IBaseFilter>(FDetect), ComPtr<IBaseFilter>(FDemux)};
    ASSERT_EQ(FGraph->AddFilter(FSource, u"source"), S_OK);
    ASSERT_EQ(FGraph->AddFilter(FDetect, u"Zuv Transport Stream Selector"), S_OK);
    ASSERT_EQ(FGraph->AddFilter(FDemux, u"demux"), S_OK);
    ASSERT_EQ(FGraph->ConnectDirect(FSource->FPin.get(), pinOf(FDetect, PINDIR_INPUT).Get(), nullptr), S_OK);
    ASSERT_EQ(FGraph->ConnectDirect(pinOf(FDetect, PINDIR_OUTPUT).Get(), FDemux->FIn.get(), nullptr), S_OK);
    ComPtr<IMediaControl> control;
    ASSERT_EQ(FGraph.As(control), S_OK);
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
  }
  void TearDown() override {
    ComPtr<IMediaControl> control;
    if (FGraph && SUCCEEDED(FGraph.As(control))) control->Stop();
  }
  static ComPtr<IPin> pinOf(IBaseFilter* f, PIN_DIRECTION want) {
    ComPtr<IEnumPins> e;
    f->EnumPins(e.ReleaseAndGetAddressOf());
    for (ComPtr<IPin> p; e->Next(1, p.ReleaseAndGetAddressOf(), nullptr) == S_OK;) {
      PIN_DIRECTION d{};
      p->QueryDirection(&d);
      if (d == want) return p;
    }
    return nullptr;
  }
  void Send(const std::vector<std::uint8_t>& bytes) { ASSERT_EQ(FSource->FPin->SendAll(bytes.data(), bytes.size()), S_OK); }
  QStringList Names() {
    DWORD n = 0;
    FDetect->Count(&n);
    QStringList names;
    for (DWORD i = 0; i < n; ++i) {
      WCHAR* name = nullptr;
      FDetect->Info(LONG(i), nullptr, nullptr, nullptr, nullptr, &name, nullptr, nullptr);
      names << QString::fromUtf16(reinterpret_cast<const char16_t*>(name));
      CoTaskMemFree(name);
    }
    return names;
  }
  DWORD Flags(LONG i) {
    DWORD f = 99;
    FDetect->Info(i, nullptr, &f, nullptr, nullptr, nullptr, nullptr, nullptr);
    return f;
  }

  ComPtr<IGraphBuilder> FGraph;
  TPushSource* FSource = nullptr;
  TTransportDetectFilter* FDetect = nullptr;
  TFakeDemux* FDemux = nullptr;
  std::vector<ComPtr<IBaseFilter>> FRefs;
};

std::vector<std::uint8_t> joined(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(TransportDetect, FindsStreamsMapsTheLowestAudioAndResynchronises) {
  // Two bytes of junk first; tables and the null packet id are not streams.
  auto bytes = joined({{0x12, 0x34}, packet(0x0F, 0xE0), packet(0x15, 0xE0), packet(0x1FFF, 0xE0), packet(0x44, 0xE0), packet(0x52, 0xC0),
                       packet(0x51, 0xC0), packet(0x44, 0xE0), packet(0x100, 0xE1)});
  Send(bytes);
  EXPECT_EQ(FDemux->FIn->Bytes, long(bytes.size()));  // every byte passes
  EXPECT_EQ(Names(), (QStringList{"MPEG Video #0(0044:E0)", "MPEG Video #1(0100:E1)", "MPEG Audio #0(0052:C0)",
                                  "MPEG Audio #1(0051:C0)"}));
  EXPECT_EQ(FDemux->FVideo->Ids(), std::set<ULONG>{0x44});
  EXPECT_EQ(FDemux->FAudio->Ids(), std::set<ULONG>{0x51});
  EXPECT_EQ(FDemux->FVideo->Mapped[0x44], MEDIA_ELEMENTARY_STREAM);
  EXPECT_EQ(Flags(0), DWORD(AMSTREAMSELECTINFO_EXCLUSIVE));
  EXPECT_EQ(Flags(2), 0u);
  EXPECT_EQ(Flags(3), DWORD(AMSTREAMSELECTINFO_EXCLUSIVE));
  DWORD group = 0;
  FDetect->Info(2, nullptr, nullptr, nullptr, &group, nullptr, nullptr, nullptr);
  EXPECT_EQ(group, 1u);

  // The user's choice.
  EXPECT_EQ(FDetect->Enable(1, 0), S_OK);
  EXPECT_EQ(FDemux->FVideo->Ids(), std::set<ULONG>{0x100});
  EXPECT_EQ(FDetect->Enable(2, 0), S_OK);
  EXPECT_EQ(FDemux->FAudio->Ids(), std::set<ULONG>{0x52});
  EXPECT_EQ(FDetect->Enable(4, 0), E_INVALIDARG);
  EXPECT_EQ(FDetect->Info(-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(FDetect->Count(nullptr), E_POINTER);

  // A channel change: nothing is listed, the first output reads the tables only.
  FDemux->FVideo->Mapped[0x33] = MEDIA_TRANSPORT_PACKET;
  EXPECT_EQ(FDetect->OnEvent(AMTUNER_EVENT_CHANGED), S_OK);
  EXPECT_TRUE(Names().isEmpty());
  EXPECT_EQ(FDemux->FVideo->Ids(), (std::set<ULONG>{0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x1C, 0x1D, 0x1E, 0x1F}));
  EXPECT_EQ(FDemux->FVideo->Mapped[0x10], MEDIA_MPEG2_PSI);
  EXPECT_TRUE(FDemux->FAudio->Ids().empty());
  Send(packet(0x60, 0xE0));
  EXPECT_EQ(Names(), QStringList{"MPEG Video #0(0060:E0)"});
}

// ffmpeg's transport streams, on its default ids and on low ones, as a tuner would deliver them.
TEST_F(TransportDetect, FfmpegStreamsAreFoundOnTheirIds) {
  QTemporaryDir dir;
  for (const char* start : {"0x44", "0x100"}) {
    const QString ts = dir.filePath(QStringLiteral("a%1.ts").arg(start));
    QByteArray log;
    if (RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f",
                                                   "lavfi", "-i", "sine=duration=1", "-c:v", "mpeg2video", "-c:a", "mp2",
                                                   "-mpegts_start_pid", start, ts},
                       &log, 60000, &log) != 0)
      GTEST_SKIP() << "no ffmpeg";
    QByteArray probed;
    ASSERT_EQ(RunTestProgram(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=id", "-of", "csv=p=0", ts}, &probed), 0);
    QStringList ids;
    for (QString line : QString::fromLatin1(probed).split(u'\n', Qt::SkipEmptyParts)) {
      line = line.trimmed().remove(u',');
      if (line.startsWith(QLatin1String("0x")) && !ids.contains(line)) ids << line;
    }
    ASSERT_EQ(ids.size(), 2);
    QFile f(ts);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    FDetect->OnEvent(AMTUNER_EVENT_CHANGED);
    Send(std::vector<std::uint8_t>(data.begin(), data.end()));
    const ULONG video = ids[0].mid(2).toULong(nullptr, 16), audio = ids[1].mid(2).toULong(nullptr, 16);
    EXPECT_EQ(Names(), (QStringList{QString::asprintf("MPEG Video #0(%.4lX:E0)", video), QString::asprintf("MPEG Audio #0(%.4lX:C0)", audio)}));
    EXPECT_EQ(FDemux->FAudio->Ids(), std::set<ULONG>{audio});
  }
}

// ---- the audio retyping

TEST(AudioDetect, AnnouncesAChangeOfAudioFormatOnce) {
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CreateFilterGraph(nullptr, IGraphBuilder::iid, reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())), S_OK);
  auto* source = new TPushSource(MEDIATYPE_Audio, MEDIASUBTYPE_MPEG2_AUDIO);
  auto* detect = new TAudioDetectFilter;
  auto* sink = new TFakeDemux;
  std::vector<ComPtr<IBaseFilter>> refs{ComPtr<IBaseFilter>(source), ComPtr<IBaseFilter>(detect), ComPtr<IBaseFilter>(sink)};
  graph->AddFilter(source, u"source");
  graph->AddFilter(detect, u"Zuv Audio Analizer");
  graph->AddFilter(sink, u"sink");
  ASSERT_EQ(graph->ConnectDirect(source->FPin.get(), TransportDetect::pinOf(detect, PINDIR_INPUT).Get(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(TransportDetect::pinOf(detect, PINDIR_OUTPUT).Get(), sink->FIn.get(), nullptr), S_OK);
  ComPtr<IMediaControl> control;
  ASSERT_EQ(graph.As(control), S_OK);
  ASSERT_TRUE(SUCCEEDED(control->Pause()));
  std::vector<std::uint8_t> mpeg(100, 0), ac3(100, 0), other(100, 0x55);
  mpeg[0] = 0xFF, mpeg[1] = 0xFD;
  ac3[0] = 0x0B, ac3[1] = 0x77;
  // AC-3 is assumed at the start: the first MPEG sample announces MPEG audio, and so on.
  for (const auto* bytes : {&mpeg, &mpeg, &ac3, &ac3, &other, &mpeg})
    ASSERT_EQ(source->FPin->Send(bytes->data(), bytes->size()), S_OK);
  control->Stop();
  const std::vector<std::pair<WORD, bool>> expected{{0x50, true}, {0, false}, {0x2000, true}, {0, false}, {0, false}, {0x50, true}};
  EXPECT_EQ(sink->FIn->Samples, expected);
  ComPtr<IAudioDetectFilter> control2;
  EXPECT_EQ(ComPtr<IBaseFilter>(detect).As(control2), S_OK);
}

}  // namespace
