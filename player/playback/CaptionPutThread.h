#pragma once
// The thread that times subtitles: every 50 ms it asks the subtitle models which entries are
// current 150 ms ahead of playback for the three caption slots and hands them to the main
// window's caption output; it also carries out the redraw requests of RefreshCaption.
#include <QString>
#include <atomic>
#include <thread>

class TMainForm;

class TCaptionPutThread {
 public:
  explicit TCaptionPutThread(TMainForm* owner);
  ~TCaptionPutThread();
  TCaptionPutThread(const TCaptionPutThread&) = delete;
  TCaptionPutThread& operator=(const TCaptionPutThread&) = delete;
  void Terminate() { FTerminated = true; }
  void WaitFor();

 private:
  void Execute();
  void Pass();

  TMainForm* FOwner;
  std::atomic<bool> FTerminated{false};
  QString FLastCaption;  // the last caption text a pass obtained
  std::thread FThread;
};
