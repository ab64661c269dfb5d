// What is known of the playing medium: the video size with its aspect and frame rate, and the
// title prefix of its playlist position.
#include <cmath>
#include "audio/decoder/FFAudioCodec.h"
#include "codecs/video/FFVideoCodec.h"
#include "demux/sniffer/MoreMediaTypeInterfaces.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/utils/ZuvUtils.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/graph/PinUtil.h"
#include "player/MainForm.h"
#include "sources/engines/mplayer/MPlayerSplitter.h"
#include "pipeline/dshowutil/ZuvCodecEx.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "player/session/DirectShowOpen.h"
#include "playlist/PlayListForm.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

// The first source present wins: the transform, then the codec, then the graph's basic video, then
// the background's size. The pixel size (pw, ph) stays as the source gives it, while the display
// width w is reworked to the picture aspect; the height is the fixed side. The rate stays at 25
// when the source names none.
void TMainForm::GetVideoResolution(TFFVideoCodec* cod, IBasicVideo* bv, TVideoTransform* Trans) {
  FSession.VideoFrameRate = 25.0;
  int w = 0, h = 0, pw = 0, ph = 0;
  if (Trans) {
    // Frame times count in 100 ns units: 400000 gives 25 frames a second.
    if (Trans->FTimePerFrame > 0) FSession.VideoFrameRate = 10000000.0 / double(Trans->FTimePerFrame);
    w = pw = Trans->FRealWidth;
    h = ph = Trans->FOutHeight;
    const int X = int(Trans->FPictAspectRatioX.load()), Y = int(Trans->FPictAspectRatioY.load());
    if (X > 1 && Y > 1 && Trans->FDoubleSampling != 1 && !Trans->FUseRotateImage) {
      // Added borders change the aspect in proportion to the input size. A 16:9 picture of
      // 1920x1080 with 240 added lines gives d = 240 * 9 / 1080 = 2 and e = 16 / 11. Both
      // divisions drop the fraction, and the lower bound of 1 keeps an unknown input size from
      // dividing by zero.
      const int b = X * (Trans->FLeftSpace + Trans->FRightSpace + Trans->FLeftExtend + Trans->FRightExtend) / std::max(1, Trans->FInWidth);
      const int d = (Trans->FBottomSpace + Trans->FTopSpace + Trans->FTopExtend + Trans->FBottomExtend) * Y / std::max(1, Trans->FInHeight);
      const double e = double(X + b) / double(Y + d);
      w = int(std::lround((h - Trans->FTopSpace - Trans->FBottomSpace) * e)) + Trans->FLeftSpace + Trans->FRightSpace;
    }
  } else if (cod) {
    if (cod->FAVIfps != 0) FSession.VideoFrameRate = cod->FAVIfps;
    w = pw = cod->FAVIdx;
    h = ph = cod->FAVIdy;
    const int X = int(cod->FPictAspectRatioX), Y = int(cod->FPictAspectRatioY);
    // A 720x576 picture marked 16:9 becomes 1024 wide. An aspect with a side of 1 or less counts
    // as not given.
    if (X > 1 && Y > 1) w = int(std::lround(double(h) * X / Y));
  } else if (bv) {
    REFTIME avg = 0;
    // REFTIME is in seconds here, not in 100 ns units: 0.04 gives 25.
    if (SUCCEEDED(bv->get_AvgTimePerFrame(&avg)) && avg > 0) FSession.VideoFrameRate = 1.0 / avg;
    LONG vw = 0, vh = 0;
    bv->GetVideoSize(&vw, &vh);
    w = pw = vw;
    h = ph = vh;
    LONG X = 0, Y = 0;
    if (auto bv2 = QueryAs<IBasicVideo2>(bv); bv2 && SUCCEEDED(bv2->GetPreferredAspectRatio(&X, &Y)) && X > 1 && Y > 1)
      w = int(std::int64_t(h) * X / Y);
  } else {
    GetBackScreenSize(true, w, h);
    pw = w;
    ph = h;
  }
  // The MPlayer library's picture aspect, unless the transform doubles or extends the picture.
  if (FSession.CurrentMPlayerSplitter && FSession.CurrentMPlayerSplitter->FAspect > 0 &&
      (!Trans || (Trans->FDoubleSampling != 1 && Trans->FLeftExtend + Trans->FRightExtend + Trans->FTopExtend + Trans->FBottomExtend == 0)))
    w = int(std::lround(double(FSession.CurrentMPlayerSplitter->FAspect) * h));
  // Without a usable size the earlier dimensions stay, though the frame rate has already been
  // replaced.
  if (w <= 0 || h <= 0) return;
  FVideoWidth = w;
  FVideoHeight = h;
  FVideoPixWidth = pw;
  FVideoPixHeight = ph;
  // These two keep the aspect-corrected size from before the monitor's correction.
  FVideoOrgWidth = w;
  FVideoOrgHeight = h;
  // A monitor whose pixels are not square shows the size corrected.
  AdjustToMonitorAspect(w, h, false);
  FVideoWidth = w;
  FVideoHeight = h;
}

QString TMainForm::GetPrefixTitle() const {
  if (!PlayListForm || PlayListForm->FPlayList->GetCount() <= 1 || !TitleShowPlaylistIndex) return QString();
  // The index counts from 0, so entry 2 of 10 reads "[3/10] "; a negative index shows as 0.
  return QStringLiteral("[%1/%2] ").arg(std::max(0, PlayListForm->GetPlayingIndex() + 1)).arg(PlayListForm->FPlayList->GetCount());
}
