#pragma once
// What the caption put thread times and places subtitles with. One rule: the subtitle lock
// (FSubLock) guards the models, the slot state and the layout; the atomics are read without it.
// The put thread reads the session only: the window publishes what it needs of the screen into
// Layout from its heartbeat and with every redraw request.
#include <QRect>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include "foundation/misc/ZuvMisc.h"
#include "platform/dshow/BCSync.h"
#include "subtitles/SmiAnalysis.h"

// The caption output's follow-up for the user-interface thread (wParam 1, lParam the step).
constexpr UINT MsgCaptionFollowUp = 0x88D;

// The screen as the caption output places captions on it.
struct TCaptionLayout {
  // The video's size and its size on screen (after the aspect).
  int VideoWidth = 0, VideoHeight = 0, VideoPixWidth = 0, VideoPixHeight = 0;
  // The video panel's client size, and where in it the video is drawn (empty before it is known).
  int PanelWidth = 0, PanelHeight = 0;
  QRect VideoRect;
  bool FullScreen = false;
  int PersistScreen = 0;
  // The height of the skin's bars docked at the bottom and shown, which lift a bottom caption.
  int BottomBars = 0;

  // The video's place, else the whole panel.
  QRect VideoArea() const { return VideoRect.width() > 0 && VideoRect.height() > 0 ? VideoRect : QRect(0, 0, PanelWidth, PanelHeight); }
};

struct TCaptionTiming {
  TBCCritSec FSubLock;
  // The subtitle models: the base model and the extra ones (1-based in GetSmiAnalysis); the one
  // slot 0 shows (FSmiIndex, 0 the base model); the caption render filters' models by the
  // filter's address, as indexes into FSmiList.
  std::unique_ptr<TSmiAnalysis> FBaseSmiAnalysis;
  std::vector<std::unique_ptr<TSmiAnalysis>> FSmiList;
  int FSmiIndex = 0;
  std::map<std::intptr_t, std::size_t> FFilterSmiIndex;
  // The playback time captions follow, and the offsets (ms) of all subtitles and of the second
  // and third ones.
  std::atomic<std::int64_t> FCaptionCurrentTime{0};
  std::atomic<int> FSamiSyncPos{0}, FSeamlessSyncPos{0};
  std::atomic<int> FSecSamiSyncPos{0};
  // The preferred subtitle classes ("CaptionDefLang2") as the put thread uses them.
  QString FPutCaptionDefLang;
  // What each caption slot shows now.
  std::array<QString, 3> FCurrentCaptionText;
  std::array<TCaptionStyleList, 3> FCurrentColorList;
  std::array<std::vector<std::int32_t>, 3> FCurrentNormalCaptionIndex, FCurrentForceCaptionIndex;
  // The caption mode of each slot's subtitle model as last put (-1 none), for the streaming thread.
  std::array<std::atomic<int>, 3> FCaptionModelModes{-1, -1, -1};
  TCaptionLayout Layout;

  // index -1: the model slot 0 shows; 0 the base model; 1.. the extra models. A number beyond the
  // models gives the base model only when forced.
  TSmiAnalysis* GetSmiAnalysis(int index, bool force);
  // Asked per frame on the streaming thread: the caption output keeps the answer, so the models
  // (changed under the subtitle lock) are not read there.
  int CaptionModelMode(int slot) const {
    return slot >= 0 && slot < 3 ? FCaptionModelModes[std::size_t(slot)].load() : -1;
  }
  void SetCaptionModelMode(int slot, int mode) {
    if (slot >= 0 && slot < 3) FCaptionModelModes[std::size_t(slot)] = mode;
  }
};
