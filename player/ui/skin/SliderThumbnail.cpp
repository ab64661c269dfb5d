// The seek bar's preview: a picture of the position under the pointer, from the video decoder's
// own reading position, shown above the bar a moment after the pointer stopped.
#include <QLabel>
#include "codecs/video/FFThumbnail.h"
#include "codecs/video/FFVideoCodec.h"
#include "foundation/graphics/FastDIB.h"
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"

namespace {
constexpr int kBorder = 2;
}  // namespace

// After a start: the panel takes the video's shape at the preview height, empty (black).
void TMainForm::PrepareSliderThumbnail() {
  if (!SliderThumbnailPanel || !ShowThumbnail) return;
  const bool source = FSession.GetZuvVideoCodec() && FVideoWidth > 0 && FVideoHeight > 0;
  SliderThumbnailPanelTag = source ? 1 : 0;
  if (!source) return;
  if (!SliderThumbnailImage) {
    SliderThumbnailImage = new QLabel(SliderThumbnailPanel);
    SliderThumbnailImage->setScaledContents(true);
  }
  const int h = ShowThumbnailHeight;
  const int w = (h * FVideoWidth / FVideoHeight + 3) & ~7;
  SliderThumbnailPanel->setStyleSheet(QStringLiteral("background-color: black;"));
  SliderThumbnailPanel->resize(2 * kBorder + w, 2 * kBorder + h);
  SliderThumbnailImage->setGeometry(kBorder, kBorder, w, h);
  SliderThumbnailImage->clear();
  SliderThumbnailPanel->raise();
  FSliderThumbnailCreated = false;
}

// The pointer rested on the bar: the picture of its position, when the decoder gives one.
void TMainForm::ShowSliderThumbnail() {
  if (FSliderThumbnailTime < 0 || SliderThumbnailPanelTag != 1 || !SliderThumbnailImage) return;
  TFFVideoCodec* codec = FSession.GetZuvVideoCodec();
  TFastDIB* picture = codec ? codec->GetPosThumbnail(std::int64_t(FSliderThumbnailTime) * SliderUnit) : nullptr;
  if (!picture || picture->Height() <= 1) return;
  SliderThumbnailImage->setPixmap(QPixmap::fromImage(ThumbnailImage(*picture)));
  FSliderThumbnailCreated = true;
  SliderThumbnailPanel->show();
  SliderThumbnailPanel->raise();
}
