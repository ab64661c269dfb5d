// The main window's skin sliders under the mouse: volume and balance follow a drag, the seek bar
// seeks at the release (or while dragging when live seeking is on) and shows the pointed time in
// its tip and the time labels.
#include <QCursor>
#include "controls/SkinSlider.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/HintWindow.h"
#include "player/MainForm.h"
#include "video/transform/VideoTransform.h"

namespace {

// Marks a slider whose left button is down. The bit lies above the low byte of Tag, which holds
// the slider's kind, so the kind still reads correctly during a drag.
constexpr int kDragFlag = 0x100000;


}  // namespace

// Hint holds the text shown last, so a mouse move that leaves the text unchanged does not show the
// tip again. Whoever clears Hint makes the next text appear even if it is the same.
void TMainForm::ShowSliderTip(TSkinSlider* slider, const QString& text, QPoint at) {
  if (text == slider->Hint) return;
  slider->Hint = text;
  ShowApplicationHint(at, text);
}

// Both callers pass only kinds 1 and 2, so anything but volume is balance here. The value comes
// from the slider's own position, not from a mouse coordinate.
void TMainForm::SliderVolumeOrBalance(TSkinSlider* slider) {
  if ((slider->Tag & 0xFF) == 1) {
    slider->AutoMax2 = true;
    FSession.SetVolumeLevel(slider->Position());
    ShowSliderTip(slider, FormatMessageText(VolumeHintStr, slider->Position()), QCursor::pos());
  } else {
    FAudioBalance = slider->Position();
    SetBalance(slider->Position() / 100.0);
    // The tip counts from the middle: position 50 shows 0 and position 30 shows 20, while
    // SetBalance gets 0.3 for the latter.
    ShowSliderTip(slider, FormatMessageText(BalanceHintStr, 50 - slider->Position()), QCursor::pos());
  }
}

// The bar position under x over the slider's whole width.
static int BarPosition(const TSkinSlider* slider, int x) {
  // The product is taken in 64 bits before the division, so a long file does not overflow it. With
  // Max 72000 and a width of 600, x = 150 gives 18000; a bar without width gives 0.
  return slider->Width() > 0 ? int(std::int64_t(slider->Max) * x / slider->Width()) : 0;
}

// Seeks first and then shows the message, both for the same position and with SliderSeeking set
// around the two calls.
void TMainForm::SeekAtSliderX(TSkinSlider* slider, int x) {
  FSession.SliderSeeking = true;
  const int pos = BarPosition(slider, x);
  SeekFromSlider(false, pos);
  SeekFromSlider(true, pos);
  FSession.SliderSeeking = false;
  slider->MyTag = -1;
  tmSlidebarMouseMoveEnable.start();
}

// Any button resets the popup and the move mark, but only the left one starts a drag.
void TMainForm::SkinSliderMouseDown(TSkinSlider* slider, TMouseButton button) {
  ResetPopupPanel();
  if (button == mbLeft) slider->Tag |= kDragFlag;
  FSkinSliderMove = false;
}

void TMainForm::SkinSliderMouseMove(TSkinSlider* slider, int x) {
  const int kind = slider->Tag & 0xFF;
  const bool dragging = slider->Tag & kDragFlag;
  // Volume and balance react to a drag only; the seek bar (kind 0) goes on, since hovering over it
  // shows a time too.
  if ((kind == 1 || kind == 2) && !dragging) return;
  FSkinSliderMove = true;
  if (kind == 1 || kind == 2) return SliderVolumeOrBalance(slider);
  if (kind != 0) return;
  if (!slider->Enabled()) {
    slider->Hint.clear();
    return;
  }
  if (!FSession.FOpenProgress) slider->AutoMax2 = true;
  int shown = 0;
  if (dragging) {
    // Live seeking needs its option, or key frame seeking with more than five key frames known.
    // Otherwise the drag only updates the tip and labels, and the release seeks.
    if ((UseMouseDirMove || (UseAVIKeyFrame && FSession.KeyFrames->List.Count() > 5)) && x != slider->MyTag) {
      slider->MyTag = x;
      const int pos = BarPosition(slider, x);
      SeekAtSliderX(slider, x);
      // Must come before the position is read back below, so that the tip and labels show the time
      // just sought.
      slider->SetPosition(pos);
    }
    shown = slider->Position();
  } else {
    shown = BarPosition(slider, x);
    if (ShowThumbnail && SliderThumbnailPanelTag == 1) {
      // While a file still downloads, only what has arrived gets a preview.
      LONGLONG total = 0, current = 0;
      // A total of zero counts as not downloading, which also keeps the division below from
      // dividing by zero.
      const bool downloading = FSession.FOpenProgress && SUCCEEDED(FSession.FOpenProgress->QueryProgress(&total, &current)) && total > 0;
      // Both sides are whole percentages: x = 300 on a 600 wide bar is 50, so a preview needs at
      // least 51 percent downloaded.
      if (!downloading || (slider->Width() > 0 &&
                           std::lround(100.0 * x / slider->Width()) < std::lround(100.0 * double(current) / double(total))))
        DelaySliderThumbnail(slider->Left(), x, shown);
    }
  }
  // Bar positions are tenths of a second: 18000 of 72000 reads as 30 minutes of two hours.
  const QString text = SecondsToTimeText(std::max(shown / 10, 0)) + u'(' + SecondsToTimeText(std::max(slider->Max / 10, 0)) + u')';
  // The tip follows the pointer sideways but takes its height from the slider's top edge.
  if (SeekTooltipDisplay) ShowSliderTip(slider, text, QPoint(QCursor::pos().x(), ClientToScreen(slider, QPoint(0, 0)).y()));
  std::int64_t current = 0, total = 0;
  if (!FSession.DvdTimes(current, total)) {
    current = FSession.FMediaSeeking ? FSession.GetMediaCurrentTime() : 0;
    total = FSession.GetMediaTotalTime();
  }
  FOldTimeTick = Tick();
  // SliderUnit turns a bar position into media time, the same conversion SeekFromSlider uses, so
  // the labels name the time a seek would go to.
  FOldTimeVal = std::int64_t(shown) * SliderUnit;
  UpdateStatusLabels(false, true, current, FOldTimeVal, total);
}

void TMainForm::SkinSliderMouseUp(TSkinSlider* slider, TMouseButton button, int x) {
  const int kind = slider->Tag & 0xFF;
  if (button == mbLeft && (slider->Tag & kDragFlag)) {
    if (kind == 0 && x != slider->MyTag) SeekAtSliderX(slider, x);
    else if (kind == 1 || kind == 2) SliderVolumeOrBalance(slider);
    // Timecode generation starts again only if the graph reports that it is running; the zero
    // timeout asks for the state without waiting.
    OAFilterState state = State_Stopped;
    if (FIsTimecodeGen && FSession.FMediaControl && SUCCEEDED(FSession.FMediaControl->GetState(0, &state)) && state == State_Running)
      StartSmpteTimecode();
  }
  // Keeps the kind and drops the drag flag, whichever button was released. The cleared Hint lets
  // the next drag show its first tip even if the text is the same.
  slider->Tag &= 0xFF;
  slider->Hint.clear();
}

// The preview panel stands 5 pixels above the bar's outermost panel on the window.
void TMainForm::SkinSliderMouseEnter(TSkinSlider* slider) {
  // Only the seek bar has a preview. This sets the panel's height on the window;
  // DelaySliderThumbnail later changes x and keeps this y.
  if ((slider->Tag & 0xFF) != 0 || !SliderThumbnailPanel) return;
  TControl* outer = slider;
  while (outer->Parent() && outer->Parent() != FSkinRoot.get()) outer = outer->Parent();
  SliderThumbnailPanel->move(SliderThumbnailPanel->x(), outer->Top() - SliderThumbnailPanel->height() - 5);
}

void TMainForm::SkinSliderMouseLeave(TSkinSlider*) {
  // Forgets the pointed time, and stopping the timer cancels a preview still waiting for its
  // delay.
  FSliderThumbnailTime = -1;
  FSliderThumbnailCreated = false;
  if (SliderThumbnailPanel) SliderThumbnailPanel->hide();
  ThumbDelayTimer.stop();
}

// Centres the panel on the pointer: Left 20, X 150 and a 160 wide panel give x = 90. Each call
// restarts the 200 ms wait, so the timer fires once the pointer rests.
void TMainForm::DelaySliderThumbnail(int Left, int X, int Pos) {
  FSliderThumbnailTime = Pos;
  if (SliderThumbnailPanel)
    SliderThumbnailPanel->move(Left + X - SliderThumbnailPanel->width() / 2, SliderThumbnailPanel->y());
  ThumbDelayTimer.start(200);
}

// The time text of a seek message: the position and, with a known length, its percentage.
static QString SeekTimeText(std::int64_t seconds, std::int64_t total) {
  seconds = std::max<std::int64_t>(seconds, 0);
  QString text = SecondsToMinSecText(std::int32_t(seconds), true);
  // The total is in 100 ns units, so the seconds are scaled up to match: 1800 of a two-hour file
  // gives 25%.
  if (total > 0) text += QStringLiteral(" (%1%)").arg(seconds * 10000000 * 100 / total);
  return text;
}

// With ShowOnly the method displays the target time and does not seek. A DVD takes another path,
// because it is sought by whole seconds.
void TMainForm::SeekFromSlider(bool ShowOnly, std::int64_t Pos) {
  CloseBannerWebForm();
  if (FSession.FDvdControl || FSession.FDvdControl2) {
    // A DVD of unknown length, or one paused or stopped, gets neither the seek nor the message.
    if (FSession.FDVDTotalTime <= 0 || FSession.IsPausedMedia() || FSession.IsPausedStop()) return;
    const std::int64_t seconds = Pos / 10;
    if (ShowOnly) {
      LocalTextEffect(FormatMessageText(SeekingMsg, SeekTimeText(seconds, FSession.GetMediaTotalTime())) + FSession.KeyFrameIndexText, false,
                      false);
      return;
    }
    FSession.DvdPlayAtTime(seconds);
    return;
  }
  const std::int64_t time = Pos * SliderUnit;
  // The video transform learns the target time in both modes, before the message or the seek.
  if (TVideoTransform* trans = FSession.GetVideoTrans()) trans->FTimeCurrent = time;
  if (ShowOnly) {
    LocalTextEffect(FormatMessageText(SeekingMsg, SeekTimeText(time / 10000000, FSession.GetMediaTotalTime())) + FSession.KeyFrameIndexText,
                    false, false);
    return;
  }
  SeekPos(time, true, 0);
}
