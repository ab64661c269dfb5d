/*
 * Hands caption jobs one at a time from callers to a single worker and returns the finished
 * picture. Make copies a job into the shared fields under FLock; RunJob raises FWaitEvent and
 * sleeps until Execute has drawn text, decoded pictures or a subtitle stream into NDIB and answers
 * with FRetEvent. FSignal guards the flags, and raising a flag under it also publishes the fields
 * to the other side. Terminate makes the loop leave and set FEnded, which releases a waiting
 * caller too.
 */
#include "video/text/CaptionMakeThread.h"

#include <unistd.h>
#include <algorithm>
#include <cstring>
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "subtitles/SmiAnalysis.h"
#include "video/picture/DIBCopy.h"
#include "video/text/CaptionImages.h"
#include "video/text/CaptionPictures.h"

namespace {
std::mutex gHolderLock;
std::unique_ptr<TCaptionMakeThread> gHolder;

// Below normal: on Linux a thread's nice value is its own.
void lowerPriority() { (void)!nice(2); }

// Copies rows of pitch bytes between a direct target and a picture of the target's width.
void copyRows(std::uint8_t* target, int pitch, TFastDIB& dib, int rows, bool toTarget) {
  // The shorter of the two row lengths is copied, so a narrow pitch and a padded one both stay
  // inside their rows.
  const int bytes = std::min(pitch, dib.Width() * 4);
  for (int y = 0; y < std::min(rows, dib.Height()); ++y) {
    std::uint8_t* t = target + std::ptrdiff_t(y) * pitch;
    auto* d = reinterpret_cast<std::uint8_t*>(dib.GetScanLine(y));
    if (toTarget) std::memcpy(t, d, std::size_t(bytes));
    else std::memcpy(d, t, std::size_t(bytes));
  }
}
}  // namespace

// FThread is the last member of the class, so the mutex, the condition and the flags exist before
// Execute first touches them.
TCaptionMakeThread::TCaptionMakeThread() : FThread([this] { Execute(); }) {}

TCaptionMakeThread::~TCaptionMakeThread() {
  Terminate();
  if (FThread.joinable()) FThread.join();
}

// FWaitEvent is raised as well because the loop sleeps on that flag alone and looks at FTerminated
// only after waking.
void TCaptionMakeThread::Terminate() {
  std::lock_guard<std::mutex> l(FSignal);
  FTerminated = true;
  FWaitEvent = true;
  FWake.notify_all();
}

void TCaptionMakeThread::RunJob() {
  std::unique_lock<std::mutex> l(FSignal);
  if (FEnded) return;
  // Cleared before the job is announced: an answer left from earlier would end the wait below
  // before the picture exists.
  FRetEvent = false;
  FWaitEvent = true;
  FWake.notify_all();
  // The wait also ends when the thread does: a job handed to an ending thread is not waited for forever.
  FWake.wait(l, [this] { return FRetEvent || FEnded; });
  FRetEvent = false;
}

TCaptionJobResult TCaptionMakeThread::Make(const TCaptionJob& job) {
  TBCAutoLock l(&FLock);
  index = job.index;
  color = job.color;
  blur = job.blur;
  sText = job.text;
  CCL = job.styles;
  Img = job.img;
  // Dropping the old pictures first means that a run refused by an ended thread returns a null
  // picture, not the previous caption.
  LDIB.reset();
  NDIB.reset();
  wid = job.wid;
  hei = job.hei;
  vidrect = job.vidrect;
  pp = job.pp;
  cw = job.cw;
  FontRatioX = job.fontRatioX;
  FontRatioY = job.fontRatioY;
  crt = job.crt;
  VideoWidth = job.videoWidth;
  VideoHeight = job.videoHeight;
  FrameRate = job.frameRate;
  RunJob();
  LDIB.reset();
  return TCaptionJobResult{std::move(NDIB), Result, idxsub};
}

void TCaptionMakeThread::Execute() {
  Result = 0;
  for (auto& s : FScratch) s = std::make_unique<TFastDIB>();
  lowerPriority();
  for (;;) {
    {
      std::unique_lock<std::mutex> l(FSignal);
      FWake.wait(l, [this] { return FWaitEvent; });
      FWaitEvent = false;
      if (FTerminated) break;
    }
    try {
      // The second and third captions can borrow style set 0: index 1 with CaptionSecDefault gives
      // row 0. The idxsub choice below still goes by the real index.
      const int row = (index == 1 && CaptionSecDefault) || (index == 2 && CaptionThrDefault) ? 0 : index;
      (void)GetCaptionPos(index);
      if (Img) Img->FHalfSubImage = Caption3DMode == 3;
      TCaptionPictureJob picture;
      picture.Row = row;
      picture.Text = sText;
      picture.Colour = color;
      picture.Pitch = cw;
      picture.Direct = pp;
      picture.VideoRect = vidrect;
      picture.Height = hei;
      picture.Width = wid;
      picture.FontRatioX = FontRatioX;
      picture.FontRatioY = FontRatioY;
      picture.Effect = blur;
      picture.Time = crt;
      picture.VideoWidth = VideoWidth;
      picture.VideoHeight = VideoHeight;
      picture.FrameRate = FrameRate;
      if (Img && Img->FCaptionMode == 2) {
        // The outside library's subtitle stream draws itself.
        Result = MakeStreamCaptionImage(picture, *Img, NDIB);
      } else if (Img) {
        // Picture subtitles the model decodes.
        idxsub = CaptionIdxSubPos[std::clamp(index, 0, 3)] || index > 0;
        bool stacked = false;
        Result = MakeCaptionPictureImage(picture, *Img, NDIB, LDIB, stacked);
        idxsub = idxsub || stacked;
      } else {
        idxsub = CaptionIdxSubPos[std::clamp(index, 0, 3)] || index > 0;
        TCaptionTextJob job;
        job.Row = row;
        job.Text = sText;
        job.Styles = &CCL;
        job.FontRatioY = FontRatioY;
        job.FontRatioX = FontRatioX;
        job.Blur = blur;
        job.Colour = color;
        job.Pitch = cw;
        job.Direct = pp;
        job.VideoRect = vidrect;
        job.Height = hei;
        job.Width = wid;
        Result = MakeCaptionTextImage(job, NDIB, LDIB);
      }
      Duplicate3D();
    } catch (...) {
    }
    // Reached after an exception too, so a failed job still answers and its caller does not stay
    // blocked.
    sText.clear();
    CCL.clear();
    std::lock_guard<std::mutex> l(FSignal);
    FRetEvent = true;
    FWake.notify_all();
  }
  for (auto& s : FScratch) s.reset();
  std::lock_guard<std::mutex> l(FSignal);
  FEnded = true;
  FWake.notify_all();
}

void TCaptionMakeThread::Duplicate3D() {
  if (!NDIB || NDIB->Empty()) return;
  TFastDIB& half = *FScratch[0];
  TFastDIB& full = *FScratch[1];
  if (Caption3DMode == 1) {
    // Side by side: the caption squeezed to half width, in both halves.
    const int w = NDIB->Width(), h = NDIB->Height();
    full.SetSize(w, h);
    if (pp) copyRows(pp, cw, full, h, false);
    else NDIB->Clone(full);
    // With an odd width the two halves leave a column over: 101 gives two copies of 50 at x = 0
    // and 50, and column 100 keeps the corner pixel's colour from the fill below.
    half.SetSize(std::max(1, w / 2), h);
    StretchDIBRect(full, 0, 0, w, h, half, 0, 0, half.Width(), h);
    full.FillRect(0, 0, w, h, full.GetPixel(0, 0));
    for (int x0 : {0, w / 2}) DrawFastDIB(RECT{0, 0, w, h}, full, x0, 0, half.Width(), h, half, 0, 0, dmCopy);
    if (pp) copyRows(pp, cw, full, h, true);
    else full.Clone(*NDIB);
  } else if (Caption3DMode == 2 && hei > 1) {
    // Top and bottom: the caption squeezed to half height at y = 0 and at y = half the area.
    const int halfArea = hei / 2;
    const int w = NDIB->Width(), h = NDIB->Height();
    full.SetSize(w, h);
    if (pp) copyRows(pp, cw, full, h, false);
    else NDIB->Clone(full);
    half.SetSize(w, std::max(1, h / 2));
    StretchDIBRect(full, 0, 0, w, h, half, 0, 0, w, half.Height());
    // The picture grows to reach the lower copy, rounded up to even: an area of 1080 and a caption
    // 102 high give 51 + 540 + 1 = 592 rows.
    const int height = (half.Height() + halfArea + 1) & ~1;
    TFastDIB& out = *FScratch[2];
    out.SetSize(w, height);
    out.FillRect(0, 0, w, height, full.GetPixel(0, 0));
    for (int y0 : {0, halfArea}) DrawFastDIB(RECT{0, 0, w, height}, out, 0, y0, w, half.Height(), half, 0, 0, dmCopy);
    if (pp) copyRows(pp, cw, out, height, true);
    else out.Clone(*NDIB);
  }
}

TCaptionMakeThread& CaptionMakeThread() {
  std::lock_guard<std::mutex> l(gHolderLock);
  if (!gHolder) gHolder = std::make_unique<TCaptionMakeThread>();
  return *gHolder;
}

void EndCaptionMakeThread() {
  std::unique_ptr<TCaptionMakeThread> ending;
  {
    std::lock_guard<std::mutex> l(gHolderLock);
    ending = std::move(gHolder);
  }
  // The join happens outside gHolderLock, so a long last job does not block CaptionMakeThread
  // meanwhile. References handed out earlier end here.
  ending.reset();
}
