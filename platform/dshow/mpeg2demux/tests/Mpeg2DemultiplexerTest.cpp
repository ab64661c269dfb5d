// The MPEG-2 demultiplexer over ffmpeg's transport and program streams: the elementary streams of
// the mapped ids leave their output pins byte for byte as ffmpeg copies them, timed from the first
// stamp; packets and unmapped ids; outputs made, typed and removed by name.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/graph/FilterGraph.h"
#include "platform/dshow/mpeg2demux/Mpeg2Demultiplexer.h"
#include "tests/integration/DemuxOutputs.h"
#include "tests/support/PushSourceFilter.h"
#include "tests/support/TestChildProcess.h"

namespace {

// A file that cannot be opened reads as empty, so a byte comparison alone would also pass with
// nothing recorded. The tests therefore first check that the video or packet recorder received
// something.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a new graph of push source, demultiplexer and recorders, while the ffmpeg
// material is made once per suite. The derived program stream fixture is a suite of its own, so it
// makes and removes its own copy of the files.
class Mpeg2DemultiplexerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FDir = new QTemporaryDir;
    const QString ts = FDir->filePath(QStringLiteral("a.ts"));
    QByteArray log;
    // The order matters: the three later commands read a.ts, and && stops the chain at the first
    // failure, leaving FMade false. The start id 0x44 gives the video 0x44 and the audio 0x45, the
    // ids the tests map. The later commands copy without encoding, so their files hold the very
    // bytes a.ts carries.
    FMade = RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f",
                                                      "lavfi", "-i", "sine=duration=2", "-c:v", "mpeg2video", "-c:a", "mp2",
                                                      "-mpegts_start_pid", "0x44", ts},
                           &log, 60000, &log) == 0 &&
            RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", ts, "-map", "0:v", "-c", "copy", "-f", "mpeg2video",
                                                      FDir->filePath(QStringLiteral("v.m2v"))},
                           &log, 60000, &log) == 0 &&
            RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", ts, "-map", "0:a", "-c", "copy", "-f", "mp2",
                                                      FDir->filePath(QStringLiteral("a.mp2"))},
                           &log, 60000, &log) == 0 &&
            RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", ts, "-c", "copy", "-f", "vob",
                                                      FDir->filePath(QStringLiteral("a.mpg"))},
                           &log, 60000, &log) == 0;
  }
  static void TearDownTestSuite() {
    delete FDir;
    FDir = nullptr;
  }
  void SetUp() override { Build(MEDIASUBTYPE_MPEG2_TRANSPORT); }
  void Build(const GUID& input) {
    // The skip returns from Build only, but SetUp does nothing after it, and gtest does not run
    // the body of a test that was skipped in SetUp.
    if (!FMade) GTEST_SKIP() << "no ffmpeg";
    ASSERT_EQ(CreateFilterGraph(nullptr, IGraphBuilder::iid, reinterpret_cast<void**>(FGraph.ReleaseAndGetAddressOf())), S_OK);
    FSource = new TPushSource(MEDIATYPE_Stream, input);
    FDemux = new TMpeg2Demultiplexer;
    // FRefs holds the filters for the whole test, so the raw pointers FSource and FDemux stay
    // usable.
    FRefs = {ComPtr<IBaseFilter>(FSource), ComPtr<IBaseFilter>(FDemux)};
    FGraph->AddFilter(FSource, u"source");
    FGraph->AddFilter(FDemux, u"MPEG-2 Demultiplexer");
    // Pin 0 is the demultiplexer's input; the outputs follow from 1 in the order they are made.
    // The input has to be connected before Output is called, which asks TakesProgramStream.
    ASSERT_EQ(FGraph->ConnectDirect(FSource->FPin.get(), FDemux->GetPin(0), nullptr), S_OK);
  }
  // An output of the type with a recorder on it.
  TRecordingRenderer* Output(const char16_t* name, const GUID& major, const GUID& sub, ComPtr<IMPEG2PIDMap>& map) {
    ComPtr<IPin> pin;
    TRecordingRenderer* sink = AddRecordedOutput(FGraph.Get(), FDemux, name, major, sub, FRefs, pin);
    EXPECT_TRUE(sink);
    // With a program stream as input the pin is not asked for a PID map, and the caller's pointer
    // stays empty.
    if (pin && !FDemux->TakesProgramStream()) {
      EXPECT_EQ(pin.As(map), S_OK);
    }
    return sink;
  }
  // Runs the graph, pushes the whole stream through it, ends it and stops. Ids must be mapped
  // before this call, since nothing is sent a second time.
  void Play(const QByteArray& bytes) {
    ASSERT_TRUE(SUCCEEDED(RunWithoutClock(FGraph.Get())));
    ASSERT_EQ(FSource->FPin->SendAll(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), S_OK);
    FSource->FPin->DeliverEndOfStream();
    QueryAs<IMediaControl>(FGraph.Get())->Stop();
  }
  static inline QTemporaryDir* FDir = nullptr;
  static inline bool FMade = false;
  ComPtr<IGraphBuilder> FGraph;
  TPushSource* FSource = nullptr;
  TMpeg2Demultiplexer* FDemux = nullptr;
  std::vector<ComPtr<IBaseFilter>> FRefs;
};

TEST_F(Mpeg2DemultiplexerTest, MappedElementaryStreamsAreFfmpegsCopies) {
  ComPtr<IMPEG2PIDMap> videoMap, audioMap;
  TRecordingRenderer* video = Output(u"MPEG Video", MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO, videoMap);
  TRecordingRenderer* audio = Output(u"MPEG Audio", MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1AudioPayload, audioMap);
  // MapPID takes a count and an array, so a single id is passed by its address.
  ULONG v = 0x44, a = 0x45;
  videoMap->MapPID(1, &v, MEDIA_ELEMENTARY_STREAM);
  audioMap->MapPID(1, &a, MEDIA_ELEMENTARY_STREAM);
  Play(readAll(FDir->filePath(QStringLiteral("a.ts"))));
  const auto pictures = video->Samples();
  ASSERT_FALSE(pictures.empty());
  // The samples are joined before comparing, so only the bytes and their order count, not where
  // one sample ends.
  EXPECT_EQ(JoinedBytes(pictures), readAll(FDir->filePath(QStringLiteral("v.m2v"))));
  EXPECT_EQ(JoinedBytes(audio->Samples()), readAll(FDir->filePath(QStringLiteral("a.mp2"))));
  // Times count from the stream's first stamp; they grow with the pictures' order of coding.
  EXPECT_TRUE(pictures.front().timed);
  EXPECT_TRUE(pictures.front().discontinuity);
  // Times are in 100 ns units: the first picture must start within 1 s and the last after 1.5 s.
  // The clip lasts 2 s at 25 pictures a second, so its last picture lies near 1.96 s.
  EXPECT_LT(pictures.front().start, 10000000);
  EXPECT_GT(pictures.back().start, 15000000);
  EXPECT_EQ(video->EndsOfStream(), 1);
}

TEST_F(Mpeg2DemultiplexerTest, PacketsUnmappedIdsAndPinsByName) {
  ComPtr<IMPEG2PIDMap> map;
  TRecordingRenderer* packets = Output(u"Packets", MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_TRANSPORT, map);
  ULONG ids[] = {0x44, 0x45};
  map->MapPID(2, ids, MEDIA_TRANSPORT_PACKET);
  // Taking 0x45 away again leaves 0x44 as the only id, which both the enumeration and the
  // delivered packets must show.
  map->UnmapPID(1, &ids[1]);
  ComPtr<IEnumPIDMap> e;
  ASSERT_EQ(map->EnumPIDMap(e.ReleaseAndGetAddressOf()), S_OK);
  PID_MAP got[4] = {};
  ULONG n = 0;
  // Four entries are asked for and one exists, so the enumerator returns S_FALSE and still hands
  // over that one.
  EXPECT_EQ(e->Next(4, got, &n), S_FALSE);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(got[0].ulPID, 0x44u);
  const QByteArray ts = readAll(FDir->filePath(QStringLiteral("a.ts")));
  Play(ts);
  const QByteArray out = JoinedBytes(packets->Samples());
  ASSERT_FALSE(out.isEmpty());
  // A transport packet has 188 bytes, so any other remainder means a packet was cut or padded.
  ASSERT_EQ(out.size() % 188, 0);
  // Exactly the video id's packets, in order.
  QByteArray expected;
  // The packet id is 13 bits: the low five of byte 1, then all of byte 2. Bytes 0x40 0x44 give
  // (0x40 & 0x1F) << 8 | 0x44 = 0x44, the flag bits being masked off.
  for (qsizetype at = 0; at + 188 <= ts.size(); at += 188)
    if (((std::uint8_t(ts[at + 1]) & 0x1F) << 8 | std::uint8_t(ts[at + 2])) == 0x44) expected += ts.mid(at, 188);
  EXPECT_EQ(out, expected);

  // The pin methods take a writable LPWSTR, so the name is spelled out in an array instead of a
  // literal.
  WCHAR name[] = {u'P', u'a', u'c', u'k', u'e', u't', u's', 0};
  TBCMediaType other(MEDIATYPE_Video);
  // The pin is connected to its recorder, so its type can no longer be changed.
  EXPECT_EQ(FDemux->SetOutputPinMediaType(name, &other), VFW_E_ALREADY_CONNECTED);
  EXPECT_EQ(FDemux->DeleteOutputPin(name), VFW_E_NOT_STOPPED);
  ComPtr<IPin> twice;
  // The name is already in use, and a second pin under it would make lookup by name ambiguous.
  EXPECT_EQ(FDemux->CreateOutputPin(&other, name, twice.ReleaseAndGetAddressOf()), E_INVALIDARG);
  WCHAR missing[] = {u'x', 0};
  EXPECT_EQ(FDemux->DeleteOutputPin(missing), E_INVALIDARG);
}

class Mpeg2DemultiplexerProgramTest : public Mpeg2DemultiplexerTest {
 protected:
  void SetUp() override { Build(MEDIASUBTYPE_MPEG2_PROGRAM); }
};

TEST_F(Mpeg2DemultiplexerProgramTest, StreamIdsOfAProgramStreamAreFfmpegsCopies) {
  ComPtr<IMPEG2PIDMap> unused;
  TRecordingRenderer* video = Output(u"MPEG Video", MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO, unused);
  TRecordingRenderer* audio = Output(u"MPEG Audio", MEDIATYPE_Audio, MEDIASUBTYPE_MPEG2_AUDIO, unused);
  ComPtr<IMPEG2StreamIdMap> videoMap, audioMap;
  // Pins 1 and 2 are the video and audio outputs, in the order of the two Output calls.
  ASSERT_EQ(QueryAs<IMPEG2StreamIdMap>(static_cast<IPin*>(FDemux->GetPin(1))).As(videoMap), S_OK);
  ASSERT_EQ(QueryAs<IMPEG2StreamIdMap>(static_cast<IPin*>(FDemux->GetPin(2))).As(audioMap), S_OK);
  // In a program stream 0xE0 is the first video stream id and 0xC0 the first audio one.
  videoMap->MapStreamId(0xE0, MEDIA_ELEMENTARY_STREAM, 0, 0);
  audioMap->MapStreamId(0xC0, MEDIA_ELEMENTARY_STREAM, 0, 0);
  // A stream id is a single byte, so 0x1E0 must be refused rather than cut down to 0xE0.
  EXPECT_EQ(videoMap->MapStreamId(0x1E0, MEDIA_ELEMENTARY_STREAM, 0, 0), E_INVALIDARG);
  // With a program stream as input the pin offers the stream id map and not the PID map.
  EXPECT_FALSE(QueryAs<IMPEG2PIDMap>(videoMap.Get()));
  // Packs straddle the samples: the source cuts the stream every 75,200 bytes.
  Play(readAll(FDir->filePath(QStringLiteral("a.mpg"))));
  const auto pictures = video->Samples();
  ASSERT_FALSE(pictures.empty());
  EXPECT_EQ(JoinedBytes(pictures), readAll(FDir->filePath(QStringLiteral("v.m2v"))));
  EXPECT_EQ(JoinedBytes(audio->Samples()), readAll(FDir->filePath(QStringLiteral("a.mp2"))));
  // Only a pack that starts a picture carries its stamp.
  EXPECT_TRUE(pictures.front().timed);
  EXPECT_LT(pictures.front().start, 10000000);
  // The last sample may be untimed, so the search runs from the end to the last one with a stamp.
  const auto lastTimed = std::find_if(pictures.rbegin(), pictures.rend(), [](const auto& p) { return p.timed; });
  ASSERT_NE(lastTimed, pictures.rend());
  EXPECT_GT(lastTimed->start, 15000000);
  // At least one sample must be untimed, which shows that stamps are not made up for packs without
  // one.
  EXPECT_LT(std::count_if(pictures.begin(), pictures.end(), [](const auto& p) { return p.timed; }), std::ptrdiff_t(pictures.size()));
}

}  // namespace
