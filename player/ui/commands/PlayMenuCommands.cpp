// The playback menu's handler: play and pause, stop, frame steps, files, speed, play modes, skips,
// sync and the switches of that menu. Seek and repeat Tags go to the seek commands.
#include <QFileInfo>
#include <cmath>
#include "audio/transform/AudioTransform.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "video/presenters/BaseAllocator.h"
#include "foundation/utils/CaughtErrors.h"

// Carries out the playback menu's commands. PlayMenuClick takes the Tag of the clicked item, runs
// the matching command and, for a switch, flips a member, shows its text and writes the new value
// to the option key. Tags without a case of their own go on to the seek, caption or repeat
// commands. Speed changes and frame steps have their own methods, because several Tags lead to
// each. FrameStepBusy is set while a step by seeking is under way, and a second one that arrives
// meanwhile is dropped.
bool FrameStepBusy = false;

namespace {

// The index is clamped, so a setting outside the list still gives a text: with three entries, 7
// gives the last and -1 the first. A bool works as an index too, false for entry 0 and true for
// entry 1. The list must not be empty.
template <std::size_t N>
const QString& Entry(const std::array<QString, N>& list, int index) {
  return list[std::size_t(std::clamp(index, 0, int(N) - 1))];
}

// If the key cannot be opened the value is not stored and nobody is told; the member the caller
// changed keeps its new value.
void WriteBoolSetting(const QString& name, bool value) {
  TOptionAreaKey key;
  if (key.Open(true)) key.WriteBool(name, value);
}

void WriteIntSetting(const QString& name, int value) {
  TOptionAreaKey key;
  if (key.Open(true)) key.WriteInteger(name, value);
}

}  // namespace

// Writes the whole group, whichever value changed, so the skip switches and the skip dialog can
// share it.
void TMainForm::SaveSkipSettings() {
  TOptionAreaKey key;
  if (!key.Open(true)) return;
  key.WriteInteger(QStringLiteral("SkipStartPos"), SkipStartPos);
  key.WriteInteger(QStringLiteral("SkipPlayLength"), SkipPlayLength);
  key.WriteInteger(QStringLiteral("SkipEndPos"), SkipEndPos);
  key.WriteInteger(QStringLiteral("SkipStarModet"), SkipStarModet);
  key.WriteBool(QStringLiteral("UseSkipEnd"), UseSkipEnd);
  key.WriteBool(QStringLiteral("UseSkipOnlyVideo"), UseSkipOnlyVideo);
  key.WriteBool(QStringLiteral("UseOnSeamless"), UseOnSeamless);
}

// Speed is counted in thousandths, 1000 being normal. A Delta of 0 goes back to normal and 1 takes
// the configured speed, so neither can serve as a real step; other values are added to the current
// speed.
void TMainForm::SetPlaySpeed(int Delta) {
  int speed = Delta == 0 ? 1000 : Delta == 1 ? AudioPitchConfig : AudioPitch + Delta;
  // Speeds from 951 to 1049 become exactly 1000, so stepping finds normal speed again: 1080 - 50 =
  // 1030 gives 1000. A step of 50 from 1000 lands on 950 or 1050, just outside; a smaller one
  // would be pulled straight back.
  if (speed > 950 && speed < 1050) speed = 1000;
  speed = std::clamp(speed, 10, 4000);
  AudioPitch = speed;
  WriteIntSetting(QStringLiteral("AudioPitch"), speed);
  // The rate of the graph is set here just when there is no audio transform; 1050 becomes a rate
  // of 1.05.
  if (!FSession.FMediaAudioTrans && FSession.FMediaSeeking) FSession.FMediaSeeking->SetRate(speed / 1000.0);
  LocalTextEffect(FormatMessageText(ZogSuttleMsg, speed / 10), false, false);
}

// Forward normally uses the graph's own frame step. Backward, and forward when FrameIs1Skip is set
// for a file that is not ts, tp or mts, seeks by the length of one frame instead.
void TMainForm::FrameStep(bool forward) {
  if (forward) {
    const QString ext = QFileInfo(FSession.FCurrentMediaFile).suffix().toLower();
    const bool transport = ext == QStringLiteral("ts") || ext == QStringLiteral("tp") || ext == QStringLiteral("mts");
    if (!FrameIs1Skip || transport) {
      if (FSession.FVideoFrameStep && FSession.FVideoFrameStep->CanStep(0, nullptr) == S_OK) {
        FSession.FVideoFrameStep->Step(1, nullptr);
        LocalTextEffect(QString(), false, false);
      }
      // Leaves even when the graph could not step, so this way never falls through to the seek.
      return;
    }
  }
  if (FrameStepBusy || !FSession.FMediaSeeking) return;
  FrameStepBusy = true;
  try {
    if (!FSession.IsPausedMedia()) PauseMedia();
    const std::int64_t total = FSession.GetMediaTotalTime();
    const std::int64_t current = FSession.GetMediaCurrentTime();
    // Frame length in units of 100 ns, from the rate rounded to three decimals: 25 gives 400000
    // and 23.976 gives 417083. A rate that is zero, or rounds to zero, would divide by zero and
    // takes 400000 instead.
    const double fps = std::round(FSession.MediaFrameRate * 1000.0) / 1000.0;
    const std::int64_t duration = FSession.MediaFrameRate != 0 && fps != 0 ? std::int64_t(10000000.0 / fps) : 400000;
    std::int64_t target = forward ? current + duration : current - duration;
    // A forward step beyond the end is refused, but not when the total is under 5 seconds, which
    // includes a total of 0.
    if (!(forward && target > total && total >= 50000000)) {
      if (MainPanel) MainPanel->setVisible(false);
      // Added after the end check, because current and total are compared without this start
      // offset.
      target += FSession.FStartRelPos;
      FSession.FMediaSeeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
      if (FSession.FMediaAllocator) FSession.FMediaAllocator->UpdateScreen();
      update();
      LocalTextEffect(QString(), false, false);
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  // Reached after an exception as well, since the catch above swallows it. Otherwise the panel
  // would stay hidden and the flag would block later seek steps.
  if (MainPanel) MainPanel->setVisible(true);
  FrameStepBusy = false;
}

void TMainForm::PlayMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  // The item can be a copy in a popup that goes while the commands below pump messages: what
  // is needed of it is read now.
  const int senderTag = Sender->Tag;
  const QString senderName = Sender->Name, senderCaption = Sender->Caption;
  int tag = senderTag;
  CloseBannerWebForm();
  switch (tag) {
    case 0: BtmMenuProcess(1, FSession.GetVideoTrans()); break;
    case 1: BtmMenuProcess(3, FSession.GetVideoTrans()); break;
    case 2: FrameStep(true); break;
    case 2222: FrameStep(false); break;
    case 3: BtmMenuProcess(4, FSession.GetVideoTrans()); break;
    case 4: BtmMenuProcess(5, FSession.GetVideoTrans()); break;
    case 18:
    case 21: SetPlaySpeed(-50); break;
    case 19:
    case 22: SetPlaySpeed(0); break;
    case 20:
    case 23: SetPlaySpeed(50); break;
    case 24: SetPlaySpeed(1); break;
    case 100:
    case 101:
    case 102:
    case 103:
    case 1100:
    case 1104:
    // 100 to 103 stand for modes 0 to 3, while modes 4 and 5 come as 1104 and 1105 because 104 and
    // 105 belong to the next group. 1100 cycles: mode 2 gives 103 and so 3, mode 5 gives 100 and
    // so 0. Choosing the mode already set goes back to 0.
    case 1105: {
      const int current = GetPlayNextMode();
      if (tag == 1100) tag = current == 5 ? 100 : 100 + current + 1;
      if (tag > 1000) tag -= 1000;
      const int wanted = tag - 100;
      SetPlayNextMode(wanted == current ? 0 : wanted);
      LocalTextEffect(Entry(PlayNextModeMsg, GetPlayNextMode()), false, false);
      tag = senderTag;
      break;
    }
    case 104:
    case 105:
    case 106:
    case 107:
    case 108:
    case 109:
    // Same scheme with 104 to 109 for operations 0 to 5, and 1200 to cycle: 1 gives 106 and so 2,
    // 5 gives 104 and so 0.
    case 1200: {
      const int current = GetCompOperation();
      if (tag == 1200) tag = current == 5 ? 104 : 104 + current + 1;
      const int wanted = tag - 104;
      SetCompOperation(wanted == current ? 0 : wanted);
      LocalTextEffect(Entry(CompOperationMsg, GetCompOperation()), false, false);
      tag = senderTag;
      break;
    }
    case 220:
      AudioUseDSPTempo = !AudioUseDSPTempo;
      WriteBoolSetting(QStringLiteral("AudioUseDSPTempo"), AudioUseDSPTempo);
      LocalTextEffect(Entry(AudioUseTempoMsg, AudioUseDSPTempo), false, false);
      break;
    case 221:
      FAudioUsePitch = !FAudioUsePitch;
      WriteBoolSetting(QStringLiteral("FAudioUsePitch"), FAudioUsePitch);
      LocalTextEffect(Entry(AudioUsePitchMsg, FAudioUsePitch), false, false);
      break;
    case 300:
    case 301:
      // From 0, Tag 300 sets 1 and 301 sets 2. When a mode is set, either item clears it.
      SkipStarModet = SkipStarModet == 0 ? tag - 299 : 0;
      LocalTextEffect(Entry(StartSkipModeMsg, SkipStarModet), false, false);
      SaveSkipSettings();
      break;
    case 302:
      UseSkipEnd = !UseSkipEnd;
      LocalTextEffect(Entry(UseEndSkipMsg, UseSkipEnd), false, false);
      SaveSkipSettings();
      break;
    case 303:
      ShowAutoSkipDialog();
      SaveSkipSettings();
      break;
    case 400:
      FSaveFilePosition = !FSaveFilePosition;
      LocalTextEffect(Entry(SaveFilePositionMsg, FSaveFilePosition), false, false);
      WriteBoolSetting(QStringLiteral("SaveFilePosition"), FSaveFilePosition);
      break;
    case 401:
      UseAVIKeyFrame = !UseAVIKeyFrame;
      LocalTextEffect(Entry(UseAVIKeyFrameMsg, UseAVIKeyFrame), false, false);
      WriteBoolSetting(QStringLiteral("UseAVIKeyFrame"), UseAVIKeyFrame);
      break;
    case 403:
      UseDirKeyFrame = !UseDirKeyFrame;
      LocalTextEffect(Entry(UseAVIKeyFrameKeyMsg, UseDirKeyFrame), false, false);
      WriteBoolSetting(QStringLiteral("UseDirKeyFrame"), UseDirKeyFrame);
      break;
    case 404:
      UseOffTimer = !UseOffTimer;
      // Shows the caption copied at the top, and just on switching on; switching off is silent.
      if (UseOffTimer) LocalTextEffect(senderCaption, false, false);
      WriteBoolSetting(QStringLiteral("UseOffTimer"), UseOffTimer);
      break;
    case 450: ShowPlayPositionWindow(); break;
    case 500: ShowAVResyncDialog(); break;
    case 4000:
    case 4001:
    case 4002:
      OpenWithFileMode = tag - 4000;
      LocalTextEffect(Entry(OpenWithFileModeMsg, OpenWithFileMode), false, false);
      WriteIntSetting(QStringLiteral("OpenWithFileMode"), OpenWithFileMode);
      break;
    case 4003:
      FindPrevNextFile = !FindPrevNextFile;
      LocalTextEffect(Entry(FindPrevNextFileMsg, FindPrevNextFile), false, false);
      WriteBoolSetting(QStringLiteral("FindPrevNextFile"), FindPrevNextFile);
      break;
    case 5000:
    case 5001:
    case 5002:
    case 5003:
    case 5004:
    case 5005: {
      static const int steps[] = {-500, 500, -50, 50, -5, 5};
      // The Tag picks the step, so 5000 takes 500 off and 5003 adds 50. The sum is not written to
      // the option key here.
      AudioSyncDelay += steps[tag - 5000];
      LocalTextEffect(FormatMessageText(AVSyncValueMsg, int(AudioSyncDelay)), false, false);
      break;
    }
    default:
      if ((tag >= 5 && tag <= 12)) SeekStepCommand(tag);
      else if (tag == 13 || tag == 14) CaptionStepCommand(tag);
      else RepeatCommand(tag);
      break;
  }
  // With adding-up seeks on, waiting messages are handled and the idle timer's work is run at once
  // with its count at zero. This follows every command, not just the seeks.
  if (UseIncSeeking) {
    ProcessAllMessages();
    IdleTimerCount = 0;
    IdleTimerTimer();
    ProcessAllMessages();
  }
  tag = senderTag;
  // The play and stop style Tags 0 and 1, the first pair of seek steps and the speed Tags are left
  // out of the click log.
  if (tag != 0 && tag != 1 && tag != 5 && tag != 6 && !(tag >= 18 && tag <= 24)) MenuClickLog(senderName);
}
