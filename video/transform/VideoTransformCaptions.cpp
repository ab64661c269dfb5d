// The transform's caption slots and overlay picture: pictures made on the caption make thread,
// exchanged under the frame lock, placed by the caption position options and cross-faded over
// five frames when "CaptionFade" is on.
#include <algorithm>
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "video/picture/DIBPicture.h"
#include "video/text/CaptionMakeThread.h"
#include "video/transform/VideoTransform.h"


// Rasterising happens before the frame lock is taken, so frames are not held up while a caption is
// made. Under the lock the slot then shifts by one: the old back picture is freed, the front
// picture becomes the back one, the new picture takes the front, and DrawCaptionSlots fades
// between the two.
void TVideoTransform::DrawImageCaption(std::int64_t mt, int index, const QString& caption,
                                       const TCaptionStyleList& ccl, TSmiAnalysis* subImg) {
  if (index < 0 || index > 3) return;
  // The comparison must come before the next line overwrites the remembered text. Repeated text
  // counts as steady and is not faded in again.
  FTempNotFade = caption == FOldCaption[index];
  FOldCaption[index] = caption;
  std::unique_ptr<TFastDIB> ldib, ndib;
  PYV12Image picture = MakeCaptionImage(mt, index, caption, ccl, ldib, ndib, subImg);
  TBCAutoLock l(&FReconnectLock);
  FreeYV12Image(FCaptionBackImage[index]);
  // Ownership moves with the pointer: the back picture has just been freed, and the front one is
  // not freed because the back slot now holds it. Another order would leak a picture or free one
  // still in use.
  FCaptionBackImage[index] = FCaptionForeImage[index];
  FCaptionForeImage[index] = picture;
  FCaptionFadeValue[index] = 0;
}

void TVideoTransform::ReleaseCaptionImages() {
  TBCAutoLock l(&FReconnectLock);
  for (int i = 0; i < 3; ++i) {
    FreeYV12Image(FCaptionForeImage[i]);
    FreeYV12Image(FCaptionBackImage[i]);
    // Forgetting the text makes the same caption count as new when it is next drawn, so it is not
    // taken for a steady one.
    FOldCaption[i].clear();
  }
}

PYV12Image TVideoTransform::MakeCaptionImage(std::int64_t mt, int index, const QString& caption,
                                             const TCaptionStyleList& ccl, std::unique_ptr<TFastDIB>& ldib,
                                             std::unique_ptr<TFastDIB>& ndib, TSmiAnalysis* img) {
  TCaptionJob job;
  job.index = index;
  job.text = caption;
  job.styles = ccl;
  job.img = img;
  job.wid = FRealWidth;
  job.hei = FOutHeight;
  int vw = 0, vh = 0;
  if (TVideoTransformHost* host = VideoTransformHost()) {
    host->VideoSize(vw, vh);
    job.frameRate = host->DecoderFrameRate();
  }
  job.videoWidth = vw;
  job.videoHeight = vh;
  // This is the video's shape divided by the output's: 720x480 shown in 720x576 gives 1.5 / 1.25 =
  // 1.2. With any size below 1 the job keeps its own default, which also avoids a division by
  // zero.
  if (vw >= 1 && vh >= 1 && FRealWidth >= 1 && FOutHeight >= 1)
    job.fontRatioY = (double(vw) / vh) / (double(FRealWidth) / FOutHeight);
  job.crt = mt;
  TCaptionJobResult made = CaptionMakeThread().Make(job);
  ldib.reset();
  ndib = std::move(made.picture);
  const int result = made.result;
  if (!ndib || ndib->Empty()) return nullptr;
  // The rasterizer's picture carries its transparency; the others are keyed by their first pixel.
  TDIBMasks masks;
  if (result == 1) masks.Kind = TDIBMasks::Alpha;
  else masks.SmoothChroma = true;
  return YV12FromDIB(*ndib, masks);
}

// Position 0 measures the margin from the top or left edge, 2 from the bottom or right, and other
// values centre the picture and ignore the margin. With height 480, 5 percent, 4 pixels and a
// picture 40 high, the margin is 28 and position 2 gives y = 412.
TPictureRect PlaceCaptionRect(int slot, int w, int h, int areaWidth, int areaHeight, int modelMode) {
  if (CoversCaptionArea(w, h, areaWidth, areaHeight)) return TPictureRect{0, 0, w, h};
  int row = slot, position = CaptionPos[std::clamp(slot, 0, 3)];
  // A slot on its default borrows the margins and direction of row 0, but its position is fixed: 0
  // for slot 1, centred for slot 2.
  if ((slot == 1 && CaptionSecDefault) || (slot == 2 && CaptionThrDefault)) {
    row = 0;
    position = slot == 1 ? 0 : 1;
  }
  row = std::clamp(row, 0, 3);
  if (CaptionVert[row] && modelMode == 0) {
    const int m = areaWidth * CaptionPercent[row] / 100 + CaptionTBPixel[row];
    const int x = position == 0 ? m : position == 2 ? areaWidth - w - m : (areaWidth - w) / 2;
    return TPictureRect{x, 0, x + w, h};
  }
  const int m = modelMode == 2 ? 0 : areaHeight * CaptionPercent[row] / 100 + CaptionTBPixel[row];
  const int y = position == 0 ? m : position == 2 ? areaHeight - h - m : (areaHeight - h) / 2;
  return TPictureRect{0, y, w, y + h};
}

TPictureRect TVideoTransform::PlaceCaption(int slot, const TYV12Image* picture) {
  if (!picture) return {};
  TVideoTransformHost* host = VideoTransformHost();
  return PlaceCaptionRect(slot, picture->Width, picture->Height, FRealWidth, FOutHeight,
                          host ? host->CaptionModelMode(slot) : -1);
}

void TVideoTransform::DrawCaptionSlots() {
  const int g = CaptionOpacity();
  for (int i = 0; i < 3; ++i) {
    // Each slot its own alpha: a steady slot after a fading one is not drawn at the other's level.
    int a = g;
    // With g = 100 the back picture is drawn at 100, 80, 60, 40 and 20 while a runs 0, 20, 40, 60
    // and 80. The count advances only when there is a front picture.
    if (!FTempNotFade && CaptionFade && FCaptionFadeValue[i] < g) {
      if (PYV12Image back = FCaptionBackImage[i]) {
        const TPictureRect r = PlaceCaption(i, back);
        DrawYV12Image(back, FInImage, TPictureRect{0, 0, back->Width, back->Height}, r, g - FCaptionFadeValue[i]);
      }
      if (FCaptionForeImage[i]) {
        a = FCaptionFadeValue[i];
        FCaptionFadeValue[i] += g / 5;
      }
    }
    PYV12Image fore = FCaptionForeImage[i];
    if (!fore) continue;
    const TPictureRect r = PlaceCaption(i, fore);
    const TPictureRect src{0, 0, fore->Width, fore->Height};
    // The count was already advanced above, so on the fifth frame it equals g and the front
    // picture is mask-copied in full unless CaptionTrans is on. Without fading the count is not
    // advanced, and the blend runs at a = g.
    if (FCaptionFadeValue[i] < g || CaptionTrans) DrawYV12Image(fore, FInImage, src, r, a);
    else MaskCopyYV12Rect(fore, FInImage, src, r);
  }
}

// The picture is converted before the lock is taken. A null dib removes the overlay, and a trans
// of -1 means no key colour, which makes DrawOverlayPicture blend the whole rectangle.
void TVideoTransform::Dib2OverlayImage(const TFastDIB* dib, int alpha, std::int64_t trans) {
  PYV12Image picture = dib ? YV12FromDIB(*dib, TDIBMasks{TDIBMasks::Key, trans, true}) : nullptr;
  TBCAutoLock l(&FReconnectLock);
  FreeYV12Image(FOverlayImage);
  FOverlayImage = picture;
  FOverlayAlpah = alpha;
  FOverlayTrans = trans != -1;
}

void TVideoTransform::DrawOverlayPicture() {
  PYV12Image o = FOverlayImage;
  if (!o) return;
  const int x = (FRealWidth - o->Width) / 2, y = (FOutHeight - o->Height) / 2;
  const TPictureRect src{0, 0, o->Width, o->Height}, dst{x, y, x + o->Width, y + o->Height};
  if (FOverlayTrans) DrawYV12Image(o, FInImage, src, dst, FOverlayAlpah);
  else BlendYV12Rect(o, FInImage, src, dst, FOverlayAlpah);
}
