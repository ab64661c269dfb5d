// The video transform's host: the medium's margins, destination, frame rate and caption modes are
// the session's, and so is the still-frame pause's picture; the panel, the information display and the plug-ins are the
// view's, and a session without a view has none of them.
#include "player/session/PlaybackSession.h"

namespace {
class TNoPicturePart : public TVideoTransformHost {};
}  // namespace

TVideoTransformHost& TPlaybackSession::PicturePart() {
  static TNoPicturePart none;
  TVideoTransformHost* part = FView ? FView->VideoTransformPart() : nullptr;
  return part ? *part : none;
}

RECT TPlaybackSession::DestinationVideoRect() {
  const QRect& r = FDestVideoRect;
  return r.isEmpty() ? RECT{0, 0, 0, 0} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

bool TPlaybackSession::InfoSwitchesOn() { return PicturePart().InfoSwitchesOn(); }
void TPlaybackSession::VideoSize(int& width, int& height) { PicturePart().VideoSize(width, height); }
bool TPlaybackSession::MediaInfoOSDSource(TMediaInfoOSDSource& source) { return PicturePart().MediaInfoOSDSource(source); }
void TPlaybackSession::BeforeModifyVideo(PYV12Image image, int width) { PicturePart().BeforeModifyVideo(image, width); }
void TPlaybackSession::AfterModifyVideo(PYV12Image image, int width) { PicturePart().AfterModifyVideo(image, width); }
IPin* TPlaybackSession::SoundRendererPin() { return PicturePart().SoundRendererPin(); }
