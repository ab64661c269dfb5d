// The playing picture's size as shown (its aspect applied) and in pixels, and its frame rate: from
// the video transform, else the decoder, else the renderer, else the area it would take.
#include <algorithm>
#include <cmath>
#include "codecs/video/FFVideoCodec.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "player/session/PlaybackSession.h"
#include "sources/engines/mplayer/MPlayerSplitter.h"

// Takes the first source present and does not fall through to the next if that one gives no size.
// The height stays in pixels and only the shown width is recomputed from an aspect; the splitter's
// aspect, applied last, replaces any width found before it. The rate goes to VideoFrameRate, not
// into the result, and starts again from 25 on each call.
TVideoResolution TPlaybackSession::MeasureVideoResolution(TFFVideoCodec* cod, IBasicVideo* bv, TVideoTransform* Trans,
                                                          QSize area) {
  TVideoResolution r;
  VideoFrameRate = 25.0;
  int w = 0, h = 0, pw = 0, ph = 0;
  if (Trans) {
    // In 100 ns units: 400000 gives 25 frames a second.
    if (Trans->FTimePerFrame > 0) VideoFrameRate = 10000000.0 / double(Trans->FTimePerFrame);
    w = pw = Trans->FRealWidth;
    h = ph = Trans->FOutHeight;
    const int X = int(Trans->FPictAspectRatioX.load()), Y = int(Trans->FPictAspectRatioY.load());
    if (X > 1 && Y > 1 && Trans->FDoubleSampling != 1 && !Trans->FUseRotateImage) {
      // Margins become whole aspect units, truncated: with X 16 and FInWidth 1920, 240 columns add
      // 2 and 100 add 0.
      const int b = X * (Trans->FLeftSpace + Trans->FRightSpace + Trans->FLeftExtend + Trans->FRightExtend) / std::max(1, Trans->FInWidth);
      const int d = (Trans->FBottomSpace + Trans->FTopSpace + Trans->FTopExtend + Trans->FBottomExtend) * Y / std::max(1, Trans->FInHeight);
      const double e = double(X + b) / double(Y + d);
      w = int(std::lround((h - Trans->FTopSpace - Trans->FBottomSpace) * e)) + Trans->FLeftSpace + Trans->FRightSpace;
    }
  } else if (cod) {
    if (cod->FAVIfps != 0) VideoFrameRate = cod->FAVIfps;
    w = pw = cod->FAVIdx;
    h = ph = cod->FAVIdy;
    const int X = int(cod->FPictAspectRatioX), Y = int(cod->FPictAspectRatioY);
    // 720x576 at 16:9 gives w 1024, while pw stays 720.
    if (X > 1 && Y > 1) w = int(std::lround(double(h) * X / Y));
  } else if (bv) {
    REFTIME avg = 0;
    // Here the time is in seconds, so 0.04 gives 25.
    if (SUCCEEDED(bv->get_AvgTimePerFrame(&avg)) && avg > 0) VideoFrameRate = 1.0 / avg;
    LONG vw = 0, vh = 0;
    bv->GetVideoSize(&vw, &vh);
    w = pw = vw;
    h = ph = vh;
    LONG X = 0, Y = 0;
    // The division truncates where the decoder's branch rounds: 478 lines at 16:9 give 849, not
    // 850.
    if (auto bv2 = QueryAs<IBasicVideo2>(bv); bv2 && SUCCEEDED(bv2->GetPreferredAspectRatio(&X, &Y)) && X > 1 && Y > 1)
      w = int(std::int64_t(h) * X / Y);
  } else {
    w = pw = area.width();
    h = ph = area.height();
  }
  // The MPlayer library's picture aspect, unless the transform doubles or extends the picture.
  if (CurrentMPlayerSplitter && CurrentMPlayerSplitter->FAspect > 0 &&
      (!Trans || (Trans->FDoubleSampling != 1 && Trans->FLeftExtend + Trans->FRightExtend + Trans->FTopExtend + Trans->FBottomExtend == 0)))
    w = int(std::lround(double(CurrentMPlayerSplitter->FAspect) * h));
  // No usable size returns r as constructed, but VideoFrameRate keeps the value set above.
  if (w <= 0 || h <= 0) return r;
  r.known = true;
  r.width = w;
  r.height = h;
  r.pixelWidth = pw;
  r.pixelHeight = ph;
  return r;
}
