#pragma once
// What the utility and playback tool windows need of the main window: its widget and language
// file, the playing medium's times and repeat section, seeking and stepping, the bookmark store,
// and the playback menu's commands by tag. The main window installs
// itself as ToolDialogHost; without one (tests of single windows) the windows do nothing of it.
#include <QString>
#include <QtGlobal>
#include <cstdint>

class QObject;
class QWidget;
class TCustomIniFile;

// What the position window reads each tick; times in 100 ns.
struct TPlaybackClock {
  bool media = false;  // a medium is open
  bool dvd = false;    // the DVD navigator's interfaces are there
  int dvdTotalSeconds = 0, dvdCurrentSeconds = 0, dvdMilliseconds = 0;
  bool seeking = false;  // the graph's seeking interface is there
  std::int64_t total = 0, current = 0;
  std::int64_t passedMs = 0;     // FPassedMediaTime
  std::uint32_t oldTick = 0;     // FOldTickCount
  bool transform = false;        // the video transform runs
  std::int64_t transformFrameTime = 0, transformPlayedFrames = 0;
  double rendererSecondsPerFrame = 0;  // the renderer's average time per frame
  std::int64_t rendererInputFrameTime = 0;  // the renderer input's average frame time
};

// The main window's repeat section.
struct TRepeatState {
  std::int64_t start = 0, end = 0;  // 100 ns
  bool use = false;
  int index = 0, count = 0;
};

class TToolDialogHost {
 public:
  virtual ~TToolDialogHost() = default;
  virtual QWidget* MainWindowWidget() = 0;
  // The language file applied to a window.
  virtual void LoadLanguage(QObject* form) = 0;
  // Around every modal dialog.
  virtual void BeforeModal() {}
  virtual void AfterModal() {}
  // The playback menu's handler, acting on the tag of a button.
  virtual void PlayMenuCommand(int tag) = 0;
  virtual TRepeatState RepeatState() const = 0;
  virtual TPlaybackClock PlaybackClock() = 0;
  virtual void SeekPos(std::int64_t position, bool absolute, int direction) = 0;
  // To exactly that position, not the key frame before it.
  virtual void SeekExact(std::int64_t position) = 0;
  // The bottom menu's play/pause with the video transform in use; one frame forward.
  virtual void PlayPause() = 0;
  virtual void StepFrame() = 0;
  // The bookmark store (nil without one), its change mark and the actions on it.
  virtual TCustomIniFile* BookmarkIni() = 0;
  virtual void BookmarkChanged() = 0;
  virtual QString CurrentMediaFile() const = 0;
  virtual void AddBookmark() = 0;
  virtual void OpenBookmarkFile(const QString& file, int seconds) = 0;
  // The open dialog's buttons: the shortcut editor, a folder's media into the playlist (replace:
  // the default album cleared first, then sorted and played), a file opened seamlessly.
  virtual void ShowDirectGoSettings() {}
  virtual void ScanFolderIntoPlaylist(const QString& folder, bool subfolders, bool replace) {
    Q_UNUSED(folder);
    Q_UNUSED(subfolders);
    Q_UNUSED(replace);
  }
  virtual void OpenSeamless(const QString& file) { Q_UNUSED(file); }
};

extern TToolDialogHost* ToolDialogHost;

// The language file on a window, when a host is there.
void ApplyToolLanguage(QObject* form);
