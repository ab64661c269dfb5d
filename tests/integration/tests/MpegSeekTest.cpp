// Seeking in program and transport streams: the first picture after a seek holds a point where
// decoding starts, lies at or before the target within a group of pictures of it,
// and the sound resumes beside it; paused and while playing, with sound and without. Sound alone
// resumes at one of its packets near the target and plays to the end.
#include <QtEndian>
#include <algorithm>
#include "IntegrationSupport.h"
#include "tests/integration/PlaybackGraph.h"

namespace {
struct TSeekCase {
  const char* file;
  bool ps;
  bool avc;  // length-prefixed H.264 units, else MPEG-2 start codes
  bool playing;
  bool sound = true;
};

const TSeekCase kCases[] = {
    {"h264-aac.ts", false, true, false},  {"h264-aac.ts", false, true, true},
    {"mpeg2-ac3.ts", false, false, false}, {"mpeg2-mp2.mpg", true, false, false},
    {"mpeg2-mp2.mpg", true, false, true},  {"h264.mpg", true, true, false},
    {"seek-gop-silent.vob", true, false, false, false}, {"seek-gop-silent.vob", true, false, true, false},
    {"seek-gop-silent.mpg", true, false, true, false},
};

void PrintTo(const TSeekCase& c, std::ostream* os) { *os << c.file << (c.playing ? " playing" : " paused"); }

bool startsDecoding(const QByteArray& b, bool avc) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData());
  if (!avc) return b.contains(QByteArray("\x00\x00\x01\xB3", 4));
  for (qsizetype at = 0; at + 5 <= b.size();) {
    const qsizetype len = qFromBigEndian<quint32>(p + at);
    const int type = p[at + 4] & 0x1F;
    if (type == 5 || type == 7) return true;
    at += 4 + len;
  }
  return false;
}

std::int64_t lastTimed(const std::vector<TRecordedSample>& samples) {
  for (auto s = samples.rbegin(); s != samples.rend(); ++s)
    if (s->timed) return AbsoluteTime(*s);
  return -1;
}

std::vector<std::int64_t> keyTimes(const TProbeResult& probe, const TProbeStream& s) {
  std::vector<std::int64_t> keys;
  for (const TProbePacket& p : probe.PacketsOf(s.index))
    if (p.key && p.pts) keys.push_back(ProbeTicksToHns(*p.pts, s));
  std::sort(keys.begin(), keys.end());
  return keys;
}
}  // namespace

class MpegSeek : public ::testing::TestWithParam<TSeekCase> {};

TEST_P(MpegSeek, ResumesAtADecodingStartAtOrBeforeTheTarget) {
  const TSeekCase& c = GetParam();
  INTEGRATION_FIXTURE(c.file, path, probe);
  const TProbeStream* pv = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_TRUE(pv);
  const REFCLSID clsid = c.ps ? CLSID_SplitterMPEGPS : CLSID_SplitterMPEGTS;
  QString error;
  // The clock the splitter stamps: its first picture's time against ffprobe's first.
  std::int64_t delta = 0;
  {
    TPlaybackGraph g;
    ASSERT_TRUE(g.Open(path, &error, clsid)) << error.toStdString();
    ASSERT_EQ(g.RunToEnd(), S_OK);
    const auto v = g.VideoSink()->Samples();
    ASSERT_FALSE(v.empty());
    delta = AbsoluteTime(v.front()) - ProbeTicksToHns(probe->PacketsOf(pv->index).front().pts.value_or(0), *pv);
  }
  std::vector<std::int64_t> keys = keyTimes(*probe, *pv);
  ASSERT_GE(keys.size(), 3u);
  for (std::int64_t& k : keys) k += delta;
  std::int64_t gop = 0;
  for (std::size_t i = 1; i < keys.size(); ++i) gop = std::max(gop, keys[i] - keys[i - 1]);
  const std::int64_t target = keys.front() + (keys.back() - keys.front()) * 6 / 10;

  TPlaybackGraph g;
  ASSERT_TRUE(g.Open(path, &error, clsid)) << error.toStdString();
  if (c.playing) {
    g.VideoSink()->HoldAfter(5);
    ASSERT_TRUE(SUCCEEDED(g.Run()));
    ASSERT_TRUE(g.VideoSink()->WaitUntilHeld());
  } else {
    ASSERT_TRUE(SUCCEEDED(g.Pause()));
  }
  ComPtr<IMediaSeeking> seeking = g.SplitterSeeking();
  ASSERT_TRUE(seeking);
  LONGLONG current = target;
  ASSERT_EQ(seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                                  AM_SEEKING_NoPositioning),
            S_OK);
  if (c.playing)
    ASSERT_EQ(g.WaitForComplete(), S_OK);
  else
    ASSERT_EQ(g.RunToEnd(), S_OK);
  // The completion may count an end the sound sent before the seek: wait for both streams.
  ASSERT_TRUE(g.VideoSink()->WaitForEndSinceFlush());
  ASSERT_EQ(g.AudioSink() != nullptr, c.sound);
  if (c.sound) ASSERT_TRUE(g.AudioSink()->WaitForEndSinceFlush());
  const auto v = g.VideoSink()->SamplesSinceFlush();
  ASSERT_FALSE(v.empty());
  EXPECT_TRUE(startsDecoding(v.front().bytes, c.avc));
  const auto firstTimed = std::find_if(v.begin(), v.end(), [](const TRecordedSample& s) { return s.timed; });
  ASSERT_NE(firstTimed, v.end());
  // At or before the target (a picture time may be off by a frame or two in these streams),
  // and no more than a group of pictures before it.
  EXPECT_LE(AbsoluteTime(*firstTimed), target + 800000);
  EXPECT_LE(target - AbsoluteTime(*firstTimed), gop + 800000)
      << "target " << target << ", first sample start " << firstTimed->start << " in a segment from "
      << firstTimed->segmentStart << ", " << (firstTimed - v.begin()) << " untimed before it, " << v.size() << " samples";
  if (!c.sound) return;
  const auto a = g.AudioSink()->SamplesSinceFlush();
  ASSERT_FALSE(a.empty());
  EXPECT_LE(std::llabs(AbsoluteTime(a.front()) - AbsoluteTime(*firstTimed)), 10000000);
}

INSTANTIATE_TEST_SUITE_P(Files, MpegSeek, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TSeekCase>& info) {
                           return TestCaseName(std::string(info.param.file) + (info.param.playing ? "_playing" : "_paused"));
                         });

// Program streams of sound alone: a seek while playing resumes at one of ffprobe's packet times
// at or shortly before the target, and the sound plays on to its last packet.
TEST(MpegSeekSoundOnly, ResumesAtAPacketBeforeTheTargetAndPlaysToTheEnd) {
  for (const char* file : {"mp2-only.mpg", "ac3-only.vob", "lpcm-only.vob"}) {
    SCOPED_TRACE(file);
    INTEGRATION_FIXTURE(file, path, probe);
    const TProbeStream* pa = probe->FirstOfType(QStringLiteral("audio"));
    ASSERT_TRUE(pa);
    std::vector<std::int64_t> times;
    for (const TProbePacket& p : probe->PacketsOf(pa->index))
      if (p.pts) times.push_back(ProbeTicksToHns(*p.pts, *pa));
    ASSERT_GE(times.size(), 10u);
    QString error;
    // The splitter's clock against ffprobe's: its first sound's time against the first packet's.
    std::int64_t delta = 0, last = 0;
    {
      TPlaybackGraph g;
      ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterMPEGPS)) << error.toStdString();
      ASSERT_TRUE(g.AudioSink());
      ASSERT_EQ(g.RunToEnd(), S_OK);
      const auto a = g.AudioSink()->Samples();
      ASSERT_FALSE(a.empty());
      delta = AbsoluteTime(a.front()) - times.front();
      last = lastTimed(a);
    }
    for (std::int64_t& t : times) t += delta;
    const std::int64_t target = times.front() + (times.back() - times.front()) * 6 / 10;

    TPlaybackGraph g;
    ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterMPEGPS)) << error.toStdString();
    g.AudioSink()->HoldAfter(5);
    ASSERT_TRUE(SUCCEEDED(g.Run()));
    ASSERT_TRUE(g.AudioSink()->WaitUntilHeld());
    ASSERT_EQ(g.SeekToKeyFrame(target), S_OK);
    ASSERT_EQ(g.WaitForComplete(), S_OK);
    ASSERT_TRUE(g.AudioSink()->WaitForEndSinceFlush());
    const auto a = g.AudioSink()->SamplesSinceFlush();
    ASSERT_FALSE(a.empty());
    const std::int64_t first = AbsoluteTime(a.front());
    EXPECT_TRUE(std::any_of(times.begin(), times.end(), [&](std::int64_t t) { return std::llabs(t - first) <= 1; }))
        << "the first sound after the seek, at " << first << ", is at none of ffprobe's packet times";
    EXPECT_LE(first, target);
    EXPECT_LE(target - first, 5000000);
    EXPECT_EQ(lastTimed(a), last);
  }
}
