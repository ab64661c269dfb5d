// AVI files through the program's own AVI source: every pin's samples against ffprobe's packets
// (sizes, sync points, times), in both reader modes; a seek to a key frame with its preroll; a
// file with two OpenDML extensions; damage inside 'movi'; a file that grows while it plays.
#include <QFile>
#include <fcntl.h>
#include <unistd.h>
#include <thread>
#include "IntegrationSupport.h"
#include "foundation/strings/MyWideStrings.h"
#include "sources/avi/AviMediaSource.h"
#include "sources/avi/AviThread.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/support/AviBuilder.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/RangeHttpServer.h"

namespace {

// The source over the file, opened, in a graph with a recorder on each pin.
struct TAviSourceRun {
  TPlaybackGraph graph;
  TAVIMediaSource* source = nullptr;

  bool Open(const QString& path, bool multiThread, QString* error) {
    source = new TAVIMediaSource(QStringLiteral("Zuv AVI Source Filter"));
    ComPtr<IBaseFilter> ref(static_cast<IBaseFilter*>(source));
    source->SetUseMultiThread(multiThread);
    TMyWideStrings files;
    files.Add(path);
    if (source->OpenAVIMedia(files, false) != S_OK) {
      *error = QStringLiteral("not opened");
      return false;
    }
    return graph.OpenSource(ref.Get(), error);
  }
};

struct TModeCase {
  const char* file;
  bool multiThread;
};
void PrintTo(const TModeCase& c, std::ostream* os) { *os << c.file << (c.multiThread ? " multi" : " single"); }
const TModeCase kCases[] = {{"xvid-mp3.avi", true}, {"mjpeg-pcm.avi", true}, {"gop25.avi", true}, {"h264-pcm.avi", true},
                            {"no-index.avi", true}, {"xvid-mp3.avi", false}, {"gop25.avi", false}};

// Chunks of a test-written file: a video and a PCM stream, interleaved.
std::vector<TAviTestChunk> interleaved(int frames) {
  std::vector<TAviTestChunk> chunks;
  for (int i = 0; i < frames; ++i) {
    chunks.push_back({0, QByteArray(100 + i % 7 * 13, char('a' + i % 26)), i % 5 == 0});
    chunks.push_back({1, QByteArray(1764, char(i)), true});
  }
  return chunks;
}

TAviTestFile twoStreamFile(int frames) {
  TAviTestFile f;
  f.streams.push_back({true, 25, 1, AviVideoFormat("XVID", 64, 48), "Picture"});
  f.streams.push_back({false, 44100 * 4, 4, AviPcmFormat(2, 44100, 16), {}});
  f.chunks = interleaved(frames);
  return f;
}

// Each recorder's sizes against the chunks of its stream.
void expectChunks(const TPlaybackGraph& g, const std::vector<TAviTestChunk>& chunks) {
  ASSERT_EQ(g.Sinks().size(), 2u);
  for (int stream = 0; stream < 2; ++stream) {
    std::vector<int> want, got;
    for (const TAviTestChunk& c : chunks)
      if (c.stream == stream) want.push_back(int(c.data.size()));
    for (const TRecordedSample& s : g.Sinks()[std::size_t(stream)]->Samples()) got.push_back(s.size);
    EXPECT_EQ(got, want) << "stream " << stream;
  }
}

}  // namespace

class AviSourcePackets : public ::testing::TestWithParam<TModeCase> {};

TEST_P(AviSourcePackets, EveryPinGetsFfprobesPackets) {
  const TModeCase& c = GetParam();
  INTEGRATION_FIXTURE(c.file, path, probe);
  TAviSourceRun run;
  QString error;
  ASSERT_TRUE(run.Open(path, c.multiThread, &error)) << error.toStdString();
  // Key frames are known once indexed: a file without an index is played once the index
  // thread has scanned it, as it has long before a player reaches a point in real time.
  for (int i = 0; i < 500 && !run.source->FIndexThread->FIsDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(run.graph.RunToEnd(), S_OK) << "no EC_COMPLETE";
  ASSERT_TRUE(run.graph.VideoSink() && run.graph.AudioSink());
  std::vector<std::string> mismatches;
  CompareStream("video", run.graph.VideoSink()->Samples(), ExpectedVideo(*probe), mismatches);
  CompareStream("audio", run.graph.AudioSink()->Samples(), ExpectedAudio(*probe), mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
  EXPECT_EQ(run.graph.VideoSink()->EndsOfStream(), 1);
  EXPECT_EQ(run.graph.AudioSink()->EndsOfStream(), 1);
  run.graph.Stop();
}

INSTANTIATE_TEST_SUITE_P(Files, AviSourcePackets, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TModeCase>& info) {
                           return TestCaseName(std::string(info.param.file) + (info.param.multiThread ? "_multi" : "_single"));
                         });

// A seek starts at the key frame before the target: the pictures up to the target come as
// untimed preroll, the target itself at its time less the requested one.
TEST(AviSourceSeek, StartsAtTheKeyFrameBeforeTheTarget) {
  INTEGRATION_FIXTURE("gop25.avi", path, probe);
  const std::vector<TExpectedPacket> video = ExpectedVideo(*probe);
  for (const bool multi : {true, false}) {
    SCOPED_TRACE(multi ? "multi" : "single");
    TAviSourceRun run;
    QString error;
    ASSERT_TRUE(run.Open(path, multi, &error)) << error.toStdString();
    const std::int64_t target = 31400000;  // frame 78 at 3.12 s; the key frame before it at 3.0 s
    ASSERT_EQ(run.graph.SeekToKeyFrame(target), S_OK);
    ASSERT_EQ(run.graph.RunToEnd(), S_OK);
    std::int64_t keyTime = 0;
    for (const TExpectedPacket& p : video)
      if (p.key && p.time <= target) keyTime = p.time;
    std::vector<TExpectedPacket> from;
    for (const TExpectedPacket& p : video)
      if (p.time >= keyTime) from.push_back(p);
    const std::vector<TRecordedSample> got = run.graph.VideoSink()->Samples();
    ASSERT_EQ(got.size(), from.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      const bool before = from[i].time < 31200000;
      EXPECT_EQ(got[i].size, from[i].size);
      EXPECT_EQ(got[i].sync, from[i].key);
      EXPECT_EQ(got[i].preroll, before);
      EXPECT_EQ(got[i].timed, !before);
      if (!before) EXPECT_NEAR(double(AbsoluteTime(got[i])), double(from[i].time), 1.0);
    }
    run.graph.Stop();
  }
}

// AMV through the source's own AMV walk: every chunk of both streams, in order.
TEST(AviSourceAmv, DeliversEveryChunk) {
  INTEGRATION_FIXTURE("clip.amv", path, probe);
  auto* source = new TAVIMediaSource(QStringLiteral("Zuv AVI Source Filter"));
  ComPtr<IBaseFilter> ref(static_cast<IBaseFilter*>(source));
  TMyWideStrings files;
  files.Add(path);
  ASSERT_EQ(source->OpenAVIMedia(files, true), S_OK);
  EXPECT_TRUE(source->FIsAmv);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.OpenSource(ref.Get(), &error)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  for (const char* kind : {"video", "audio"}) {
    SCOPED_TRACE(kind);
    std::vector<int> want, got;
    for (const TExpectedPacket& p : std::string(kind) == "video" ? ExpectedVideo(*probe) : ExpectedAudio(*probe)) want.push_back(p.size);
    for (const TRecordedSample& s : (std::string(kind) == "video" ? g.VideoSink() : g.AudioSink())->Samples()) got.push_back(s.size);
    EXPECT_EQ(got, want);
  }
  g.Stop();
}

// A file of three RIFFs ('AVI ' and two 'AVIX'): the readers go on through all three lists.
TEST(AviSourceOpenDml, ReadsThroughBothExtensions) {
  QTemporaryDir dir;
  TAviTestFile f = twoStreamFile(60);
  f.riffs = 3;
  const QString path = WriteFile(dir, QStringLiteral("odml.avi"), AviTestFile(f));
  TAviSourceRun run;
  QString error;
  ASSERT_TRUE(run.Open(path, true, &error)) << error.toStdString();
  ASSERT_EQ(run.graph.RunToEnd(), S_OK);
  expectChunks(run.graph, f.chunks);
  run.graph.Stop();
}

// 1000 bytes of garbage between two chunks: passed with an index (the next indexed chunk) and
// without one (the resync scan finds the next chunk id).
TEST(AviSourceDamage, GarbageInsideMoviIsPassedOver) {
  for (const bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexed" : "no index");
    QTemporaryDir dir;
    TAviTestFile f = twoStreamFile(40);
    f.superIndex = indexed;
    QByteArray bytes = AviTestFile(f);
    // Garbage over the chunk 20 chunks into 'movi': the chunk and its header are lost.
    const qsizetype movi = bytes.indexOf("movi");
    qsizetype at = movi + 4;
    for (int i = 0; i < 20; ++i) at += 8 + ((qFromLittleEndian<quint32>(bytes.constData() + at + 4) + 1) & ~1u);
    const quint32 lost = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
    QByteArray garbage(8 + int(lost), '\0');
    for (int i = 0; i < garbage.size(); ++i) garbage[i] = char("zq#*"[i % 4]);
    bytes.replace(at, garbage.size(), garbage);
    const QString path = WriteFile(dir, QStringLiteral("damaged.avi"), bytes);
    TAviSourceRun run;
    QString error;
    ASSERT_TRUE(run.Open(path, true, &error)) << error.toStdString();
    ASSERT_EQ(run.graph.RunToEnd(), S_OK);
    std::vector<TAviTestChunk> expected = f.chunks;
    expected.erase(expected.begin() + 20);
    expectChunks(run.graph, expected);
    run.graph.Stop();
  }
}

// Another writer still has the file open: the source waits for each chunk as it arrives and
// ends once the writer has closed the file.
TEST(AviSourceGrowing, PlaysAFileAsItIsWritten) {
  QTemporaryDir dir;
  TAviTestFile f = twoStreamFile(50);
  f.superIndex = false;
  const QByteArray bytes = AviTestFile(f);
  const QString path = dir.filePath(QStringLiteral("growing.avi"));
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const qsizetype head = bytes.indexOf("movi") + 4 + 6000;
  ASSERT_EQ(::write(fd, bytes.constData(), std::size_t(head)), head);
  ASSERT_TRUE(FileOpenForWriting(path));
  TAviSourceRun run;
  QString error;
  ASSERT_TRUE(run.Open(path, true, &error)) << error.toStdString();
  ASSERT_TRUE(run.source->FWaitBreakFrame);
  std::thread writer([&] {
    for (qsizetype at = head; at < bytes.size(); at += 4000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      const qsizetype n = std::min<qsizetype>(4000, bytes.size() - at);
      if (::write(fd, bytes.constData() + at, std::size_t(n)) != n) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::close(fd);
  });
  const HRESULT played = run.graph.RunToEnd();
  writer.join();
  ASSERT_EQ(played, S_OK);
  EXPECT_FALSE(FileOpenForWriting(path));
  expectChunks(run.graph, f.chunks);
  run.graph.Stop();
}

// An address: the title is read from the download as it arrives.
TEST(AviSourceUrl, PlaysWhatTheServerSends) {
  QTemporaryDir cache;
  setenv("XDG_CACHE_HOME", cache.path().toUtf8().constData(), 1);
  const TAviTestFile f = twoStreamFile(40);
  TRangeHttpServer http{AviTestFile(f)};
  http.dropAfter = http.body.size() / 2;
  TLoopbackTcpServer server([&](int s) { http(s); });
  TAviSourceRun run;
  QString error;
  ASSERT_TRUE(run.Open(QStringLiteral("http://127.0.0.1:%1/clip.avi").arg(server.Port()), true, &error)) << error.toStdString();
  EXPECT_TRUE(run.source->FWaitBreakFrame);
  ASSERT_EQ(run.graph.RunToEnd(), S_OK);
  expectChunks(run.graph, f.chunks);
  run.graph.Stop();
}

#ifdef GRAPHPLAY
// The source chain picks the AVI source by "sAVISplitter" 1, and by "sAVISplitterFix" 1 for an
// unusual file (here the early "AVI\x19" form) when the splitter choice is another.
TEST(AviSourcePolicy, ChosenBySettingOrForAnUnusualFile) {
  QTemporaryDir dir;
  const TAviTestFile f = twoStreamFile(30);
  QByteArray odd = AviTestFile(f);
  odd[11] = '\x19';
  const QString plain = WriteFile(dir, QStringLiteral("plain.avi"), AviTestFile(f));
  const QString unusual = WriteFile(dir, QStringLiteral("unusual.avi"), odd);
  struct TCase {
    QString file;
    QStringList options;
  } cases[] = {{plain, {QStringLiteral("sAVISplitter=1")}},
               {unusual, {QStringLiteral("sAVISplitter=0"), QStringLiteral("sAVISplitterFix=1")}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    QStringList args = {QStringLiteral("--policy"), QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--json"), c.file};
    for (const QString& o : c.options) args << QStringLiteral("--option") << o;
    QByteArray out, errors;
    EXPECT_EQ(RunGraphplay(args, &out, &errors), 0) << errors.constData();
    EXPECT_TRUE(out.contains("\"Zuv AVI Source Filter\"")) << out.constData();
  }
}
#endif
