// The stereo-3D detection at a start: three pictures of the medium, at its quarters, tell whether
// it holds its pairs side by side or one above the other, and the stereo view follows.
#include "codecs/video/FFThumbnail.h"
#include "codecs/video/FFVideoCodec.h"
#include "foundation/graphics/FastDIB.h"
#include "foundation/utils/CaughtErrors.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "player/session/PlaybackSession.h"
#include "video/tools/StereoDetector.h"

// The layout seen twice, or the only one seen once, switches the stereo view.
void TPlaybackSession::DetectStereoAtStart() {
  try {
    // A progressive download has no pictures to sample ahead of where it is.
    if (auto progress = QueryAs<IAMOpenProgress>(FMediaGraphBuilder.Get())) {
      LONGLONG total = 0, current = 0;
      if (SUCCEEDED(progress->QueryProgress(&total, &current)) && total > 0) return;
    }
    const std::int64_t total = GetMediaTotalTime();
    TFFVideoCodec* codec = GetZuvVideoCodec();
    if (total <= 0 || !codec) return;
    const std::int64_t step = total / 4;
    int counts[3] = {0, 0, 0};
    for (int k = 1; k <= 3; ++k) {
      TFastDIB* picture = codec->GetPosThumbnail(step * k);
      if (!picture) break;
      if (picture->Empty()) continue;
      const std::uint8_t r = DetectStereoLayout(ThumbnailImage(*picture), 0);
      if (r <= 2 && ++counts[r] >= 2) break;
    }
    Stereo3DViewMode = StereoViewModeOf(counts[0], counts[1], counts[2]);
    ApplyS3DShader();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}
