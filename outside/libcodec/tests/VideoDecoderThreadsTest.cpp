// The decoder's threads: each frame thread holds pictures of its own, so there are no more of
// them than processors the process may run on (a player pinned to a few cores, or given a few by
// its container, holds a few pictures, not one per processor of the machine).
#include <gtest/gtest.h>

#include <dirent.h>
extern "C" {
#include <libavcodec/avcodec.h>
}
#include "outside/libcodec/CodecIds.h"
#include "outside/libcodec/VideoDecoder.h"
#include "tests/support/AffinityGuard.h"

namespace {

int threadsOfThisProcess() {
  DIR* d = opendir("/proc/self/task");
  if (!d) return -1;
  int n = 0;
  while (const dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

}  // namespace

TEST(VideoDecoderThreads, NoMoreThanTheProcessorsThePlayerMayRunOn) {
  AffinityGuard two(2);
  ASSERT_TRUE(two.Pinned());
  if (two.Available() <= 2) GTEST_SKIP() << "the machine gives this process two processors or fewer";
  const int before = threadsOfThisProcess();
  ASSERT_GT(before, 0);
  // H.264 at 1080p: a picture large enough for every thread the decoder may take.
  TLibVideoDecoder* d = TLibVideoDecoder::Open(VideoCodecIdFromAV(AV_CODEC_ID_H264), 1920, 1080, 0, nullptr, 0, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_LE(threadsOfThisProcess() - before, 2);
  delete d;
}

// On four processors: VP9 up to 1080p takes two frame threads (each keeps a reference set of its
// own); larger VP9 and the other codecs still take one a processor.
TEST(VideoDecoderThreads, Vp9UpTo1080pTakesTwo) {
  AffinityGuard four(4);
  ASSERT_TRUE(four.Pinned());
  if (four.Available() < 4) GTEST_SKIP() << "the machine gives this process fewer than four processors";
  const struct {
    AVCodecID id;
    int width, height, threads;
  } cases[] = {{AV_CODEC_ID_VP9, 1920, 1080, 2},
               {AV_CODEC_ID_VP9, 1280, 720, 2},
               {AV_CODEC_ID_VP9, 3840, 2160, 4},
               {AV_CODEC_ID_H264, 1920, 1080, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << avcodec_get_name(c.id) << " " << c.width << "x" << c.height);
    const int before = threadsOfThisProcess();
    ASSERT_GT(before, 0);
    TLibVideoDecoder* d = TLibVideoDecoder::Open(VideoCodecIdFromAV(c.id), c.width, c.height, 0, nullptr, 0, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(threadsOfThisProcess() - before, c.threads);
    delete d;
  }
}
