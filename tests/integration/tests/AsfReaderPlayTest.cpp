// The ASF reader over the Windows Media Format runtime's stand-in: each stream's samples against
// ffprobe's packets (sizes, key flags, times), loaded by name, behind the file source and over
// http; the pins' names and order; pictures as ffmpeg decodes them; a running seek refused on a
// file without an index.
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "AudioPcmSupport.h"
#include "IntegrationSupport.h"
#include "platform/com/ComObject.h"
#include "platform/win32/Program.h"
#include "sources/asf/AsfReaderFilter.h"
#include "tests/integration/PlaybackGraph.h"
#include "platform/win32/messages/WindowMessages.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/MmsHttpStandIn.h"
#include "tests/support/RangeHttpServer.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
namespace {

// The runtime is looked for in the program folder, where graphplay and it are built.
struct TRuntimeFolder {
  TRuntimeFolder() { SetProgramFolder(QFileInfo(QStringLiteral(GRAPHPLAY)).path()); }
  ~TRuntimeFolder() { SetProgramFolder(QString()); }
};

std::vector<TExpectedPacket> expected(const TProbeResult& probe, const char* kind) {
  std::vector<TExpectedPacket> out;
  const TProbeStream* s = probe.FirstOfType(QLatin1String(kind));
  if (!s) return out;
  for (const TProbePacket& p : probe.PacketsOf(s->index)) out.push_back({p.size, p.key, ProbeTicksToHns(p.pts.value_or(0), *s)});
  return out;
}

ComPtr<IBaseFilter> newReader(TASFSplitter** reader) {
  *reader = new TASFSplitter(CLSID_SplitterASF);
  return ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(*reader));
}

enum class TRoad { ByName, BehindSource, OverHttp };
struct TCase {
  const char* file;
  TRoad road;
};
void PrintTo(const TCase& c, std::ostream* os) { *os << c.file << " " << int(c.road); }
const TCase kCases[] = {{"wmv2-wmav2.wmv", TRoad::ByName}, {"msmpeg4-wmav1.asf", TRoad::ByName},
                        {"wmv2-wmav2.wmv", TRoad::BehindSource}, {"wmv2-wmav2.wmv", TRoad::OverHttp}};

}  // namespace

class AsfReaderPackets : public ::testing::TestWithParam<TCase> {};

TEST_P(AsfReaderPackets, EveryStreamGetsFfprobesPackets) {
  const TCase& c = GetParam();
  INTEGRATION_FIXTURE(c.file, path, probe);
  TRuntimeFolder folder;
  TASFSplitter* reader = nullptr;
  ComPtr<IBaseFilter> ref = newReader(&reader);
  ASSERT_TRUE(reader->FReader) << "no runtime";
  TPlaybackGraph g;
  QString error;
  QTemporaryDir cache;
  setenv("XDG_CACHE_HOME", cache.path().toUtf8().constData(), 1);
  TRangeHttpServer http{FileBytes(path)};
  TLoopbackTcpServer server([&](int s) { http(s); });
  if (c.road == TRoad::BehindSource) {
    ASSERT_TRUE(g.OpenBehindSource(path, ref.Get(), &error)) << error.toStdString();
  } else {
    const QString name = c.road == TRoad::OverHttp ? QStringLiteral("http://127.0.0.1:%1/media.wmv").arg(server.Port()) : path;
    ASSERT_EQ(reader->Load(reinterpret_cast<LPCOLESTR>(name.utf16()), nullptr), S_OK);
    ASSERT_TRUE(g.OpenSource(ref.Get(), &error)) << error.toStdString();
  }
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink() && g.AudioSink());
  std::vector<std::string> mismatches;
  CompareStream("video", g.VideoSink()->Samples(), expected(*probe, "video"), mismatches);
  CompareStream("audio", g.AudioSink()->Samples(), expected(*probe, "audio"), mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
  EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, AsfReaderPackets, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<TCase>& info) {
  return TestCaseName(std::string(info.param.file) + "_" + std::to_string(int(info.param.road)));
});

// The pins run from the file's last stream to its first: two sounds and a picture give
// "Audio 1", "Audio 2", "Video 1"; through the policy the reader is "Zuv ASF Splitter" and its
// pictures are ffmpeg's.
TEST(AsfReader, PinsFromTheLastStreamAndPicturesAsFfmpegs) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("two.wmv"));
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                            "sine=frequency=880:duration=2", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-map", "0",
                            "-map", "1", "-map", "2", "-c:v", "wmv2", "-c:a", "wmav2", file},
                           nullptr, 60000),
            0);
  TRuntimeFolder folder;
  TASFSplitter* reader = nullptr;
  ComPtr<IBaseFilter> ref = newReader(&reader);
  ASSERT_EQ(reader->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr), S_OK);
  QStringList names;
  for (int i = 0; i < reader->GetPinCount(); ++i) names << reader->GetPin(i)->Name();
  EXPECT_EQ(names, (QStringList{"Audio 1", "Audio 2", "Video 1", "Input"}));

  QByteArray out, errors;
  ASSERT_EQ(RunGraphplay({QStringLiteral("--policy"), QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--json"),
                          QStringLiteral("--option"), QStringLiteral("ASFFileReaderMode=4"), QStringLiteral("--framemd5"),
                          dir.filePath(QStringLiteral("ours.md5")), file},
                         &out, &errors),
            0)
      << errors.constData();
  EXPECT_TRUE(out.contains("\"Zuv ASF Splitter\"")) << out.constData();
  QFile ours(dir.filePath(QStringLiteral("ours.md5")));
  ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
  const std::vector<TFrameLine> got = FrameMd5Lines(ours.readAll());
  QByteArray theirs;
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", file, "-map", "0:v", "-f", "framemd5", "-pix_fmt", "yuv420p", "-"},
                           &theirs, 60000),
            0);
  const std::vector<TFrameLine> want = FrameMd5Lines(theirs);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].md5, want[i].md5) << i;
}

// A seek while the graph runs restarts every stream at a key frame before the target: the
// pictures before the target come as preroll, the rest play to the end.
TEST(AsfReader, ARunningSeekRestartsAtTheKeyFrameBefore) {
  INTEGRATION_FIXTURE("wmv2-wmav2.wmv", path, probe);
  TRuntimeFolder folder;
  TASFSplitter* reader = nullptr;
  ComPtr<IBaseFilter> ref = newReader(&reader);
  ASSERT_EQ(reader->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), nullptr), S_OK);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.OpenSource(ref.Get(), &error)) << error.toStdString();
  // The delivery starts with a flush downstream; the hold counts from it.
  g.VideoSink()->HoldAfterNextFlush(3);
  ASSERT_TRUE(SUCCEEDED(g.Run()));
  ASSERT_TRUE(g.VideoSink()->WaitUntilHeld());
  const std::int64_t target = 31000000;
  ASSERT_EQ(g.SeekToKeyFrame(target), S_OK);
  ASSERT_EQ(g.WaitForComplete(), S_OK);
  const std::vector<TRecordedSample> after = g.VideoSink()->SamplesSinceFlush();
  ASSERT_FALSE(after.empty());
  // A key frame at or before the target (the runtime may start a key frame early); from there
  // on every picture, as ffprobe lists them.
  const std::vector<TExpectedPacket> video = expected(*probe, "video");
  std::size_t from = 0;
  while (from < video.size() && video[from].time != AbsoluteTime(after.front())) ++from;
  ASSERT_LT(from, video.size()) << AbsoluteTime(after.front());
  EXPECT_TRUE(video[from].key && video[from].time <= target);
  EXPECT_TRUE(after.front().sync);
  EXPECT_TRUE(after.front().preroll);
  std::vector<std::string> mismatches;
  CompareStream("video", after, std::vector<TExpectedPacket>(video.begin() + std::ptrdiff_t(from), video.end()), mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
  EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
}

namespace {

// A runtime that starts only when the test says so: its starts are counted, and its samples
// and its "started" are the test's calls to the reader's callbacks.
class THeldRuntime final : public TComObject<TBCUnknown, IWMReader> {
 public:
  HRESULT Open(LPCWSTR, IWMReaderCallback*, void*) override { return S_OK; }
  HRESULT Close() override { return S_OK; }
  HRESULT Start(QWORD, QWORD, float, void*) override {
    {
      std::lock_guard<std::mutex> g(FLock);
      ++FStarts;
    }
    FChanged.notify_all();
    return S_OK;
  }
  HRESULT Stop() override { return S_OK; }
  HRESULT Pause() override { return S_OK; }
  HRESULT Resume() override { return S_OK; }
  bool WaitForStarts(int n) {
    std::unique_lock<std::mutex> l(FLock);
    return FChanged.wait_for(l, std::chrono::seconds(10), [&] { return FStarts >= n; });
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  int FStarts = 0;
};

class TBytes final : public TComObject<TBCUnknown, INSSBuffer> {
 public:
  HRESULT GetLength(DWORD* length) override { return *length = sizeof FData, S_OK; }
  HRESULT GetBufferAndLength(BYTE** buffer, DWORD* length) override {
    *buffer = FData;
    *length = sizeof FData;
    return S_OK;
  }

 private:
  BYTE FData[16] = {};
};

}  // namespace

// The runtime's stop does not wait for the sample it is handing over: one of the run before a
// seek that comes after the seek's restart, before the runtime says it has started again, is not
// delivered after the flush with the new run's times.
TEST(AsfReader, ASampleOfTheRunBeforeASeekIsNotDeliveredAfterIt) {
  INTEGRATION_FIXTURE("wmv2-wmav2.wmv", path, probe);
  TRuntimeFolder folder;
  TASFSplitter* reader = nullptr;
  ComPtr<IBaseFilter> ref = newReader(&reader);
  ASSERT_EQ(reader->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), nullptr), S_OK);
  TASFOutputPin* video = nullptr;
  for (TASFOutputPin* pin : reader->FpOutputs)
    if (pin->FIsVideo) video = pin;
  ASSERT_TRUE(video);
  const ComPtr<IWMReader> real = reader->FReader;
  auto* held = new THeldRuntime;
  reader->FReader = ComPtr<IWMReader>(static_cast<IWMReader*>(held));
  const ComPtr<IWMReaderAdvanced2> advanced = reader->FAdvReader2;
  reader->FAdvReader2 = nullptr;
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.OpenSource(ref.Get(), &error)) << error.toStdString();
  ASSERT_TRUE(SUCCEEDED(g.Run()));
  ASSERT_TRUE(held->WaitForStarts(1));
  ComPtr<INSSBuffer> bytes(static_cast<INSSBuffer*>(new TBytes));
  reader->OnStatus(WMT_STARTED);
  for (int k = 0; k < 3; ++k) reader->OnStreamSample(video->FStreamNumber, QWORD(k) * 400000, 400000, k == 0 ? WM_SF_CLEANPOINT : 0, bytes.Get());
  for (int i = 0; i < 5000 && g.VideoSink()->Samples().size() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(g.VideoSink()->Samples().size(), 3u);

  ASSERT_EQ(g.SeekToKeyFrame(20000000), S_OK);
  ASSERT_TRUE(held->WaitForStarts(2));
  // The old run's next sample, late; then the new run.
  reader->OnStreamSample(video->FStreamNumber, 1200000, 400000, 0, bytes.Get());
  reader->OnStatus(WMT_STARTED);
  reader->OnStreamSample(video->FStreamNumber, 20000000, 400000, WM_SF_CLEANPOINT, bytes.Get());
  for (int i = 0; i < 5000 && g.VideoSink()->SamplesSinceFlush().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::vector<TRecordedSample> after = g.VideoSink()->SamplesSinceFlush();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(AbsoluteTime(after.front()), 20000000);
  EXPECT_TRUE(after.front().sync);
  g.Stop();
  reader->FReader = real;
  reader->FAdvReader2 = advanced;
}

// The sound through the reader is ffmpeg's decode, within one step of 16 bits.
TEST(AsfReader, SoundAsFfmpegDecodesIt) {
  INTEGRATION_FIXTURE("wmv2-wmav2.wmv", path, probe);
  const TPcm ours = PlayToWave(path, {QStringLiteral("ASFFileReaderMode=4")});
  ASSERT_GT(ours.rate, 0);
  // The renderer was given the decoder's channels: ffmpeg mixes the same way.
  const std::vector<std::int16_t> theirs = FfmpegPcm(path, {QStringLiteral("-ac"), QString::number(ours.channels)});
  ASSERT_FALSE(theirs.empty());
  EXPECT_NEAR(double(ours.samples.size()), double(theirs.size()), double(ours.channels) * 2048);
  const std::size_t n = std::min(ours.samples.size(), theirs.size());
  int worst = 0;
  for (std::size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(int(ours.samples[i]) - int(theirs[i])));
  EXPECT_LE(worst, 1);
}

// Without an index a seek away from the start is refused while the graph runs.
TEST(AsfReader, ARunningSeekIsRefusedWithoutAnIndex) {
  INTEGRATION_FIXTURE("no-index.wmv", path, probe);
  TRuntimeFolder folder;
  TASFSplitter* reader = nullptr;
  ComPtr<IBaseFilter> ref = newReader(&reader);
  ASSERT_EQ(reader->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), nullptr), S_OK);
  EXPECT_FALSE(reader->FUseSeek);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.OpenSource(ref.Get(), &error)) << error.toStdString();
  ASSERT_TRUE(SUCCEEDED(g.Run()));
  EXPECT_EQ(g.SeekToKeyFrame(20000000), E_FAIL);
  ASSERT_EQ(g.WaitForComplete(), S_OK);
}

// A broadcast without a length that reaches its end is opened again and goes on playing; the
// reopen is handled among the messages of the thread that made the reader.
TEST(AsfReader, ALiveStreamIsReopenedAtItsEnd) {
  INTEGRATION_FIXTURE("wmv2-wmav2.wmv", path, probe);
  QTemporaryDir dir;
  const QString stream = dir.filePath(QStringLiteral("s.asf"));
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-c", "copy", "-f", "asf_stream", stream}, nullptr, 60000), 0);
  TMmsHttpStandIn mms{FileBytes(stream), "broadcast"};
  TLoopbackTcpServer server([&](int c) { mms(c); });
  auto requests = [&] {
    std::lock_guard g(mms.lock);
    return mms.requests.size();
  };
  TRuntimeFolder folder;
  TASFSplitter* reader = nullptr;
  ComPtr<IBaseFilter> ref = newReader(&reader);
  const QString address = QStringLiteral("mms://127.0.0.1:%1/live.wmv").arg(server.Port());
  ASSERT_EQ(reader->Load(reinterpret_cast<LPCOLESTR>(address.utf16()), nullptr), S_OK);
  EXPECT_EQ(reader->FDurationPos, 0);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.OpenSource(ref.Get(), &error)) << error.toStdString();
  const std::size_t opened = requests();
  ASSERT_TRUE(SUCCEEDED(g.Run()));
  const std::size_t once = expected(*probe, "video").size();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < limit && g.VideoSink()->Samples().size() <= once) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GT(requests(), opened);
  EXPECT_GT(g.VideoSink()->Samples().size(), once);
  EXPECT_EQ(g.VideoSink()->EndsOfStream(), 0);
}
#endif
