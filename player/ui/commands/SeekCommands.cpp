// Seeking and the A-B section repeat: the user-side seek, the playback menu's seek steps (with
// quick presses adding up), jumps to subtitle entries, and the repeat commands.
#include "foundation/general/TextHelpers.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/Time.h"
#include "player/MainForm.h"
#include "subtitles/SmiAnalysis.h"

namespace {
// Moves the playback position and keeps the A-B section that playback repeats. Times are counted
// in units of 100 ns, so a second is 10000000, while subtitle times are in milliseconds and are
// multiplied by 10000. The seeks here pass through SeekPos, which also refreshes the shown
// position. RepeatCommand turns menu Tags into section changes, mostly through SetRepeatMode, and
// the caption steps move the section along when repeat is on. The subtitle index is shared under
// FSubLock, so it is copied out, used and written back.
constexpr std::int64_t Second = 10000000;
}

void TMainForm::SeekPos(std::int64_t xPos, bool IsAbs, int Direction) {
  FSession.SeekPos(xPos, IsAbs, Direction);
  ShowSoughtPosition();
}

// Adds up quick presses: three steps of 5 seconds, each within 400 ms of the one before, return 5,
// 10 and 15. A longer pause starts again from the single step.
int TMainForm::AccumulateSeekStep(int step) {
  if (!UseIncSeeking) {
    FSumTimeVal = 0;
    return step;
  }
  const std::uint32_t now = Tick();
  // The unsigned difference stays right when the tick counter wraps around. The 400 ms run from
  // the last press, not from the first.
  if (now - FSumTimeTick > 400) FSumTimeVal = step;
  else FSumTimeVal += step;
  FSumTimeTick = now;
  // Presses that cancel out, such as +5 and then -5, would give a seek of 0; the single step is
  // returned so that the press still moves.
  return FSumTimeVal != 0 ? FSumTimeVal : step;
}

QString TMainForm::SeekProgressText() {
  const std::int64_t total = FSession.GetMediaTotalTime();
  // Without a known length there is no percentage to show, and the division below would be by
  // zero.
  if (total <= 0) return {};
  const std::int64_t c = std::max<std::int64_t>(FSession.GetMediaCurrentTime(), 0);
  const std::int64_t secs = c / Second;
  // At 3725 seconds of 7450 this gives 01:02:05 / 50%.
  return QString::asprintf(" - [%.2lld:%.2lld:%.2lld / %lld%%]", secs / 3600, secs / 60 % 60, secs % 60,
                           c * 100 / total);
}

void TMainForm::SeekStepCommand(int tag) {
  // Tags 5 to 12 come in pairs, odd for back and even for forward: 8 gives index 1, so Play2ndSec
  // forward. The caller must keep to that range, as the index is not checked.
  const int sizes[] = {Play1stSec, Play2ndSec, Play3rdSec, Play4thSec};
  const bool forward = tag % 2 == 0;
  const int seconds = sizes[(tag - 5) / 2] * (forward ? 1 : -1);
  const int stepSecs = AccumulateSeekStep(seconds);
  const std::int64_t step = std::int64_t(stepSecs) * Second;
  if (forward) {
    const std::int64_t total = FSession.GetMediaTotalTime();
    // A forward step beyond the end is dropped without a text. Lengths under 5 seconds, 0
    // included, are not held to this.
    if (!(FSession.GetMediaCurrentTime() + step <= total || total < 5 * Second)) return;
    SeekPos(step, false, 1);
  } else {
    SeekPos(step, false, -1);
  }
  // Shows the added-up step, not the size of the single press.
  LocalTextEffect(SecondsToMinSecText(std::abs(stepSecs), false) + PlaySeekMsg[forward ? 1 : 0] +
                      SeekProgressText() + FSession.KeyFrameIndexText,
                  false, false);
}

void TMainForm::CaptionStepCommand(int tag) {
  TSmiAnalysis* smi = GetSmiAnalysis(-1, false);
  if (!smi) return;
  TSmiArrayOfInt index;
  {
    TBCAutoLock l(&FSession.FSubLock);
    // Copied so that the lock is not held during the seek; the moved index is written back under
    // the lock at the end.
    index = FSession.FCurrentForceCaptionIndex[0];
  }
  const std::int64_t offset = FSession.FSamiSyncPos + FSession.FSeamlessSyncPos;
  // Entry time plus both sync offsets, from milliseconds to 100 ns: 2000 ms with an offset of -500
  // gives 15000000.
  auto time = [&](std::int32_t ms) { return (ms + offset) * 10000; };
  const std::int64_t total = FSession.GetMediaTotalTime();
  auto seekExact = [&](std::int64_t t) {
    // Set around this one seek and cleared after it, so that ordinary seeks are not affected.
    FSession.ExactSeekOnce = true;
    SeekPos(t, true, -1);
    FSession.ExactSeekOnce = false;
  };
  if (tag == 13) {
    // Read before GetPrevTime moves the index: the present entry's start becomes the end of the
    // section, which then covers the previous entry.
    if (FSession.FUseRepeat) FSession.FRepeatEnd = time(smi->GetCurrentTime(index));
    const std::int32_t prev = smi->GetPrevTime(index);
    const std::int64_t t = time(prev);
    if (prev > 0 && t > 0) {
      LocalTextEffect(CaptionGotoMsg[0], false, false);
      seekExact(t);
      if (FSession.FUseRepeat) {
        FSession.FRepeatStart = t;
        FSession.FRepeatCount = CapRepeatCnt;
        FSession.FRepeatIndex = 0;
      }
    }
  } else {
    const std::int32_t next = smi->GetNextTime(index, false);
    const std::int64_t t = time(next);
    if (next > 0 && t > 0 && (t <= total || total < 5 * Second)) {
      LocalTextEffect(CaptionGotoMsg[1], false, false);
      seekExact(t);
      if (FSession.FUseRepeat) {
        FSession.FRepeatStart = t;
        // A copy, because looking up the following entry moves the index it is given, and index
        // has to stay on the entry just sought. If nothing follows, the old end is kept.
        TSmiArrayOfInt after = index;
        const std::int32_t following = smi->GetNextTime(after, false);
        if (following > 0) FSession.FRepeatEnd = time(following);
        FSession.FRepeatCount = CapRepeatCnt;
        FSession.FRepeatIndex = 0;
      }
    }
  }
  TBCAutoLock l(&FSession.FSubLock);
  FSession.FCurrentForceCaptionIndex[0] = index;
}

// 201 sets the start, 202 the end, and 203 switches repeat on or off and ignores pp. Switching on
// also jumps to the start. Without a known length nothing is changed, but the repeat window is
// still refreshed.
void TMainForm::SetRepeatMode(int mode, std::int64_t pp) {
  if (FSession.GetMediaTotalTime() > 0) {
    switch (mode) {
      case 201:
        FSession.FRepeatStart = pp;
        LocalTextEffect(FormatMessageText(RepeatStartMsg, FormatPlayTime(pp / Second, false, false)), false, false);
        break;
      case 202:
        FSession.FRepeatEnd = pp;
        LocalTextEffect(FormatMessageText(RepeatEndMsg, FormatPlayTime(pp / Second, false, false)), false, false);
        break;
      case 203:
        FSession.FUseRepeat = !FSession.FUseRepeat;
        FSession.FRepeatIndex = 0;
        if (FSession.FUseRepeat) {
          LocalTextEffect(UseRepeatOnMsg, false, false);
          SeekPos(FSession.FRepeatStart, true, -1);
        } else {
          LocalTextEffect(UseRepeatOffMsg, false, false);
        }
        break;
      default: break;
    }
  }
  UpdateRepeatWindow();
}

void TMainForm::RepeatCommand(int tag) {
  const std::int64_t total = FSession.GetMediaTotalTime();
  switch (tag) {
    case 114:
      if (FSession.FRepeatStart > 0) {
        FSession.ExactSeekOnce = true;
        SeekPos(FSession.FRepeatStart, true, -1);
        FSession.ExactSeekOnce = false;
      }
      return;
    case 15:
    case 16:
    case 17:
      LocalTextEffect(PlaySeekMsg[std::size_t(tag - 13)], false, false);
      SeekPos(tag - 15, false, -1);
      return;
    case 200: ShowRepeatWindow(); return;
    case 201:
    case 202:
    case 203: {
      if (total <= 0) return;
      std::int64_t p = FSession.GetMediaCurrentTime();
      // An end set before the start swaps the two: with the start at 50 s and the position at 30
      // s, the section becomes 30 to 50 s.
      if (tag == 202 && FSession.FRepeatStart > p) std::swap(FSession.FRepeatStart, p);
      FSession.FRepeatCount = NorRepeatCnt;
      // With AutoRepeatStart, setting the end also switches repeat on. If repeat is already
      // running, the same command leaves the end alone and just switches it off.
      if (!(tag == 202 && AutoRepeatStart && FSession.FUseRepeat)) SetRepeatMode(tag, p);
      if (tag == 202 && AutoRepeatStart) SetRepeatMode(203, 0);
      return;
    }
    case 210: {
      if (total <= 0) return;
      // Switched off first, because the 203 at the end is a toggle and has to turn it on. The
      // section is the last FastRepeatTime seconds up to now.
      if (FSession.FUseRepeat) SetRepeatMode(203, 0);
      const std::int64_t p = FSession.GetMediaCurrentTime();
      SetRepeatMode(201, p - std::int64_t(FastRepeatTime) * 1000 * 10000);
      SetRepeatMode(202, p);
      FSession.FRepeatCount = FastRepeatCnt;
      SetRepeatMode(203, 0);
      return;
    }
    case 211: {
      if (total <= 0 || FSession.FUseRepeat || FSession.FRepeatEnd <= 0) return;
      // Moves on to the next section, from the old end to the present position: an end at 20 s
      // with the position at 35 s gives 20 to 35 s.
      FSession.FRepeatStart = FSession.FRepeatEnd;
      const std::int64_t p = FSession.GetMediaCurrentTime();
      if (FSession.FRepeatStart < p) {
        SetRepeatMode(202, p);
        FSession.FRepeatCount = NorRepeatCnt;
        if (AutoRepeatStart) SetRepeatMode(203, 0);
      }
      return;
    }
    case 212: AutoRepeatStart = !AutoRepeatStart; return;
    case 280: {
      if (total <= 0) return;
      if (FSession.FUseRepeat) {
        FSession.FUseRepeat = false;
        // Zero counts as not set, so the jump to the start and the next-section command do nothing
        // until new points are chosen.
        FSession.FRepeatStart = FSession.FRepeatEnd = 0;
        LocalTextEffect(UseRepeatOffMsg, false, false);
        return;
      }
      TSmiAnalysis* smi = GetSmiAnalysis(-1, false);
      TSmiArrayOfInt index;
  {
    TBCAutoLock l(&FSession.FSubLock);
    index = FSession.FCurrentForceCaptionIndex[0];
  }
      const std::int64_t offset = FSession.FSamiSyncPos + FSession.FSeamlessSyncPos;
      const std::int32_t current = smi ? smi->GetCurrentTime(index) : -1;
      FSession.FRepeatStart = (current + offset) * 10000;
      // Without subtitles, or with a start before zero, the section is the next 10 seconds from
      // the present position.
      if (!smi || FSession.FRepeatStart < 0) {
        FSession.FRepeatStart = FSession.GetMediaCurrentTime();
        FSession.FRepeatEnd = FSession.FRepeatStart + 10 * Second;
      } else {
        // Unless FCaptionMode is 1, the section runs 200 ms into the next entry: one at 8000 ms
        // with no offset ends it at 82000000.
        const std::int64_t e = smi->FCaptionMode == 1 ? 0 : 200;
        FSession.FRepeatEnd = (smi->GetNextTime(index, true) + offset + e) * 10000;
      }
      FSession.FUseRepeat = true;
      FSession.FRepeatCount = CapRepeatCnt;
      FSession.FRepeatIndex = 0;
      LocalTextEffect(UseRepeatOnMsg, false, false);
      return;
    }
    default: return;
  }
}
