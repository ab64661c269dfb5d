// The main window's skin sliders under the mouse: volume and balance follow a drag, the seek bar
// seeks at the release (or while dragging when live seeking is on) and shows the pointed time in
// its tip and the time labels.
#include <QCursor>
#include <QToolTip>
#include "controls/SkinSlider.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"
#include "player/playback/MediaState.h"
#include "video/transform/VideoTransform.h"

namespace {

constexpr int kDragFlag = 0x100000;


}  // namespace

void TMainForm::ShowSliderTip(TSkinSlider* slider, const QString& text, QPoint at) {
  if (text == slider->Hint) return;
  slider->Hint = text;
  QToolTip::showText(at, text);
}

void TMainForm::SliderVolumeOrBalance(TSkinSlider* slider) {
  if ((slider->Tag & 0xFF) == 1) {
    VolumeLevel = slider->Position();
    slider->AutoMax2 = true;
    SetVolume(VolumeLevel / 100.0);
    ShowSliderTip(slider, FormatMessageText(VolumeHintStr, slider->Position()), QCursor::pos());
  } else {
    FAudioBalance = slider->Position();
    SetBalance(slider->Position() / 100.0);
    ShowSliderTip(slider, FormatMessageText(BalanceHintStr, 50 - slider->Position()), QCursor::pos());
  }
}

// The bar position under x over the slider's whole width.
static int BarPosition(const TSkinSlider* slider, int x) {
  return slider->Width() > 0 ? int(std::int64_t(slider->Max) * x / slider->Width()) : 0;
}

void TMainForm::SeekAtSliderX(TSkinSlider* slider, int x) {
  SliderSeeking = true;
  const int pos = BarPosition(slider, x);
  SeekFromSlider(false, pos);
  SeekFromSlider(true, pos);
  SliderSeeking = false;
  slider->MyTag = -1;
}

void TMainForm::SkinSliderMouseDown(TSkinSlider* slider, TMouseButton button) {
  ResetPopupPanel();
  if (button == mbLeft) slider->Tag |= kDragFlag;
  FSkinSliderMove = false;
}

void TMainForm::SkinSliderMouseMove(TSkinSlider* slider, int x) {
  const int kind = slider->Tag & 0xFF;
  const bool dragging = slider->Tag & kDragFlag;
  if ((kind == 1 || kind == 2) && !dragging) return;
  FSkinSliderMove = true;
  if (kind == 1 || kind == 2) return SliderVolumeOrBalance(slider);
  if (kind != 0) return;
  if (!slider->Enabled()) {
    slider->Hint.clear();
    return;
  }
  if (!FOpenProgress) slider->AutoMax2 = true;
  int shown = 0;
  if (dragging) {
    if ((UseMouseDirMove || (UseAVIKeyFrame && KeyFrameList.Count() > 5)) && x != slider->MyTag) {
      slider->MyTag = x;
      const int pos = BarPosition(slider, x);
      SeekAtSliderX(slider, x);
      slider->SetPosition(pos);
    }
    shown = slider->Position();
  } else {
    shown = BarPosition(slider, x);
  }
  const QString text = SecondsToTimeText(std::max(shown / 10, 0)) + u'(' + SecondsToTimeText(std::max(slider->Max / 10, 0)) + u')';
  if (SeekTooltipDisplay) ShowSliderTip(slider, text, QPoint(QCursor::pos().x(), ClientToScreen(slider, QPoint(0, 0)).y()));
  const std::int64_t current = FMediaSeeking ? GetMediaCurrentTime() : 0;
  const std::int64_t total = GetMediaTotalTime();
  FOldTimeTick = Tick();
  FOldTimeVal = std::int64_t(shown) * 1000000;
  UpdateStatusLabels(false, true, current, FOldTimeVal, total);
}

void TMainForm::SkinSliderMouseUp(TSkinSlider* slider, TMouseButton button, int x) {
  const int kind = slider->Tag & 0xFF;
  if (button == mbLeft && (slider->Tag & kDragFlag)) {
    if (kind == 0 && x != slider->MyTag) SeekAtSliderX(slider, x);
    else if (kind == 1 || kind == 2) SliderVolumeOrBalance(slider);
  }
  slider->Tag &= 0xFF;
  slider->Hint.clear();
}

void TMainForm::SkinSliderMouseLeave(TSkinSlider* slider) {
  (void)slider;
  FSliderThumbnailTime = -1;
}

void TMainForm::SeekFromSlider(bool ShowOnly, std::int64_t Pos) {
  CloseBannerWebForm();
  const std::int64_t time = Pos * 1000000;
  if (TVideoTransform* trans = GetVideoTrans()) trans->FTimeCurrent = time;
  if (ShowOnly) {
    const std::int64_t seconds = std::max<std::int64_t>(time / 10000000, 0);
    QString text = SecondsToMinSecText(std::int32_t(seconds), true);
    if (const std::int64_t total = GetMediaTotalTime(); total > 0)
      text += QStringLiteral(" (%1%)").arg(seconds * 10000000 * 100 / total);
    LocalTextEffect(FormatMessageText(SeekingMsg, text) + KeyFrameIndexText, false, false);
    return;
  }
  SeekPos(time, true, 0);
}
