#pragma once
// The one thread that renders caption pictures, below normal priority. A caller holds FLock for a
// whole job: it sets the fields, runs the job (blocking until the thread is done, or has ended)
// and takes the pictures and the result back. For stereoscopic output ("Caption3DMode" 1 and 2)
// the thread duplicates the picture side by side or top and bottom.
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include "foundation/graphics/FastDIB.h"
#include "foundation/misc/ZuvMisc.h"
#include "platform/dshow/BCSync.h"

class TSmiAnalysis;

constexpr TColor CaptionNoColour = 0x1FFFFFFF;

// One job as a caller describes it, and what comes back.
struct TCaptionJob {
  int index = 0;
  TColor color = CaptionNoColour;
  bool blur = true;
  QString text;
  TCaptionStyleList styles;
  TSmiAnalysis* img = nullptr;
  int wid = 0, hei = 0;
  RECT vidrect{0, 0, 0, 0};
  std::uint8_t* pp = nullptr;
  int cw = 0;
  double fontRatioX = 1, fontRatioY = 1;
  std::int64_t crt = 0;
  int videoWidth = 0, videoHeight = 0;  // the main window's video size (outside-library subtitles)
  double frameRate = 0;                 // the medium's, 0 unknown
};
struct TCaptionJobResult {
  std::unique_ptr<TFastDIB> picture;  // NDIB
  int result = 0;
  bool idxsub = false;
};

// Picture subtitles come back as large as the job's area, the subtitle standing where its own
// frame puts it on the video: such a picture goes over the whole area, moved by no margin.
inline bool CoversCaptionArea(int width, int height, int areaWidth, int areaHeight) {
  return width >= areaWidth && height >= areaHeight;
}

class TCaptionMakeThread {
 public:
  TCaptionMakeThread();
  ~TCaptionMakeThread();
  TCaptionMakeThread(const TCaptionMakeThread&) = delete;
  TCaptionMakeThread& operator=(const TCaptionMakeThread&) = delete;

  TBCCritSec FLock;
  int index = 0;        // style set 0..2, or 3 for on-screen messages
  bool idxsub = false;  // set by the thread
  bool blur = true;     // transparencies and blur apply
  TColor color = CaptionNoColour;
  QString sText;
  TCaptionStyleList CCL;
  std::unique_ptr<TFastDIB> LDIB, NDIB;  // the work picture and the finished caption
  TSmiAnalysis* Img = nullptr;
  int wid = 0, hei = 0;
  int cw = 0;                  // pitch of the direct target in bytes
  std::uint8_t* pp = nullptr;  // the direct target, or none
  double FontRatioX = 1, FontRatioY = 1;
  int Result = 0;
  std::int64_t crt = 0;
  RECT vidrect{0, 0, 0, 0};
  int VideoWidth = 0, VideoHeight = 0;
  double FrameRate = 0;

  // Starts the job the fields describe and waits for its end (also when the thread ends meanwhile).
  void RunJob();
  // The whole job protocol: the lock, the fields, the run and the results.
  TCaptionJobResult Make(const TCaptionJob& job);
  // Ends the loop; a job in progress finishes first.
  void Terminate();

 private:
  void Execute();
  void Duplicate3D();

  std::mutex FSignal;
  std::condition_variable FWake;
  bool FWaitEvent = false, FRetEvent = false, FTerminated = false, FEnded = false;
  std::unique_ptr<TFastDIB> FScratch[3];
  std::thread FThread;
};

// The process's caption make thread, made on first use; EndCaptionMakeThread ends and frees it
// (the medium's teardown).
TCaptionMakeThread& CaptionMakeThread();
void EndCaptionMakeThread();
