// The QuickTime source over the program's QuickTime stand-in: a movie made by ffmpeg plays its
// pictures through a graph as RGB32 samples, seeks, ends, and its volume follows the curve.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include "outside/pproc/PProcModules.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/win32/Library.h"
#include "sources/engines/quicktime/QTMediaSource.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/support/TestChildProcess.h"

namespace {

class QTMediaSourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterPProcModules();
    RegisterIntegrationClasses();
    FDir = new QTemporaryDir;
    FMovie = FDir->filePath(QStringLiteral("clip.mov"));
    QByteArray log;
    FMade = RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f",
                                                      "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v", "mjpeg", "-q:v", "2", "-c:a",
                                                      "pcm_s16le", FMovie},
                           &log, 60000, &log) == 0;
  }
  static void TearDownTestSuite() {
    delete FDir;
    FDir = nullptr;
  }
  void SetUp() override {
    if (!FMade) GTEST_SKIP() << "no ffmpeg";
  }
  static QByteArray ffmpegPictures() {
    QByteArray out;
    RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", FMovie, "-f", "rawvideo", "-pix_fmt", "bgra", "-"}, &out, 60000);
    return out;
  }
  // The opened movie plays in the graph until its renderer holds the sample after the first n.
  static void PlayUntilHeld(TQTMediaSource* source, TPlaybackGraph& graph, int n) {
    ASSERT_EQ(source->OpenQTMedia(FMovie), S_OK);
    QString error;
    ASSERT_TRUE(graph.OpenSource(source, &error)) << error.toStdString();
    graph.Sinks().front()->HoldAfter(n);
    ASSERT_TRUE(SUCCEEDED(graph.Run()));
    ASSERT_TRUE(graph.Sinks().front()->WaitUntilHeld());
  }
  static inline QTemporaryDir* FDir = nullptr;
  static inline QString FMovie;
  static inline bool FMade = false;
};

double psnr(const QByteArray& a, const char* b, qsizetype n) {
  double sum = 0;
  qsizetype count = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (i % 4 == 3) continue;  // alpha
    const double d = double(std::uint8_t(a[i])) - std::uint8_t(b[i]);
    sum += d * d;
    ++count;
  }
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(count) / sum);
}

TEST_F(QTMediaSourceTest, PlaysEveryPictureAndEnds) {
  auto* source = new TQTMediaSource(QStringLiteral("Zuv QuickTime Source Filter"));
  ComPtr<IBaseFilter> ref(source);
  ASSERT_EQ(source->OpenQTMedia(FMovie), S_OK);
  EXPECT_EQ(source->FWidth, 320);
  EXPECT_EQ(source->FHeight, 240);
  EXPECT_EQ(source->FVideoPin->FDurationPos, 20000000);
  TBCMediaType mt;
  source->FVideoPin->GetMediaType(&mt);
  EXPECT_EQ(mt.subtype, MEDIASUBTYPE_RGB32);
  EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER*>(mt.Format())->bmiHeader.biHeight, -240);

  TPlaybackGraph graph;
  QString error;
  ASSERT_TRUE(graph.OpenSource(source, &error)) << error.toStdString();
  ASSERT_EQ(graph.RunToEnd(), S_OK);
  const auto samples = graph.Sinks().front()->Samples();
  // ffprobe counts 50 pictures; QuickTime's clock may skip one that was due with the next.
  EXPECT_GE(samples.size(), 45u);
  EXPECT_LE(samples.size(), 52u);
  const QByteArray theirs = ffmpegPictures();
  const qsizetype frame = 320 * 240 * 4;
  ASSERT_EQ(theirs.size(), 50 * frame);
  ASSERT_EQ(samples.back().bytes.size(), frame);
  EXPECT_GE(psnr(samples.back().bytes, theirs.constData() + 49 * frame, frame), 30.0);
  EXPECT_FALSE(samples.front().timed);
}

// The graph's first pause wakes the pin before the movie has drawn anything: what it delivers
// first is still the movie's first picture, never the empty world. A race: a few opens.
TEST_F(QTMediaSourceTest, TheFirstSampleIsTheMoviesFirstPicture) {
  const QByteArray theirs = ffmpegPictures();
  const qsizetype frame = 320 * 240 * 4;
  ASSERT_GE(theirs.size(), frame);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    auto* source = new TQTMediaSource(QStringLiteral("Zuv QuickTime Source Filter"));
    ComPtr<IBaseFilter> ref(source);
    TPlaybackGraph graph;
    ASSERT_NO_FATAL_FAILURE(PlayUntilHeld(source, graph, 1));
    const auto samples = graph.Sinks().front()->Samples();
    ASSERT_FALSE(samples.empty());
    ASSERT_EQ(samples.front().bytes.size(), frame);
    EXPECT_GE(psnr(samples.front().bytes, theirs.constData(), frame), 30.0);
    graph.Sinks().front()->ReleaseHold();
    graph.Stop();
  }
}

TEST_F(QTMediaSourceTest, SeeksAndRefusesWhatItCannotOpen) {
  auto* source = new TQTMediaSource(QStringLiteral("Zuv QuickTime Source Filter"));
  ComPtr<IBaseFilter> ref(source);
  TPlaybackGraph graph;
  ASSERT_NO_FATAL_FAILURE(PlayUntilHeld(source, graph, 3));
  // To 1.5 s: the next picture is the one of 1.5 s.
  LONGLONG to = 15000000;
  ASSERT_EQ(source->FVideoPin->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  graph.Sinks().front()->ReleaseHold();
  ASSERT_EQ(graph.WaitForComplete(), S_OK);
  const auto samples = graph.Sinks().front()->Samples();
  // The four before the seek, then the last half second (the first may still be the old picture).
  EXPECT_LE(samples.size(), 4u + 1u + 14u);
  const QByteArray theirs = ffmpegPictures();
  const qsizetype frame = 320 * 240 * 4;
  double best = 0;
  for (std::size_t i = 4; i < samples.size() && i < 8; ++i) best = std::max(best, psnr(samples[i].bytes, theirs.constData() + 37 * frame, frame));
  EXPECT_GE(best, 30.0);
  graph.Stop();

  auto* other = new TQTMediaSource(QStringLiteral("Zuv QuickTime Source Filter"));
  ComPtr<IBaseFilter> ref2(other);
  EXPECT_EQ(other->OpenQTMedia(FDir->filePath(QStringLiteral("missing.mov"))), E_FAIL);
  const QString text = FDir->filePath(QStringLiteral("text.mov"));
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a movie");
  f.close();
  EXPECT_EQ(other->OpenQTMedia(text), E_FAIL);
}

TEST_F(QTMediaSourceTest, WithoutTheQuickTimeModulesNothingOpens) {
  // The functions are bound once a process: a fresh one, without the modules.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        UnregisterVirtualModule(QStringLiteral("PProcDLL.dll"));
        UnregisterVirtualModule(QStringLiteral("QTClient.dll"));
        auto* source = new TQTMediaSource(QStringLiteral("Zuv QuickTime Source Filter"));
        ComPtr<IBaseFilter> ref(source);
        std::exit(!BindQuickTimeFunctions() && source->OpenQTMedia(FMovie) != S_OK ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(QTMediaVolume, FollowsQuickTimesCurve) {
  const std::pair<int, int> cases[] = {{0, 256}, {-1000, 147}, {-3000, 48}, {-9999, 1}, {-10000, 0}};
  for (const auto& [vol, movie] : cases) EXPECT_EQ(TQTMediaSource::MovieVolumeOf(vol), movie) << vol;
}

}  // namespace
