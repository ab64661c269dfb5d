// Ogg files through the whole graph. Theora pictures carry the times of their granule
// positions (ffprobe's); sound packets are ffprobe's in count and size, after the three Vorbis
// headers, with a time where the page gives one. Comments give the language and chapters; a
// second chained link plays on.
#include "IntegrationSupport.h"
#include "demux/ogg/OggDemuxer.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "tests/integration/PlaybackGraph.h"

namespace {
struct TOggRun {
  std::vector<TRecordedSample> video, audio;
  int videoEnds = 0, audioEnds = 0;
};

TOggRun play(const QString& path) {
  RegisterAudioLibraryModules();
  TOggRun run;
  TPlaybackGraph g;
  QString error;
  if (!g.Open(path, &error, CLSID_SplitterOgg)) {
    ADD_FAILURE() << error.toStdString();
    return run;
  }
  EXPECT_EQ(g.RunToEnd(), S_OK);
  if (g.VideoSink()) run.video = g.VideoSink()->Samples(), run.videoEnds = g.VideoSink()->EndsOfStream();
  if (g.AudioSink()) run.audio = g.AudioSink()->Samples(), run.audioEnds = g.AudioSink()->EndsOfStream();
  return run;
}

// Sound as ffprobe reads it: every packet's size in order, and times within a packet's length.
void compareSound(std::vector<TRecordedSample> got, const std::vector<TExpectedPacket>& want, bool vorbis) {
  if (vorbis) {
    ASSERT_GE(got.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[std::size_t(i)].bytes.mid(1, 6), QByteArray("vorbis"));
    got.erase(got.begin(), got.begin() + 3);
  }
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].size, want[i].size) << i;
    if (got[i].timed && want[i].time >= 0) EXPECT_NEAR(double(AbsoluteTime(got[i])), double(want[i].time), 1500000.0) << i;
  }
}

bool openOgg(Tdemuxer* d) { return OpenOggDemuxer(d) == 1; }
}  // namespace

TEST(OggPlay, TheoraPicturesAndVorbisSound) {
  INTEGRATION_FIXTURE("theora-vorbis.ogv", path, probe);
  const TOggRun run = play(path);
  std::vector<std::string> mismatches;
  CompareStream("video", run.video, ExpectedVideo(*probe), mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
  compareSound(run.audio, ExpectedAudio(*probe), true);
  EXPECT_EQ(run.videoEnds, 1);
  EXPECT_EQ(run.audioEnds, 1);
}

TEST(OggPlay, Flac) {
  INTEGRATION_FIXTURE("flac.oga", path, probe);
  const TOggRun run = play(path);
  compareSound(run.audio, ExpectedAudio(*probe), false);
  EXPECT_EQ(run.audioEnds, 1);
}

// Speex: its header and comment packets are not delivered; the sound packets are ffprobe's.
TEST(OggPlay, Speex) {
  INTEGRATION_FIXTURE("speex.ogg", path, probe);
  RegisterAudioLibraryModules();
  TDemuxerPtr d = OpenDemuxer(path, openOgg);
  ASSERT_TRUE(d);
  std::vector<int> sizes;
  while (FillStreamBuffer(d->audio)) sizes.push_back(d->audio->current->len);
  std::vector<int> want;
  for (const TExpectedPacket& p : ExpectedAudio(*probe)) want.push_back(p.size);
  EXPECT_EQ(sizes, want);
}

// The second link's packets follow the first's in the same stream: the first link as ffprobe
// reads it alone, then the second link's sound packets (ffprobe lists the second link's
// headers among them; their count differs, so the packets are compared from the end).
TEST(OggPlay, ChainedVorbisPlaysOn) {
  INTEGRATION_FIXTURE("chained.ogg", path, probe);
  const std::optional<TProbeResult> first = ProbeFile(FixturePath(QStringLiteral("comments.ogg")));
  const std::optional<TProbeResult> second = ProbeFile(FixturePath(QStringLiteral("link2.ogg")));
  ASSERT_TRUE(first && second);
  const TOggRun run = play(path);
  const std::vector<TExpectedPacket> one = ExpectedAudio(*first), two = ExpectedAudio(*second);
  ASSERT_GE(run.audio.size(), 3 + one.size() + two.size());
  std::vector<TRecordedSample> head(run.audio.begin(), run.audio.begin() + std::ptrdiff_t(3 + one.size()));
  compareSound(head, one, true);
  for (std::size_t k = 1; k <= two.size(); ++k)
    EXPECT_EQ(run.audio[run.audio.size() - k].size, two[two.size() - k].size) << "packet " << k << " from the end";
  EXPECT_EQ(run.audioEnds, 1);
}

TEST(OggComments, LanguageAndChapters) {
  INTEGRATION_FIXTURE("comments.ogg", path, probe);
  RegisterAudioLibraryModules();
  TDemuxerPtr d = OpenDemuxer(path, openOgg);
  ASSERT_TRUE(d);
  ASSERT_GE(d->audio->id, 0);
  EXPECT_EQ(QString::fromUtf16(d->a_streams[d->audio->id]->lang), QStringLiteral("fre"));
  ASSERT_EQ(d->chapters.size(), 1u);
  EXPECT_EQ(d->chapters[0].start, 15000000);
  EXPECT_EQ(QString::fromUtf16(d->chapters[0].title), QStringLiteral("Intro"));
  double length = 0;
  EXPECT_GT(d->demux_control(d.get(), DemuxCtrlTimeLength, &length), 0);
  EXPECT_NEAR(length, 2.0, 0.05);
}

TEST(OggSeek, PicturesRestartAtAKeyFrameBeforeTheTarget) {
  INTEGRATION_FIXTURE("theora-vorbis.ogv", path, probe);
  RegisterAudioLibraryModules();
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterOgg)) << error.toStdString();
  ASSERT_TRUE(SUCCEEDED(g.Pause()));
  const std::int64_t target = 12000000;
  ASSERT_EQ(g.SeekToKeyFrame(target), S_OK);
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink()->WaitForEndSinceFlush());
  const std::vector<TRecordedSample> v = g.VideoSink()->SamplesSinceFlush();
  ASSERT_FALSE(v.empty());
  const std::vector<TExpectedPacket> video = ExpectedVideo(*probe);
  const auto key = std::find_if(video.begin(), video.end(), [&](const TExpectedPacket& p) { return std::llabs(p.time - AbsoluteTime(v.front())) <= 1; });
  ASSERT_NE(key, video.end());
  EXPECT_TRUE(key->key);
  EXPECT_LE(key->time, target);
  std::vector<std::string> mismatches;
  CompareStream("video", v, {key, video.end()}, mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}
