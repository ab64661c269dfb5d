// The graph's events, drained when the graph notifies the window (0x84C): the end of the streams
// (the real end 0x860 or an early one 0x856, posted to the window), a failed hardware decode, the
// video's size and length, and the DVD navigator's place, domain and failure.
#include <cstring>
#include "platform/dshow/DShowTypes.h"
#include "platform/dshow/DvdInterfaces.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/session/PlaybackSession.h"
#include "player/session/SessionLog.h"
#include "video/transform/VideoTransform.h"

namespace {
constexpr LONG EC_COMPLETE_ = 1, EC_ERRORABORT_ = 3, EC_VIDEO_SIZE_CHANGED_ = 10, EC_LENGTH_CHANGED_ = 30;

int bcdDigits(ULONG v) { return int((v >> 4 & 0xF) * 10 + (v & 0xF)); }
}  // namespace

// The DVD picture's aspect ratio goes to the window as 0x978.
void TPlaybackSession::CheckDvdAspect() {
  DVD_VideoAttributes a;
  if (FDvdInfo2 && SUCCEEDED(FDvdInfo2->GetCurrentVideoAttributes(&a)))
    PostMessage(FHandle, MsgDvdAspect, WPARAM(a.ulAspectX), LPARAM(a.ulAspectY));
}

void TPlaybackSession::DvdEvent(LONG code, LONG_PTR p1, LONG_PTR p2) {
  switch (code) {
    case EC_DVD_DOMAIN_CHANGE:
      FDVDDomain = int(p1);
      CheckDvdAspect();
      if (FView) FView->PlaybackStateChanged();
      break;
    case EC_DVD_TITLE_CHANGE:
      FDVDCurrentTitle = int(p1);
      FDVDCurrentTime = FDVDMSTime = 0;
      if (FView) FView->PlaybackStateChanged();
      break;
    case EC_DVD_CHAPTER_START: {
      FDVDCurrentChapter = int(p1);
      int seconds = 0;
      DVD_HMSF_TIMECODE t;
      ULONG flags = 0, bcd = 0;
      if (FDvdInfo2) {
        if (SUCCEEDED(FDvdInfo2->GetTotalTitleTime(&t, &flags))) seconds = t.bHours * 3600 + t.bMinutes * 60 + t.bSeconds;
      } else if (FDvdInfo && SUCCEEDED(FDvdInfo->GetTotalTitleTime(&bcd))) {
        seconds = bcdDigits(bcd >> 24) * 3600 + bcdDigits(bcd >> 16) * 60 + bcdDigits(bcd >> 8);
      }
      FDVDTotalTime = seconds;
      CheckDvdAspect();
      if (FView) FView->PlaybackStateChanged();
      break;
    }
    case EC_DVD_ERROR:
      // The navigator stopped a disc it cannot play on; the end of the medium says so.
      FDVDFailed = true;
      break;
    case EC_DVD_CURRENT_TIME:
      if (p1 != 0) FDVDCurrentTime = bcdDigits(ULONG(p1) >> 24) * 3600 + bcdDigits(ULONG(p1) >> 16) * 60 + bcdDigits(ULONG(p1) >> 8);
      break;
    case EC_DVD_CURRENT_HMSF_TIME: {
      DVD_HMSF_TIMECODE t;
      const DWORD packed = DWORD(p1);
      std::memcpy(&t, &packed, sizeof(t));
      const double rate = p2 == 1 ? 25 : p2 == 2 ? 30 : p2 == 4 ? 29.97 : 25;
      FDVDCurrentTime = t.bHours * 3600 + t.bMinutes * 60 + t.bSeconds;
      FDVDMSTime = int(t.bFrames * 1000 / rate);
      break;
    }
    default: break;
  }
}

void TPlaybackSession::GraphNotify() {
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  while (FMediaEventEx && SUCCEEDED(FMediaEventEx->GetEvent(&code, &p1, &p2, 0))) {
    qCDebug(lcSessionGraph) << "graph event" << code << p1 << p2;
    switch (code) {
      case EC_COMPLETE_: {
        if (FView) FView->StreamsCompleted();
        // A DVD's navigator ends the streams only when the disc stops, and a medium without a
        // length (a radio stream) is over when its streams are: both are the medium's real end.
        const std::int64_t total = GetMediaTotalTime();
        if (FOpenDVDDevice || total <= 0 || (FMediaSeeking && GetMediaCurrentTime() >= total)) PostMessage(FHandle, MsgMediaEnd, 0, 0);
        else PostMessage(FHandle, MsgEarlyStreamEnd, 0, 0);
        if (FView) FView->PlaybackStateChanged();
        break;
      }
      case EC_ERRORABORT_:
        if (FAILED(HRESULT(p1)) && p2 == 0) FIsFailDXVA = true;
        break;
      case EC_VIDEO_SIZE_CHANGED_:
        if (FChangedSize.width() == 0) FChangedSize = QSize(int(p1 & 0xFFFF), int((p1 >> 16) & 0xFFFF));
        break;
      case EC_LENGTH_CHANGED_:
        if (FMediaVideoTrans) FMediaVideoTrans->FTimeTotal = GetMediaTotalTime();
        if (FIdleVideoTrans) FIdleVideoTrans->FTimeTotal = GetMediaTotalTime();
        break;
      default: DvdEvent(code, p1, p2); break;
    }
    if (FMediaEventEx) FMediaEventEx->FreeEventParams(code, p1, p2);
  }
}
