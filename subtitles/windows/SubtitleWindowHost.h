#pragma once
// What the subtitle windows (explorer and editor, sync, frame-rate and manual-subtitle windows)
// need of the main window: its models and their lock, the subtitle offsets, the entries the
// caption outputs show, playback, the A-B repeat, on-screen messages, its menus and commands.
// The main window installs itself as SubtitleWindowHost; tests install their own.
#include <QPoint>
#include <QString>
#include <atomic>
#include <cstdint>
#include "subtitles/SmiAnalysis.h"

class QKeyEvent;
class QObject;
class QWidget;

class TSubtitleWindowHost {
 public:
  virtual ~TSubtitleWindowHost() = default;
  virtual QWidget* MainWindowWidget() = 0;
  virtual void LoadLanguage(QObject* form) = 0;

  // Models: 0 the base model, k >= 1 extra model k - 1, -1 the model of the current caption
  // output; a number beyond the models gives nil, or the base model when forced.
  virtual TSmiAnalysis* GetSmiAnalysis(int index, bool force) = 0;
  virtual int ExtraModelCount() = 0;
  // In the sequence of the base model followed by the extra models, the model at from moves to
  // to; the first of the sequence becomes the base model. Under the subtitle lock.
  virtual void MoveSubtitleModel(int from, int to) = 0;
  virtual TBCCritSec* SubLock() = 0;
  // The model tab of caption output 0, 1 or 2.
  virtual int SmiIndex(int output) = 0;
  // The playing entry per class of caption output 0, 1 or 2.
  virtual TSmiArrayOfInt ForceCaptionIndex(int output) = 0;

  // Offsets in ms: the global one (written) and the one of seamless playback.
  virtual std::atomic<int>& SamiSyncPos() = 0;
  virtual int SeamlessSyncPos() = 0;
  virtual void RefreshCaption(bool reset) = 0;
  virtual void LocalTextEffect(const QString& text) = 0;

  // Playback; times in 100 ns.
  virtual QString CurrentMediaFile() const = 0;
  virtual std::int64_t GetMediaCurrentTime() = 0;
  virtual double CurrentVideoFrameRate() = 0;
  // An absolute seek to exactly that position (key-frame seeking off for it).
  virtual void SeekExact(std::int64_t position) = 0;
  virtual void PauseMedia() = 0;
  virtual void ResumeMedia() = 0;
  virtual bool IsPausedMedia() const = 0;
  virtual void SetRepeatMode(int mode, std::int64_t position) = 0;
  virtual bool RepeatRunning() = 0;
  virtual void SetRepeatCount(int count) = 0;

  // A subtitle file loaded as the current subtitle (ReOpenSubtitle with kind 80).
  virtual bool ReOpenSubtitleFile(const QString& file) = 0;
  // A caption typed by the user: a SYNC entry of the base model at start (ms), without end.
  virtual void PostTextCaption(const QString& text, std::int64_t start) = 0;
  // A sub-menu of the main menu by name, popped up at a screen point.
  virtual void PopupMainMenu(const QString& name, QPoint at) = 0;
  // The subtitle and playback menus' handlers, acting on a tag.
  virtual void CaptionMenuCommand(int tag) = 0;
  virtual void PlayMenuCommand(int tag) = 0;
  // The display name of a class (a language) for tabs.
  virtual QString LanguageName(const QString& className) = 0;
  // A key the window does not use, handled as the main window would (its shortcuts).
  virtual bool MainWindowShortCut(QKeyEvent& event) = 0;
  // The menus show which windows are open: rebuilt at the next idle check.
  virtual void RequestMenuRefresh() = 0;
};

extern TSubtitleWindowHost* SubtitleWindowHost;
