// Damaged files through the whole graph: every stream reaches its end in bounded time and plays
// what the file still holds.
#include "IntegrationSupport.h"
#include "tests/integration/PlaybackGraph.h"

// The 11th picture's size reaches past the end of the file: that picture is passed over, every
// other packet of both streams is delivered, and the graph completes.
TEST(DamagedMp4, ASampleReachingPastTheEndIsPassedOver) {
  for (const char* file : {"damaged-1m.mp4", "damaged-16m.mp4", "damaged-256m.mp4"}) {
    SCOPED_TRACE(file);
    INTEGRATION_FIXTURE(file, path, probe);
    std::vector<TExpectedPacket> video = ExpectedVideo(*probe);
    ASSERT_GT(video.size(), 11u);
    video.erase(video.begin() + 10);
    for (int run = 0; run < 5; ++run) {  // the stall this guards against came from a race
      TPlaybackGraph g;
      QString error;
      ASSERT_TRUE(g.Open(path, &error)) << error.toStdString();
      ASSERT_EQ(g.RunToEnd(), S_OK) << "no EC_COMPLETE";
      std::vector<std::string> mismatches;
      CompareStream("video", g.VideoSink()->Samples(), video, mismatches);
      CompareStream("audio", g.AudioSink()->Samples(), ExpectedAudio(*probe), mismatches);
      EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
      EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
      for (const std::string& m : mismatches) ADD_FAILURE() << m;
    }
  }
}
