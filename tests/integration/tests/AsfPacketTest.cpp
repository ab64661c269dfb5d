// ASF files made by ffmpeg through the whole graph: every payload-joined media object against
// ffprobe's packets (size, key flag, time), chapters from markers, seeks by the simple index and,
// with the index cut off, by proportion.
#include "IntegrationSupport.h"
#include "demux/asf/AsfDemuxer.h"
#include "demux/asf/AsfHeaderReaders.h"
#include "demux/splitter/MultiSplitter.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/MmsHttpStandIn.h"
#include "tests/support/RangeHttpServer.h"
#include "tests/support/TestChildProcess.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {


// ffprobe's times are the presentation times less the preroll, as the parser stamps them.
std::vector<TExpectedPacket> expected(const TProbeResult& probe, const char* kind) {
  std::vector<TExpectedPacket> out;
  const TProbeStream* s = probe.FirstOfType(QLatin1String(kind));
  if (!s) return out;
  for (const TProbePacket& p : probe.PacketsOf(s->index))
    out.push_back({p.size, p.key, ProbeTicksToHns(p.pts.value_or(0), *s)});
  return out;
}

struct TProbeChapter {
  std::int64_t start;  // 100 ns
  QString title;
};

std::vector<TProbeChapter> probeChapters(const QString& path) {
  QByteArray json;
  std::vector<TProbeChapter> out;
  if (RunTestProgram(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_chapters"),
                                                 QStringLiteral("-of"), QStringLiteral("json"), path},
                     &json, 60000) != 0)
    return out;
  for (const QJsonValue& v : QJsonDocument::fromJson(json).object().value(QStringLiteral("chapters")).toArray()) {
    const QJsonObject c = v.toObject();
    const double start = c.value(QStringLiteral("start_time")).toString().toDouble();
    out.push_back({std::int64_t(std::llround(start * 1e7)), c.value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString()});
  }
  return out;
}

}  // namespace

class AsfPacketMatch : public ::testing::TestWithParam<const char*> {};

TEST_P(AsfPacketMatch, SplitterDeliversEveryMediaObject) {
  INTEGRATION_FIXTURE(GetParam(), path, probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterASF)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  std::vector<std::string> mismatches;
  const bool hasVideo = probe->FirstOfType(QStringLiteral("video")) != nullptr;
  ASSERT_EQ(g.VideoSink() != nullptr, hasVideo);
  ASSERT_TRUE(g.AudioSink());
  if (hasVideo) {
    CompareStream("video", g.VideoSink()->Samples(), expected(*probe, "video"), mismatches);
    EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
  }
  CompareStream("audio", g.AudioSink()->Samples(), expected(*probe, "audio"), mismatches);
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

INSTANTIATE_TEST_SUITE_P(Files, AsfPacketMatch,
                         ::testing::Values("wmv2-wmav2.wmv", "msmpeg4-wmav1.asf", "wmav2.wma", "no-index.wmv", "chapters.wmv"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return TestCaseName(info.param); });

TEST(AsfChapters, MarkersAreFfprobesChapters) {
  INTEGRATION_FIXTURE("chapters.wmv", path, probe);
  const std::vector<TProbeChapter> want = probeChapters(path);
  ASSERT_EQ(want.size(), 2u);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterASF)) << error.toStdString();
  TMultiSplitter* s = g.Splitter();
  ASSERT_EQ(s->ChapGetCount(), DWORD(want.size()));
  for (std::size_t i = 0; i < want.size(); ++i) {
    REFERENCE_TIME start = -1;
    BSTR name = nullptr;
    ASSERT_EQ(s->ChapGet(DWORD(i), &start, &name), S_OK);
    EXPECT_EQ(start, want[i].start) << i;
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(name)), want[i].title) << i;
  }
}

// A key-frame seek lands on a key frame within one group of pictures of the target (key frames
// every second) and sound resumes beside it: by the index, and by proportion without one.
class AsfKeyFrameSeek : public ::testing::TestWithParam<const char*> {};

TEST_P(AsfKeyFrameSeek, LandsOnAKeyFrameNearTheTarget) {
  INTEGRATION_FIXTURE(GetParam(), path, probe);
  const std::vector<TExpectedPacket> video = expected(*probe, "video");
  for (const std::int64_t target : {std::int64_t(25000000), std::int64_t(41000000)}) {
    TPlaybackGraph g;
    QString error;
    ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterASF)) << error.toStdString();
    ASSERT_TRUE(SUCCEEDED(g.Pause()));
    ASSERT_EQ(g.SeekToKeyFrame(target), S_OK);
    ASSERT_EQ(g.RunToEnd(), S_OK);
    ASSERT_TRUE(g.VideoSink()->WaitForEndSinceFlush());
    ASSERT_TRUE(g.AudioSink()->WaitForEndSinceFlush());
    const std::vector<TRecordedSample> v = g.VideoSink()->SamplesSinceFlush(), a = g.AudioSink()->SamplesSinceFlush();
    ASSERT_FALSE(v.empty());
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(v.front().sync);
    const std::int64_t landed = AbsoluteTime(v.front());
    EXPECT_LE(std::abs(landed - target), 10000000) << target;
    const auto key = std::find_if(video.begin(), video.end(), [&](const TExpectedPacket& p) { return p.time == landed; });
    ASSERT_NE(key, video.end()) << landed;
    EXPECT_TRUE(key->key);
    EXPECT_LE(std::abs(AbsoluteTime(a.front()) - landed), 1000000) << AbsoluteTime(a.front());
    std::vector<std::string> mismatches;
    CompareStream("video", v, {key, video.end()}, mismatches);
    for (const std::string& m : mismatches) ADD_FAILURE() << m;
  }
}

// A seek that is not to a key frame starts decoding at the key frame at or before the target,
// never at one after it: the pictures before the target come as preroll, the first shown is
// the target's own (key frames at 0.046 s and every second after: 1 s lies just before one).
TEST_P(AsfKeyFrameSeek, APlainSeekStartsAtTheKeyFrameBeforeTheTarget) {
  INTEGRATION_FIXTURE(GetParam(), path, probe);
  const std::vector<TExpectedPacket> video = expected(*probe, "video");
  for (const std::int64_t target : {std::int64_t(10000000), std::int64_t(23000000)}) {
    TPlaybackGraph g;
    QString error;
    ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterASF)) << error.toStdString();
    ASSERT_TRUE(SUCCEEDED(g.Pause()));
    ComPtr<IMediaSeeking> seeking = g.SplitterSeeking();
    ASSERT_TRUE(seeking);
    LONGLONG current = target;
    ASSERT_EQ(seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    ASSERT_EQ(g.RunToEnd(), S_OK);
    ASSERT_TRUE(g.VideoSink()->WaitForEndSinceFlush());
    const std::vector<TRecordedSample> v = g.VideoSink()->SamplesSinceFlush();
    ASSERT_FALSE(v.empty());
    EXPECT_TRUE(v.front().sync);
    const std::int64_t landed = AbsoluteTime(v.front());
    EXPECT_LE(landed, target) << target;
    EXPECT_GT(landed, target - 20000000) << target;  // within two groups of pictures
  }
}

INSTANTIATE_TEST_SUITE_P(Files, AsfKeyFrameSeek, ::testing::Values("wmv2-wmav2.wmv", "no-index.wmv"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return TestCaseName(info.param); });

// Seek modes of ffmpeg's files: the index, or a single codec whose data runs to the end, allow
// seeking; two codecs without the index do not.
TEST(AsfHeaderReaders, SeekModesOfMadeFiles) {
  for (const auto& [file, mode] : {std::pair{"wmv2-wmav2.wmv", 2}, std::pair{"wmav2.wma", 2}, std::pair{"no-index.wmv", 1}}) {
    INTEGRATION_FIXTURE(file, path, probe);
    EXPECT_EQ(GetAsfFileSeekMode(path), mode) << file;
  }
}

TEST(AsfHeaderReaders, LyricsOfAMadeFile) {
  INTEGRATION_FIXTURE("lyrics.wma", path, probe);
  QStringList lines;
  ReadAsfLyrics(nullptr, path, lines);
  const QString prefix = QStringLiteral("<SYNC Start=%1><P Class=KRCC>\r");
  EXPECT_EQ(lines, (QStringList{prefix.arg(1572864000) + QStringLiteral("first"), prefix.arg(1572864001) + QChar(0xF8F7),
                                prefix.arg(1572864002) + QStringLiteral("third")}));
}

// Load of a network address under the ASF id: MMS over HTTP from a stand-in server (the "mms"
// scheme falls back to it) plays ffprobe's packets; the same address fails under another id.
// A stream without a length cannot be sought, so its first sample (of either pin) is time 0.
TEST(AsfNetworkLoad, MmsAddressPlaysThroughTheSplitter) {
  INTEGRATION_FIXTURE("wmv2-wmav2.wmv", path, probe);
  QTemporaryDir dir;
  const QString stream = dir.filePath(QStringLiteral("s.asf"));
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-c"),
                            QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("asf_stream"), stream},
                           nullptr, 60000),
            0);
  TMmsHttpStandIn mms{FileBytes(stream), "broadcast"};
  TLoopbackTcpServer server([&](int c) { mms(c); });
  const QString address = QStringLiteral("mms://127.0.0.1:%1/clip.wmv").arg(server.Port());
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Load(address, &error, CLSID_SplitterASF)) << error.toStdString();
  VARIANT_BOOL broadcast = VARIANT_FALSE;
  EXPECT_EQ(g.Splitter()->get_IsBroadcast(&broadcast), S_OK);
  EXPECT_EQ(broadcast, VARIANT_TRUE);
  VARIANT progress;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(g.Splitter()->Invoke(7, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &progress, nullptr, nullptr), S_OK);
  EXPECT_EQ(progress.lVal, 100);
  ASSERT_EQ(g.RunToEnd(), S_OK);
  std::vector<TExpectedPacket> video = expected(*probe, "video"), audio = expected(*probe, "audio");
  const std::vector<TRecordedSample> v = g.VideoSink()->Samples(), a = g.AudioSink()->Samples();
  ASSERT_FALSE(v.empty() || a.empty() || video.empty() || audio.empty());
  const std::int64_t base = std::min(video.front().time - AbsoluteTime(v.front()), audio.front().time - AbsoluteTime(a.front()));
  EXPECT_TRUE(base == video.front().time || base == audio.front().time) << base;
  for (auto* list : {&video, &audio})
    for (TExpectedPacket& p : *list) p.time -= base;
  std::vector<std::string> mismatches;
  CompareStream("video", v, video, mismatches);
  CompareStream("audio", a, audio, mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
  TPlaybackGraph other;
  EXPECT_FALSE(other.Load(address, &error, CLSID_SplitterMOV));
}

// A WMV and an MP4 served over http and read through the URL reader give the local file's
// packets; a server that breaks the body off is resumed by range.
TEST(UrlReaderGraph, ServedFilesPlayTheirPackets) {
  struct TCase {
    const char* file;
    GUID splitter;
    bool asf;
  } cases[] = {{"wmv2-wmav2.wmv", CLSID_SplitterASF, true}, {"h264-aac.mp4", CLSID_SplitterMOV, false}};
  QTemporaryDir cache;
  setenv("XDG_CACHE_HOME", cache.path().toUtf8().constData(), 1);
  for (const TCase& c : cases) {
    INTEGRATION_FIXTURE(c.file, path, probe);
    TRangeHttpServer http{FileBytes(path)};
    http.dropAfter = http.body.size() / 3;
    TLoopbackTcpServer server([&](int s) { http(s); });
    TPlaybackGraph g;
    QString error;
    ASSERT_TRUE(g.Open(QStringLiteral("http://127.0.0.1:%1/media").arg(server.Port()), &error, c.splitter)) << error.toStdString();
    ASSERT_EQ(g.RunToEnd(), S_OK) << c.file;
    std::vector<std::string> mismatches;
    CompareStream("video", g.VideoSink()->Samples(), c.asf ? expected(*probe, "video") : ExpectedVideo(*probe), mismatches);
    CompareStream("audio", g.AudioSink()->Samples(), c.asf ? expected(*probe, "audio") : ExpectedAudio(*probe), mismatches);
    for (const std::string& m : mismatches) ADD_FAILURE() << c.file << ": " << m;
    EXPECT_GE(http.Requests().size(), 2u) << c.file;
  }
}
