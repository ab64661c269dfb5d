// The transport-stream detection: packets parsed by hand-made cases, the streams of ffmpeg's
// transport streams found and mapped on the demultiplexer's outputs, the user's choice, a channel
// change, and the audio retyping behind the demultiplexer.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/graph/FilterGraph.h"
#include "platform/dshow/mpeg2demux/Mpeg2Demultiplexer.h"
#include "sources/tv/AudioDetectFilter.h"
#include "sources/tv/TransportDetectFilter.h"
#include "tests/integration/DemuxOutputs.h"
#include "tests/support/PushSourceFilter.h"
#include "tests/support/TestChildProcess.h"

namespace {

// A packet: sync byte, PID, flags, optionally an adaptation field, a PES start with the id.
std::vector<std::uint8_t> packet(unsigned pid, int streamId, int adaptation = -1, bool error = false) {
  // The filler 0xFF cannot form a 00 00 01 start code, so the parser finds only the one written
  // below.
  std::vector<std::uint8_t> p(188, 0xFF);
  p[0] = 0x47;
  // Every packet is marked as a payload unit start. The upper five bits of the id go here and the
  // lower eight in the next byte: 0x101 gives 0x41 and 0x01.
  p[1] = std::uint8_t((error ? 0x80 : 0) | 0x40 | ((pid >> 8) & 0x1F));
  p[2] = std::uint8_t(pid & 0xFF);
  // 0x30 announces an adaptation field and a payload, 0x10 a payload only; the continuity counter
  // stays 0.
  p[3] = std::uint8_t((adaptation >= 0 ? 0x30 : 0x10));
  int at = 4;
  if (adaptation >= 0) {
    p[4] = std::uint8_t(adaptation);
    p[5] = 0x40;  // random access
    // A field of 7 bytes puts the payload at 12, after the four header bytes and the length byte.
    at = 5 + adaptation;
  }
  // An oversized field of 184 would move the start to 189, outside the packet, so no PES start is
  // written then.
  if (streamId >= 0 && at + 4 <= 188) {
    p[std::size_t(at)] = 0, p[std::size_t(at + 1)] = 0, p[std::size_t(at + 2)] = 1, p[std::size_t(at + 3)] = std::uint8_t(streamId);
  }
  return p;
}

TEST(TransportPacket, ParsesHeadersAndRefusesDamage) {
  // One object parses all the cases, so values left over from an earlier packet would show.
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
  // In turn: the transport error bit, an adaptation field of length 0, and one of 184, which is
  // more than the 183 bytes that fit.
  const std::vector<std::uint8_t> refused[] = {packet(0x44, 0xE0, -1, true), packet(0x44, 0xE0, 0), packet(0x44, 0xE0, 184)};
  for (const auto& p : refused) {
    EXPECT_FALSE(t.ParseBuffer(p.data(), 188));
    EXPECT_FALSE(t.FValid);
  }
  auto badSync = good;
  // The packet differs from the accepted one in its sync byte alone.
  badSync[0] = 0x46;
  EXPECT_FALSE(t.ParseBuffer(badSync.data(), 188));
  // One byte short is refused, however good the content.
  EXPECT_FALSE(t.ParseBuffer(good.data(), 187));
}

// ---- a graph: source -> detection -> the demultiplexer with a video, an audio and a packet output

// What is mapped on a demultiplexer output.
std::map<ULONG, MEDIA_SAMPLE_CONTENT> mapped(IPin* pin) {
  std::map<ULONG, MEDIA_SAMPLE_CONTENT> ids;
  ComPtr<IMPEG2PIDMap> map;
  ComPtr<IEnumPIDMap> e;
  // A pin without an id map gives an empty result, which the comparisons in the tests then report.
  if (FAILED(ComPtr<IPin>(pin).As(map)) || FAILED(map->EnumPIDMap(e.ReleaseAndGetAddressOf()))) return ids;
  PID_MAP item{};
  while (e->Next(1, &item, nullptr) == S_OK) ids[item.ulPID] = item.MediaSampleContent;
  return ids;
}

std::set<ULONG> idsOf(IPin* pin) {
  std::set<ULONG> ids;
  for (const auto& [pid, content] : mapped(pin)) ids.insert(pid);
  return ids;
}

class TransportDetect : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(CreateFilterGraph(nullptr, IGraphBuilder::iid, reinterpret_cast<void**>(FGraph.ReleaseAndGetAddressOf())), S_OK);
    FSource = new TPushSource;
    FDetect = new TTransportDetectFilter;
    FDemux = new TMpeg2Demultiplexer;
    // These references own the filters, so the raw pointers stay good until the fixture goes.
    FRefs = {ComPtr<IBaseFilter>(FSource), ComPtr<IBaseFilter>(FDetect), ComPtr<IBaseFilter>(FDemux)};
    ASSERT_EQ(FGraph->AddFilter(FSource, u"source"), S_OK);
    ASSERT_EQ(FGraph->AddFilter(FDetect, u"Zuv Transport Stream Selector"), S_OK);
    ASSERT_EQ(FGraph->AddFilter(FDemux, u"MPEG-2 Demultiplexer"), S_OK);
    ASSERT_EQ(FGraph->ConnectDirect(FSource->FPin.get(), pinOf(FDetect, PINDIR_INPUT).Get(), nullptr), S_OK);
    // The detection filter has to sit directly before the demultiplexer, because it looks for the
    // id maps on the outputs of the filter its own output is connected to.
    ASSERT_EQ(FGraph->ConnectDirect(pinOf(FDetect, PINDIR_OUTPUT).Get(), FDemux->GetPin(0), nullptr), S_OK);
    // The video output is created first on purpose of order: a tuner event maps the tables on the
    // demultiplexer's first output, and the channel change test looks for them here.
    FVideo = Output(u"MPEG Video", MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO);
    FAudio = Output(u"AC3 Audio", MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3);
    FPackets = Output(u"Packets", MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_TRANSPORT);
    // Without a clock the samples need not wait for their presentation times.
    ASSERT_TRUE(SUCCEEDED(RunWithoutClock(FGraph.Get())));
  }
  // An output of the demultiplexer with a recorder on it.
  ComPtr<IPin> Output(const char16_t* name, const GUID& major, const GUID& sub) {
    ComPtr<IPin> pin;
    // The recorders are kept in the order of the outputs, so FSinks[2] belongs to the packet
    // output.
    FSinks.push_back(AddRecordedOutput(FGraph.Get(), FDemux, name, major, sub, FRefs, pin));
    EXPECT_TRUE(FSinks.back());
    return pin;
  }
  void TearDown() override {
    ComPtr<IMediaControl> control;
    // The graph stops before the members release its filters; the test for null covers a set-up
    // that failed early.
    if (FGraph && SUCCEEDED(FGraph.As(control))) control->Stop();
  }
  // Returns the first pin of the wanted direction. It is static because the audio test uses it
  // without this fixture.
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
  // A failed assertion here leaves only this helper, not the test that called it.
  void Send(const std::vector<std::uint8_t>& bytes) { ASSERT_EQ(FSource->FPin->SendAll(bytes.data(), bytes.size()), S_OK); }
  QStringList Names() {
    DWORD n = 0;
    FDetect->Count(&n);
    QStringList names;
    for (DWORD i = 0; i < n; ++i) {
      WCHAR* name = nullptr;
      FDetect->Info(LONG(i), nullptr, nullptr, nullptr, nullptr, &name, nullptr, nullptr);
      names << QString::fromUtf16(reinterpret_cast<const char16_t*>(name));
      // Info allocates the name for its caller, so it is freed once the text has been copied.
      CoTaskMemFree(name);
    }
    return names;
  }
  DWORD Flags(LONG i) {
    // 99 is a value Info does not deliver, so a flag it left unwritten cannot pass for 0.
    DWORD f = 99;
    FDetect->Info(i, nullptr, &f, nullptr, nullptr, nullptr, nullptr, nullptr);
    return f;
  }

  ComPtr<IGraphBuilder> FGraph;
  TPushSource* FSource = nullptr;
  TTransportDetectFilter* FDetect = nullptr;
  TMpeg2Demultiplexer* FDemux = nullptr;
  ComPtr<IPin> FVideo, FAudio, FPackets;
  std::vector<TRecordingRenderer*> FSinks;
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
  // The stream passes unchanged: the packets of the ids mapped on the packet output reach it.
  ComPtr<IMPEG2PIDMap> packets;
  ASSERT_EQ(FPackets.As(packets), S_OK);
  // The null packet id 0x1FFF is left out, so its packet should not reach the recorder.
  ULONG all[] = {0x0F, 0x15, 0x44, 0x51, 0x52, 0x100};
  packets->MapPID(6, all, MEDIA_TRANSPORT_PACKET);
  Send(bytes);
  const QByteArray passed = JoinedBytes(FSinks[2]->Samples());
  // Expected are the bytes after the two of junk, less the third packet. That one starts at 2 *
  // 188 = 376 and carries the unmapped null packet id.
  EXPECT_EQ(passed, QByteArray(reinterpret_cast<const char*>(bytes.data()) + 2, qsizetype(bytes.size()) - 2).remove(2 * 188, 188));
  // The second packet on 0x44 adds no entry, and both lists keep the order of discovery, so 0x52
  // stands before the lower 0x51.
  EXPECT_EQ(Names(), (QStringList{"MPEG Video #0(0044:E0)", "MPEG Video #1(0100:E1)", "MPEG Audio #0(0052:C0)",
                                  "MPEG Audio #1(0051:C0)"}));
  EXPECT_EQ(idsOf(FVideo.Get()), std::set<ULONG>{0x44});
  // 0x52 was mapped when it came first and had to give way to 0x51.
  EXPECT_EQ(idsOf(FAudio.Get()), std::set<ULONG>{0x51});
  EXPECT_EQ(mapped(FVideo.Get())[0x44], MEDIA_ELEMENTARY_STREAM);
  EXPECT_EQ(Flags(0), DWORD(AMSTREAMSELECTINFO_EXCLUSIVE));
  // With two videos, index 2 is audio 0 on 0x52, which is not playing, and index 3 is audio 1 on
  // 0x51, which is.
  EXPECT_EQ(Flags(2), 0u);
  EXPECT_EQ(Flags(3), DWORD(AMSTREAMSELECTINFO_EXCLUSIVE));
  DWORD group = 0;
  FDetect->Info(2, nullptr, nullptr, nullptr, &group, nullptr, nullptr, nullptr);
  EXPECT_EQ(group, 1u);

  // The user's choice.
  EXPECT_EQ(FDetect->Enable(1, 0), S_OK);
  EXPECT_EQ(idsOf(FVideo.Get()), std::set<ULONG>{0x100});
  EXPECT_EQ(FDetect->Enable(2, 0), S_OK);
  // Choosing index 2 maps 0x52 and must take 0x51 off the output.
  EXPECT_EQ(idsOf(FAudio.Get()), std::set<ULONG>{0x52});
  // Four streams have the indexes 0 to 3, so 4 is the first one refused.
  EXPECT_EQ(FDetect->Enable(4, 0), E_INVALIDARG);
  EXPECT_EQ(FDetect->Info(-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(FDetect->Count(nullptr), E_POINTER);

  // A channel change: nothing is listed, the first output reads the tables only.
  ComPtr<IMPEG2PIDMap> video;
  ASSERT_EQ(FVideo.As(video), S_OK);
  ULONG other = 0x33;
  // An id the detection filter never mapped itself: the event must clear the whole output, not
  // only the stream last chosen.
  video->MapPID(1, &other, MEDIA_TRANSPORT_PACKET);
  EXPECT_EQ(FDetect->OnEvent(AMTUNER_EVENT_CHANGED), S_OK);
  EXPECT_TRUE(Names().isEmpty());
  EXPECT_EQ(idsOf(FVideo.Get()), (std::set<ULONG>{0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x1C, 0x1D, 0x1E, 0x1F}));
  EXPECT_EQ(mapped(FVideo.Get())[0x10], MEDIA_MPEG2_PSI);
  // The audio output loses its stream and gets no tables, as those go to the first output alone.
  EXPECT_TRUE(idsOf(FAudio.Get()).empty());
  Send(packet(0x60, 0xE0));
  // The lists start over, so the number in the name is 0 again.
  EXPECT_EQ(Names(), QStringList{"MPEG Video #0(0060:E0)"});
}

// ffmpeg's transport streams, on its default ids and on low ones, as a tuner would deliver them.
TEST_F(TransportDetect, FfmpegStreamsAreFoundOnTheirIds) {
  QTemporaryDir dir;
  for (const char* start : {"0x44", "0x100"}) {
    const QString ts = dir.filePath(QStringLiteral("a%1.ts").arg(start));
    QByteArray log;
    // One second of test picture and tone is encoded as MPEG-2 video and MPEG audio, with the
    // stream ids counted from the given start. Where the program cannot do this, the test is
    // skipped.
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
      // An id that is printed more than once is taken once, which keeps the expected count at two.
      if (line.startsWith(QLatin1String("0x")) && !ids.contains(line)) ids << line;
    }
    ASSERT_EQ(ids.size(), 2);
    QFile f(ts);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    // Without the event the second round would add its streams to those of the first.
    FDetect->OnEvent(AMTUNER_EVENT_CHANGED);
    Send(std::vector<std::uint8_t>(data.begin(), data.end()));
    // The picture is the first input of the encoder, so its id is expected first; mid(2) drops the
    // 0x before the hexadecimal digits.
    const ULONG video = ids[0].mid(2).toULong(nullptr, 16), audio = ids[1].mid(2).toULong(nullptr, 16);
    EXPECT_EQ(Names(), (QStringList{QString::asprintf("MPEG Video #0(%.4lX:E0)", video), QString::asprintf("MPEG Audio #0(%.4lX:C0)", audio)}));
    // Only the audio output is compared as a whole, since after the event the video output also
    // holds the table ids.
    EXPECT_EQ(idsOf(FAudio.Get()), std::set<ULONG>{audio});
  }
}

// ---- the audio retyping

TEST(AudioDetect, AnnouncesAChangeOfAudioFormatOnce) {
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CreateFilterGraph(nullptr, IGraphBuilder::iid, reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())), S_OK);
  auto* source = new TPushSource(MEDIATYPE_Audio, MEDIASUBTYPE_MPEG2_AUDIO);
  auto* detect = new TAudioDetectFilter;
  auto* sink = new TRecordingRenderer;
  std::vector<ComPtr<IBaseFilter>> refs{ComPtr<IBaseFilter>(source), ComPtr<IBaseFilter>(detect), ComPtr<IBaseFilter>(sink)};
  graph->AddFilter(source, u"source");
  graph->AddFilter(detect, u"Zuv Audio Analizer");
  graph->AddFilter(sink, u"sink");
  ASSERT_EQ(graph->ConnectDirect(source->FPin.get(), TransportDetect::pinOf(detect, PINDIR_INPUT).Get(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(TransportDetect::pinOf(detect, PINDIR_OUTPUT).Get(), sink->GetPin(0), nullptr), S_OK);
  ASSERT_TRUE(SUCCEEDED(RunWithoutClock(graph.Get())));
  std::vector<std::uint8_t> mpeg(100, 0), ac3(100, 0), other(100, 0x55);
  // The first two bytes are the sync patterns, FF FD for MPEG audio and 0B 77 for AC-3; the sample
  // of 0x55 bytes matches neither.
  mpeg[0] = 0xFF, mpeg[1] = 0xFD;
  ac3[0] = 0x0B, ac3[1] = 0x77;
  // AC-3 is assumed at the start: the first MPEG sample announces MPEG audio, and so on.
  for (const auto* bytes : {&mpeg, &mpeg, &ac3, &ac3, &other, &mpeg})
    ASSERT_EQ(source->FPin->Send(bytes->data(), bytes->size()), S_OK);
  QueryAs<IMediaControl>(graph.Get())->Stop();
  // Per sample: the wave format tag of a type it carried (0: none), and its discontinuity.
  std::vector<std::pair<WORD, bool>> seen;
  for (const TRecordedSample& r : sink->Samples()) {
    // Stays 0 for a sample whose type holds no complete wave format, which is how a sample without
    // a type change is recorded.
    WORD tag = 0;
    if (r.typeFormat.size() >= qsizetype(sizeof(WAVEFORMATEX))) tag = reinterpret_cast<const WAVEFORMATEX*>(r.typeFormat.constData())->wFormatTag;
    seen.emplace_back(tag, r.discontinuity);
  }
  // 0x50 is the tag of MPEG audio and 0x2000 that of AC-3. A repeated format carries no type, and
  // neither does the unrecognised fifth sample. The sixth announces MPEG again, because the last
  // format known was AC-3.
  const std::vector<std::pair<WORD, bool>> expected{{0x50, true}, {0, false}, {0x2000, true}, {0, false}, {0, false}, {0x50, true}};
  EXPECT_EQ(seen, expected);
  ComPtr<IAudioDetectFilter> retyping;
  EXPECT_EQ(ComPtr<IBaseFilter>(detect).As(retyping), S_OK);
}

}  // namespace
