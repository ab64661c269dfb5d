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
