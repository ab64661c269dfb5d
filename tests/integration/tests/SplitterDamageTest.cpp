// Damaged files of the splitter's containers end every stream: a file cut short, and single bit
// flips anywhere in a file (each copy opens and completes, or fails its open).
#include <QFile>
#include <QTemporaryDir>
#include <random>
#include "IntegrationSupport.h"
#include "demux/splitter/SplitterFormats.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "tests/integration/PlaybackGraph.h"

namespace {
// Plays damaged copies of small media files through a whole graph and checks that each stream
// still ends exactly once. play() fills one of these records per file, and the tests judge only
// the record, since the graph is gone by then. A file that does not open keeps the defaults,
// E_FAIL and zero counts. The parser is chosen by the class id in the case table, so damage cannot
// send a file to another one.
struct TRun {
  bool opened = false;
  HRESULT hr = E_FAIL;
  std::size_t videoSamples = 0;
  int videoEnds = 0, audioEnds = 0;
  bool hasVideo = false, hasAudio = false;
};

TRun play(const QString& path, REFCLSID clsid) {
  RegisterAudioLibraryModules();  // the Ogg parser's libraries
  TRun run;
  TPlaybackGraph g;
  QString error;
  run.opened = g.Open(path, &error, clsid);
  if (!run.opened) return run;
  run.hr = g.RunToEnd();
  // A sink is null when the graph has no such stream; its counts then stay 0 and the flag tells
  // the tests not to expect an end.
  if ((run.hasVideo = g.VideoSink() != nullptr)) {
    run.videoSamples = g.VideoSink()->Samples().size();
    run.videoEnds = g.VideoSink()->EndsOfStream();
  }
  if ((run.hasAudio = g.AudioSink() != nullptr)) run.audioEnds = g.AudioSink()->EndsOfStream();
  return run;
}

struct TDamageCase {
  const char* file;
  GUID clsid;
};
// GoogleTest finds this by the argument's namespace and prints the file name instead of the raw
// bytes of the struct.
void PrintTo(const TDamageCase& c, std::ostream* os) { *os << c.file; }
const TDamageCase kCases[] = {{"h264-aac.mkv", CLSID_SplitterMKV},   {"vorbis.mkv", CLSID_SplitterMKV},
                              {"xvid-mp3.avi", CLSID_SplitterAVI},   {"mjpeg-pcm.avi", CLSID_SplitterAVI},
                              {"no-index.avi", CLSID_SplitterAVI},   {"flv1-mp3.flv", CLSID_SplitterFLV},
                              {"h264-aac.flv", CLSID_SplitterFLV},   {"theora-vorbis.ogv", CLSID_SplitterOgg},
                              {"rv20-ac3.rm", CLSID_SplitterRM},     {"rv10-144.rm", CLSID_SplitterRM}};

}  // namespace

class SplitterDamage : public ::testing::TestWithParam<TDamageCase> {};

TEST_P(SplitterDamage, AFileCutShortEndsItsStreams) {
  INTEGRATION_FIXTURE(GetParam().file, path, probe);
  const QByteArray bytes = FileBytes(path);
  QTemporaryDir dir;
  // Multiplied before dividing, as 3 / 5 alone is 0 in integers: 10001 bytes leave 6000.
  const QString cut = WriteFile(dir, QStringLiteral("cut"), bytes.left(bytes.size() * 3 / 5));
  ASSERT_FALSE(cut.isEmpty());
  const TRun run = play(cut, GetParam().clsid);
  ASSERT_TRUE(run.opened);
  EXPECT_EQ(run.hr, S_OK);
  EXPECT_EQ(run.videoEnds, 1);
  if (run.hasAudio) EXPECT_EQ(run.audioEnds, 1);
  // Enough pictures must arrive to show that the parser played the remaining part and did not just
  // end at once.
  EXPECT_GT(run.videoSamples, 10u);
}

// A hundred copies, each with one bit flipped (half of them in the first 4 KiB, where the
// headers lie).
TEST_P(SplitterDamage, SingleBitFlipsEndEveryStream) {
  INTEGRATION_FIXTURE(GetParam().file, path, probe);
  const QByteArray bytes = FileBytes(path);
  ASSERT_GT(bytes.size(), 8192);
  QTemporaryDir dir;
  // The fixed seed picks the same bytes and bits on every run, so a failure can be repeated.
  std::mt19937 random(12345);
  for (int i = 0; i < 100; ++i) {
    QByteArray copy = bytes;
    // Copies 0 to 49 are hit in the first 4096 bytes, copies 50 to 99 anywhere, the start
    // included.
    const qsizetype range = i < 50 ? 4096 : copy.size();
    const auto at = qsizetype(random() % std::uint32_t(range));
    // The exclusive or with a single set bit changes just that bit: 0x41 with bit 3 becomes 0x49.
    copy[at] = char(copy[at] ^ (1 << (random() % 8)));
    const QString file = WriteFile(dir, QStringLiteral("flip%1").arg(i), copy);
    ASSERT_FALSE(file.isEmpty());
    SCOPED_TRACE("byte " + std::to_string(at));
    const TRun run = play(file, GetParam().clsid);
    // Refusing the file is a valid outcome, and hr is still E_FAIL then.
    if (!run.opened) continue;
    EXPECT_EQ(run.hr, S_OK);
    // Unlike in the cut file, the video is optional here, because a flip in the headers may cost
    // the file a stream.
    if (run.hasVideo) EXPECT_EQ(run.videoEnds, 1);
    if (run.hasAudio) EXPECT_EQ(run.audioEnds, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, SplitterDamage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TDamageCase>& info) { return TestCaseName(info.param.file); });
