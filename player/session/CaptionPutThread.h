#pragma once
// The thread that times subtitles: every 50 ms it asks the subtitle models which entries are
// current 150 ms ahead of playback for the three caption slots and hands them to the session's
// caption output; it also carries out the redraw requests of RefreshCaption. It reads the
// session only.
#include <QString>
#include <atomic>
#include <thread>

class TPlaybackSession;

class TCaptionPutThread {
 public:
  explicit TCaptionPutThread(TPlaybackSession& session);
  ~TCaptionPutThread();
  TCaptionPutThread(const TCaptionPutThread&) = delete;
  TCaptionPutThread& operator=(const TCaptionPutThread&) = delete;
  void Terminate() { FTerminated = true; }
  void WaitFor();

 private:
  void Execute();
  void Pass();

  TPlaybackSession& FSession;
  std::atomic<bool> FTerminated{false};
  QString FLastCaption;  // the last caption text a pass obtained
  std::thread FThread;
};
