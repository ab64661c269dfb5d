// The main window's 100 ms heartbeat: position and duration, the section repeat, the message
// label's timeout, sliders, trackbars and labels every 500 ms, mouse hiding, the skip-end and the
// off timer. Nothing here waits.
#include <QApplication>
#include <QMessageBox>
#include <QGuiApplication>
#include <QCursor>
#include <QDateTime>
#include <array>
#include <cmath>
#include <optional>
#include "controls/OutlineText.h"
#include "controls/SkinLabel.h"
#include "controls/SkinSlider.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/utils/ScopedRestore.h"
#include "platform/shell/ScreenSaver.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/Time.h"
#include "platform/win32/messages/WindowMessages.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "player/MainForm.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/window/WebSearchForms.h"
#include "video/presenters/BaseAllocator.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

namespace {
constexpr std::int64_t Second = 10000000;
constexpr UINT MsgMediaEndPost = 0x860;
constexpr int kSliderDragged = 0x100000;

// While it lives, a track bar's change handler takes it for no control at all (its kind, the
// Tag's low byte, reads 0), so a place the program shows on it is not taken for the user's seek.
class TTrackBarChangesMuted {
 public:
  explicit TTrackBarChangesMuted(TSkinSlider* bar) : FBar(bar), FKind(bar->Tag & 0xFF) { FBar->Tag &= ~0xFF; }
  ~TTrackBarChangesMuted() { FBar->Tag = (FBar->Tag & ~0xFF) | FKind; }
  TTrackBarChangesMuted(const TTrackBarChangesMuted&) = delete;
  TTrackBarChangesMuted& operator=(const TTrackBarChangesMuted&) = delete;

 private:
  TSkinSlider* FBar;
  int FKind;
};
}  // namespace

std::uint32_t TMainForm::Tick() const { return FTickClock ? FTickClock() : GetTickCount(); }

void TMainForm::StartHeartbeat() {
  IdleTimer.setInterval(100);
  IdleTimer.setTimerType(Qt::CoarseTimer);
  QObject::disconnect(&IdleTimer, nullptr, nullptr, nullptr);
  QObject::connect(&IdleTimer, &QTimer::timeout, [this] { IdleTimerTimer(); });
  IdleTimer.start();
}

void TMainForm::IdleTimerTimer() {
  const std::uint32_t now = Tick();
  try {
    KeepDialogsOnTop();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  if (!FSession.FHandle || FSession.MediaOpening || FSession.FIsGraphBuilding) return;
  try {
    if (FSession.FUseRepeat && FSession.FRepeatEnd != 0 && FSession.GetMediaCurrentTime() > FSession.FRepeatEnd) {
      ++FSession.FRepeatIndex;
      if (FSession.FRepeatCount > FSession.FRepeatIndex) FSession.MediaSeek(FSession.FRepeatStart, -1);
      else SetRepeatMode(203, 0);
    }
    UpdateRepeatWindow();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  try {
    // A typed channel number is tuned two seconds after its last digit.
    if (!FWDMChStr.isEmpty() && now - FWDMChTime >= 2000) WDMChannelEnter();
    // The message label's time is up.
    if (OutlineTextMsg && OutlineTextMsg->Tag != std::uint32_t(-1) && now - OutlineTextMsg->Tag > 2000) {
      OutlineTextMsg->hide();
      OutlineTextMsg->Tag = std::uint32_t(-1);
      if (TBaseAllocator* presenter = FSession.GetVMRAllocator()) {
        presenter->LoadMsgDIB(0, nullptr, RECT{0, 0, 0, 0});
        if (FSession.IsPausedMedia()) presenter->UpdateScreen();
      }
      for (TSkinLabel* label : FSkinLabelList) {
        if (label->Tag == 0x6012) label->SetCaption(QString());
        else if (label->Tag == 0x6013) label->SetCaption(FSession.FSkinTitle);
        else if (label->Tag == 0x6018) {
          TBCAutoLock l(&FSession.FSubLock);  // the caption put thread writes the slots
          label->SetCaption(!FSession.FCurrentNormalCaptionIndex[0].empty() ? FSession.FCurrentCaptionText[0] : FSession.FSkinTitle);
        }
      }
    }
    std::int64_t current = 0, total = 0;
    if (!FSession.DvdTimes(current, total) && FSession.FMediaSeeking) {
      total = FSession.GetMediaTotalTime();
      current = FSession.GetMediaCurrentTime();
      if (total == 0 && current == 0)
        current = (FSession.FOldTickCount == 0 ? FSession.FPassedMediaTime : std::int64_t(now) + FSession.FPassedMediaTime - FSession.FOldTickCount) * 10000;
    }
    FSession.FCaptionCurrentTime = current;
    PublishCaptionLayout();
    if (IdleTimerCount % 5 == 0) HeartbeatSlowSteps(current, total);
    if (QGuiApplication::overrideCursor() && !rect().contains(mapFromGlobal(CursorPos())))
      QGuiApplication::restoreOverrideCursor();
    if (IdleTimerCount < 0 || IdleTimerCount + 1 == 2147483647) IdleTimerCount = 0;
    ++IdleTimerCount;
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  try {
    const int second = FSecondOfDay ? FSecondOfDay() : QTime::currentTime().msecsSinceStartOfDay() / 1000;
    if (UseOffTimer && ShutdownTimerVal >= second - 60 && ShutdownTimerVal <= second) {
      UseOffTimer = false;
      ShutDownWithPrompt();
    }
    // The search bar goes away once the focus has left it.
    if (WebSearchPanelForm && WebSearchPanelForm->isVisible() && !WebSearchPanelForm->HoldsFocus())
      WebSearchPanelForm->hide();
    if (FSliderThumbnailCreated && FSliderThumbnailTime >= 0 && SliderThumbnailPanel) SliderThumbnailPanel->show();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

QPoint TMainForm::CursorPos() const { return FCursorPos ? FCursorPos() : QCursor::pos(); }

void TMainForm::HeartbeatSlowSteps(std::int64_t current, std::int64_t total) {
  const bool slow = IdleTimerCount % 15 == 0, twoSeconds = IdleTimerCount % 20 == 0;
  const bool secondTick = IdleTimerCount % 10 == 0;
  if (twoSeconds && MenuStateDirty) MainMenuPopup(nullptr);
  BufferingTitleStep();
  if (FSession.MediaOpening) return;
  StoreSoundLevels();
  if (TVideoTransform* trans = FSession.GetVideoTrans()) {
    trans->FTimeTotal = total;
    if (BtmMenuState != 1) trans->FTimeCurrent = current;  // 1: the user drags the on-video bar
    // A still pointer still lets the on-video bars hide and show.
    if (!isMinimized() && BtmMenuState == 0 && MainPanel)
      MainPanelMouseMove(false, MainPanel->mapFromGlobal(CursorPos()), Qt::NoModifier);
  }
  // A medium still downloading: once it is whole, its key frames are known.
  LONGLONG downloadTotal = 0, downloaded = 0;
  if (FSession.FOpenProgress) {
    if (FAILED(FSession.FOpenProgress->QueryProgress(&downloadTotal, &downloaded)) || downloadTotal <= 0) {
      FSession.FOpenProgress.Reset();
    } else if (downloaded >= downloadTotal) {
      FSession.LoadKeyFrames(FSession.FCurrentMediaFile);
      FSession.FOpenProgress.Reset();
    }
  }
  const std::int64_t divisor = SliderUnit;
  for (TSkinSlider* slider : FSkinSliderList) {
    switch (slider->Tag & 0xFF) {
      case 0: {
        if (slider->Tag & kSliderDragged) break;
        ShowOnSeekBar(slider, current, total);
        // The part already downloaded shows as the second bar.
        if (slider->Enabled()) {
          if (downloadTotal > 0 && downloaded < downloadTotal) {
            slider->AutoMax2 = false;
            slider->Max2 = int(std::llround(double(downloaded) / double(downloadTotal) * double(total) / double(divisor)));
          } else {
            slider->AutoMax2 = true;
          }
        }
        slider->Invalidate();
        break;
      }
      case 1:
        slider->SetPosition(VolumeLevel);
        slider->AutoMax2 = true;
        slider->Hint = FormatMessageText(VolumeHintStr, VolumeLevel);
        break;
      case 2:
        slider->SetPosition(FAudioBalance);
        slider->Hint = FormatMessageText(BalanceHintStr, 50 - FAudioBalance);
        break;
      default: break;
    }
  }
  UpdateTrackBars(current, total);
  // A growing AVI file waits when the picture catches up with its index.
  if (const std::optional<std::int64_t> index = GrowingAviIndexTime(); index && secondTick) {
    const std::int64_t left = (*index - current) / Second;
    if (left < 7) {
      LocalTextEffect(QStringLiteral("Left buffer: %1 Sec").arg(left), false, false);
      if (left < 3) PauseMedia();
    }
  }
  ShowTimeLabels(slow, current, total);
  UpdateSkinControlStates();
  ShowWebBackground();
  SeamlessSkipStep(current, total);
  InformationDisplayStep();
  TimedVisualisationStep();
  // A stream that names what it plays titles the window and its playlist entry.
  if (secondTick && FSession.FZuvGetTitle) {
    const QString title = FSession.FZuvGetTitle->GetTitle();
    if (!title.isEmpty()) {
      SetMediaTitle(FSession.FCurrentMediaFile, title);
      SetTitleLabel(title);
    }
  }
  HideStillMouse();
  // Bars revealed over a web or Flash background stay for five seconds unless the mouse moves.
  if (Tick() - FCheckSkinTopBottom >= 5000) CheckupSkinPanel();
  // Playing video keeps the screen saver and the monitor's power saving off.
  if (FPreventScrSave && !FSession.IsPausedStop() && FOldSkinMode != 3 && !FSession.FIsMinSize) RestartScreenSaverIdleTime();
  // The skip-end, intro play length and clip ranges end the medium here.
  if ((SkipEndPos > 0 && UseSkipEnd) || FSession.FStartRelPos != 0 || FSession.FEndRelPos != 0 || (SkipPlayLength > 0 && SkipStarModet == 2)) {
    if (!(UseSkipOnlyVideo && FOldSkinMode == 3)) {
      std::int64_t end = total;
      if (end > 0 && SkipStarModet == 2 && SkipPlayLength > 0) end = std::int64_t(SkipPlayLength) * Second;
      if (end > 0 && UseSkipEnd) end -= std::int64_t(SkipEndPos) * Second;
      if (end > 0 && current >= end) {
        SeekPos(end, true, -1);
        PostMessage(FSession.FHandle, MsgMediaEndPost, 0, 0);
      }
    }
  }
}

// Message boxes stay above the player; a window that came or went has the stay-on-top state
// applied again, and over a screen-wide player the other shown windows are raised above it.
void TMainForm::KeepDialogsOnTop() {
  // Menus and tooltips come and go with the pointer: they are no windows of the player's.
  int count = 0;
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget* w : windows) {
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip) continue;
    ++count;
    if (w->isVisible() && qobject_cast<QMessageBox*>(w)) w->raise();
  }
  if (count == FTopLevelCount) return;
  FTopLevelCount = count;
  TopMostProcess();
  if (!isMaximized() && !FIsFullScreen) return;
  for (QWidget* w : windows)
    if (w != this && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip &&
        w->objectName() != QStringLiteral("ToastForm"))
      w->raise();
}

void TMainForm::BufferingTitleStep() {
  // Only network sources report their buffering; the Windows Media reader has no stand-in here.
  LONG progress = -1;
  if (!FSession.FAMNetworkStatus || FAILED(FSession.FAMNetworkStatus->get_BufferingProgress(&progress))) return;
  if (progress >= 1 && progress <= 89) {
    if (FOldSkinTitle.isEmpty()) FOldSkinTitle = FSession.FSkinTitle;
    SetTitleLabel(QStringLiteral("Buffering: %1%").arg(progress));
  } else if (!FOldSkinTitle.isEmpty()) {
    SetTitleLabel(FOldSkinTitle);
    FOldSkinTitle.clear();
  }
}

// Joined files: the ending of each part but the last is skipped, into the next part's start
// (and past its opening when the skip-start mode asks).
void TMainForm::SeamlessSkipStep(std::int64_t current, std::int64_t total) {
  if (!FSession.FSeamlessControl || !UseOnSeamless) return;
  TRestore<std::atomic<bool>> keyFrames(FSession.KeyFrames->Loaded, false);
  TMyWideStrings* files = FSession.FSeamlessControl->GetFiles();
  const int parts = files ? files->GetCount() : 0;
  const int index = FSession.FSeamlessControl->GetCurrentIndex();
  if (index < 0 || index >= parts - 1 || total <= 0 || !UseSkipEnd) return;
  const std::int64_t next = FSession.FSeamlessControl->GetIndexDuration(index + 1);
  const std::int64_t boundary = next - std::int64_t(SkipEndPos) * Second;
  if (boundary > 0 && current >= boundary)
    SeekPos(next + (SkipStarModet == 1 ? std::int64_t(SkipStartPos) * Second : 0), true, -1);
}

void TMainForm::UpdateTrackBars(std::int64_t current, std::int64_t total) {
  bool overlayRead = false;
  int overlay[5] = {750, 10000, 0, 10000, 1};
  for (TSkinSlider* bar : FSkinTrackBarList) {
    const int kind = bar->Tag & 0xFF;
    auto set = [bar](int position, const QString& hint) {
      bar->SetPosition(position);
      bar->Hint = hint;
    };
    auto percent = [](double value) { return FormatMessageText(QStringLiteral("%.1n%%"), value); };
    if ((kind >= 15 && kind <= 18) || kind == 32) {
      if (!overlayRead) {
        overlayRead = true;
        TOptionAreaKey key;
        if (key.Open()) {
          const char16_t* names[] = {u"OverlayBrightness", u"OverlayContrast", u"OverlayHUE", u"OverlaySaturation",
                                     u"OverlayGamma"};
          for (int i = 0; i < 5; ++i) overlay[i] = key.Integer(QString::fromUtf16(names[i]), overlay[i]);
        }
      }
    }
    switch (kind) {
      case 1: set(VolumeLevel, FormatMessageText(VolumeHintStr, VolumeLevel)); break;
      case 2: set(FAudioBalance, FormatMessageText(BalanceHintStr, 50 - FAudioBalance)); break;
      case 3: ShowOnSeekTrackBar(bar, current, total); break;
      case 4: set(AudioAmp, percent(AudioAmp / 10.0)); break;
      case 15: set(overlay[0], percent(overlay[0] / 7.5)); break;
      case 16: set(overlay[1], percent(overlay[1] / 100.0)); break;
      case 17: set(overlay[2], percent((overlay[2] + 180) / 1.8)); break;
      case 18: set(overlay[3], percent(overlay[3] / 100.0)); break;
      case 32: set(overlay[4], QString::number(overlay[4])); break;
      case 19: set(LumOffset, percent((LumOffset + 256) / 2.56)); break;
      case 20: set(LumGain, percent(LumGain / 1.28)); break;
      case 21: set(HUE, percent((HUE + 180) / 1.8)); break;
      case 31: set(GammaCorrection, percent(GammaCorrection / 1.8)); break;
      case 22: set(Saturation, percent(Saturation / 0.64)); break;
      case 23: set(AudioPitch, percent(AudioPitch / 10.0)); break;
      default:
        if (kind >= 5 && kind <= 14) {
          const int position = qRound(EqualizerBands[kind - 5]);
          set(position, FormatMessageText(QStringLiteral("%.1ndB"), position / 10.0));
        }
        break;
    }
  }
}

void TMainForm::HideStillMouse() {
  const QPoint p = CursorPos();
  const int second = FSecondOfDay ? FSecondOfDay() : QTime::currentTime().msecsSinceStartOfDay() / 1000;
  QWidget* under = QApplication::widgetAt(p);
  const bool overVideo = MainPanel && under && (under == MainPanel || MainPanel->isAncestorOf(under));
  const bool inside = rect().contains(mapFromGlobal(p));
  // The still time counts from the pointer's last move: a tick of the heartbeat that only finds
  // too little time passed leaves the count running.
  const bool still = p == FOldMousePos && overVideo && inside && FHideMouse;
  if (still && !FIsHideMouse && second - FOldMouseTime > 2) {
    FIsHideMouse = true;
    if (MainPanel) MainPanel->setCursor(Qt::BlankCursor);
  } else if (!still) {
    FOldMouseTime = second;
    if (FIsHideMouse && (std::abs(p.x() - FOldMousePos.x()) > 10 || std::abs(p.y() - FOldMousePos.y()) > 10)) {
      FIsHideMouse = false;
      if (MainPanel) MainPanel->unsetCursor();
    }
  }
  FOldMousePos = p;
}

// The seek bar's length, place and section marks; it is off while the medium has no length.
void TMainForm::ShowOnSeekBar(TSkinSlider* slider, std::int64_t current, std::int64_t total) {
  const bool enabled = total / SliderUnit > 0;
  slider->SetEnabled(enabled);
  if (!enabled) return;
  slider->Max = int(total / SliderUnit);
  slider->SetPosition(int(current / SliderUnit));
  slider->Mark1 = int(FSession.FRepeatStart / SliderUnit);
  slider->Mark2 = int(FSession.FRepeatEnd / SliderUnit);
  slider->VisibleMark = true;
}

// A seek track bar, unless the user holds it; its change handler must not seek meanwhile.
void TMainForm::ShowOnSeekTrackBar(TSkinSlider* bar, std::int64_t current, std::int64_t total) {
  if (bar->MyTag != 0) return;
  TTrackBarChangesMuted muted(bar);
  bar->Max = int(total / SliderUnit);
  bar->SetPosition(int(current / SliderUnit));
}

std::optional<std::int64_t> TMainForm::GrowingAviIndexTime() const {
  if (!FSession.FOpenProgress || !FSession.FAVIMediaSource) return std::nullopt;
  auto avi = QueryAs<IZuvAVIMediaSource>(FSession.FAVIMediaSource.Get());
  if (!avi) return std::nullopt;
  return avi->GetIndexTime();
}

// The time labels show beside the position the total, how far a growing AVI file's index
// reaches, or for two seconds the time the pointer showed on the seek bar (a preview).
void TMainForm::ShowTimeLabels(bool slow, std::int64_t current, std::int64_t total) {
  if (total == 0) return UpdateStatusLabels(slow, false, current, 0, 0);
  const bool preview = FOldTimeTick != 0 && Tick() - FOldTimeTick <= 2000;
  const std::int64_t shown = preview ? FOldTimeVal : GrowingAviIndexTime().value_or(total);
  UpdateStatusLabels(slow, preview, current, shown, total);
}

// A seek shows its new place on the bars and the time labels at once, not half a second later
// with the heartbeat's next slow step.
void TMainForm::ShowSoughtPosition() {
  if (FSession.MediaOpening || FSession.FIsGraphBuilding) return;
  std::int64_t current = 0, total = 0;
  if (!FSession.DvdTimes(current, total)) {
    if (!FSession.FMediaSeeking) return;
    total = FSession.GetMediaTotalTime();
    current = FSession.GetMediaCurrentTime();
  }
  for (TSkinSlider* slider : FSkinSliderList) {
    if ((slider->Tag & 0xFF) != 0 || (slider->Tag & kSliderDragged)) continue;
    ShowOnSeekBar(slider, current, total);
    slider->Invalidate();
  }
  for (TSkinSlider* bar : FSkinTrackBarList)
    if ((bar->Tag & 0xFF) == 3) ShowOnSeekTrackBar(bar, current, total);
  if (TVideoTransform* trans = FSession.GetVideoTrans(); trans && BtmMenuState != 1) trans->FTimeCurrent = current;
  ShowTimeLabels(false, current, total);
}

// The volume, the level a mute goes back to and the balance reach the settings soon after they
// change, as the menus' switches do, and not only at a close or the medium's end: a crash keeps
// them too. What the settings gave is taken when the window first shows.
void TMainForm::StoreSoundLevels() {
  const std::array<int, 3> levels{VolumeLevel, FOldVolume, FAudioBalance};
  if (!FStoredSoundLevels) FStoredSoundLevels = levels;
  if (levels == *FStoredSoundLevels) return;
  TOptionAreaKey area;
  if (!area.Open(true)) return;
  Guarded(Q_FUNC_INFO, [&] { FSession.WriteSoundLevels(FOldVolume, FAudioBalance); });
  FStoredSoundLevels = levels;
}
