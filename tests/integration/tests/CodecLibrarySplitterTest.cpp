// Files no parser of ours reads, through the codec library's demux entry points under the
// codec-library splitter: every packet ffprobe reads, in order, and the end of the graph.
#include "IntegrationSupport.h"
#include <QTemporaryDir>
#include "platform/win32/FileNames.h"
#include "platform/win32/Program.h"
#include "tests/support/ByteNamedFile.h"
#include "tests/integration/PlaybackGraph.h"

namespace {
// libcodec.so is built beside the program.
class TProgramBeside {
 public:
  // Held for the length of a test; the destructor empties the folder again so that the setting
  // does not carry over to the next test.
  TProgramBeside() { SetProgramFolder(QStringLiteral(ZUV_BINARY_DIR "/bin")); }
  ~TProgramBeside() { SetProgramFolder({}); }
};
}  // namespace

class CodecLibrarySplitter : public ::testing::TestWithParam<const char*> {};

TEST_P(CodecLibrarySplitter, DeliversEveryPacketAndEnds) {
  INTEGRATION_FIXTURE(GetParam(), path, probe);
  // Set before Load, which fails when the folder lacks the library. Being declared before the
  // graph, it is also destroyed after it, so the folder stays set while the graph is torn down.
  TProgramBeside program;
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Load(path, &error, CLSID_SplitterFFmpeg)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  std::vector<std::string> mismatches;
  for (const char* kind : {"video", "audio"}) {
    const TProbeStream* s = probe->FirstOfType(QLatin1String(kind));
    TRecordingRenderer* sink = std::string(kind) == "video" ? g.VideoSink() : g.AudioSink();
    // A file without a stream of this kind must not get a pin for it either, so the missing
    // recorder is checked before moving on.
    if (!s) {
      EXPECT_FALSE(sink) << kind;
      continue;
    }
    ASSERT_TRUE(sink) << kind;
    const std::vector<TRecordedSample> got = sink->Samples();
    const std::vector<TProbePacket> want = probe->PacketsOf(s->index);
    // Equal counts are required first, as the loop indexes both lists together. Packets are
    // matched by size and order; times are not compared.
    ASSERT_EQ(got.size(), want.size()) << kind;
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i].size, want[i].size) << kind << " packet " << i;
    EXPECT_EQ(sink->EndsOfStream(), 1) << kind;
  }
  // No length, so no positioning.
  ComPtr<IMediaSeeking> seeking = g.SplitterSeeking();
  LONGLONG duration = -1;
  // Fails only when GetDuration returns S_OK with a positive length; an error, a zero length or no
  // seeking interface at all passes.
  if (seeking) EXPECT_NE(seeking->GetDuration(&duration) == S_OK && duration > 0, true);
}

INSTANTIATE_TEST_SUITE_P(Files, CodecLibrarySplitter, ::testing::Values("mpeg4-mp3.nut", "dv.mxf"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return TestCaseName(info.param); });

// A name that is no UTF-8 reaches the library as its bytes.
TEST(CodecLibrarySplitterLoad, AFileNamedInAnotherEncodingOpens) {
  INTEGRATION_FIXTURE("mpeg4-mp3.nut", path, probe);
  QTemporaryDir dir;
  // The byte E9 followed by a dot is not a valid UTF-8 sequence, so the name is put together as
  // bytes, not as a QString.
  const QByteArray named = EncodeFileName(dir.path()) + "/caf\xE9.nut";
  ASSERT_TRUE(CopyToByteName(path, named));
  TProgramBeside program;
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Load(DecodeFileName(named), &error, CLSID_SplitterFFmpeg)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink());
  EXPECT_EQ(g.VideoSink()->Samples().size(), probe->PacketsOf(probe->FirstOfType(QStringLiteral("video"))->index).size());
}

TEST(CodecLibrarySplitterLoad, WithoutTheLibraryLoadFails) {
  INTEGRATION_FIXTURE("mpeg4-mp3.nut", path, probe);
  SetProgramFolder(QStringLiteral("/nonexistent/"));
  TPlaybackGraph g;
  QString error;
  // EXPECT, not ASSERT: a failure here does not leave the test, so the folder is still reset
  // below.
  EXPECT_FALSE(g.Load(path, &error, CLSID_SplitterFFmpeg));
  SetProgramFolder({});
}
