// The window's video size, from what the session measured of the playing picture.
#include "codecs/video/FFVideoCodec.h"
#include "player/MainForm.h"
#include "video/transform/VideoTransform.h"

void TMainForm::GetVideoResolution(TFFVideoCodec* cod, IBasicVideo* bv, TVideoTransform* Trans) {
  // Where nothing plays a picture, the window's own area is its size.
  int w = 0, h = 0;
  if (!cod && !bv && !Trans) GetBackScreenSize(true, w, h);
  const TVideoResolution r = FSession.MeasureVideoResolution(cod, bv, Trans, QSize(w, h));
  if (!r.known) return;
  w = r.width;
  h = r.height;
  FVideoWidth = w;
  FVideoHeight = h;
  FVideoPixWidth = r.pixelWidth;
  FVideoPixHeight = r.pixelHeight;
  FVideoOrgWidth = w;
  FVideoOrgHeight = h;
  // A monitor whose pixels are not square shows the size corrected.
  AdjustToMonitorAspect(w, h, false);
  FVideoWidth = w;
  FVideoHeight = h;
}
