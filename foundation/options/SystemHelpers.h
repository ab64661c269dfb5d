#pragma once
// Helpers of the user-interface thread: the message queue, memory trimming, re-registering the
// Windows Media modules, and waiting out a system elevation prompt.
#include <QString>

void ProcessAllMessages();
void TrimWorkingSet();
void ReRegisterWindowsMediaDlls();

// What the elevation-prompt watch needs of the main window.
class TUacWatchHost {
 public:
  virtual ~TUacWatchHost() = default;
  // A video window and a media control exist, the skin mode is not 3 and the media runs.
  virtual bool MediaStillRunning() = 0;
  virtual void ReLoadMovie(bool FastMode) = 0;
  virtual void Wait(int milliseconds) = 0;
};
// Set while the watch runs; starting media clears it, which ends the watch.
extern bool UacConsentWatchActive;
void WatchUacConsentAndReload(TUacWatchHost& host);
