/*
 * Starts and stops the session's caption thread, picks the caption model for an index, and passes
 * the window's message, playlist and title calls on to FView. While no view is set, those calls go
 * to the TGraphWindow versions instead. Stopping the caption thread when none runs does nothing.
 */
#include "player/session/PlaybackSession.h"

#include "audio/visual/VisualizerManager.h"
#include "pipeline/alphabitmap/VMRBitmap.h"
#include "player/session/CaptionPutThread.h"
#include "player/session/SessionLog.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/EVRControl.h"

Q_LOGGING_CATEGORY(lcSessionGraph, "rerudoza.mainform")

bool OnlineVideoResolved = false;
QString OnlineVideoTitle, OnlineVideoFileName, OnlineVideoPageUrl;

TPlaybackSession::TPlaybackSession() = default;
// The caption thread was given this session to work on, so it is waited for before the members are
// destroyed.
TPlaybackSession::~TPlaybackSession() { StopCaptionTiming(); }

void TPlaybackSession::StartCaptionTiming() {
  if (!FSubRenThread) FSubRenThread = std::make_unique<TCaptionPutThread>(*this);
}

void TPlaybackSession::StopCaptionTiming() {
  if (!FSubRenThread) return;
  // Asked to stop while it cannot be inside its locked pass, and waited for outside the lock.
  {
    TBCAutoLock l(&FSubLock);
    FSubRenThread->Terminate();
  }
  FSubRenThread->WaitFor();
  FSubRenThread.reset();
}

TSmiAnalysis* TCaptionTiming::GetSmiAnalysis(int index, bool force) {
  if (index == -1) {
    // FSmiIndex counts from 1: with two models in the list, 2 picks FSmiList[1], while 0 or 3
    // falls back to the base model.
    if (FSmiIndex > 0 && FSmiIndex <= int(FSmiList.size())) return FSmiList[std::size_t(FSmiIndex - 1)].get();
    return FBaseSmiAnalysis.get();
  }
  if (index >= 1 && index <= int(FSmiList.size())) return FSmiList[std::size_t(index - 1)].get();
  // 0 is the base model in every case.
  return index == 0 || force ? FBaseSmiAnalysis.get() : nullptr;
}

LRESULT TPlaybackSession::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The qualified call skips virtual dispatch; unqualified, it would enter this same method again
  // without end.
  return FView ? FView->SendMessage(msg, wParam, lParam) : TGraphWindow::SendMessage(msg, wParam, lParam);
}

int TPlaybackSession::GetFileIndex(const QString& fileName) const {
  return FView ? FView->GetFileIndex(fileName) : TGraphWindow::GetFileIndex(fileName);
}

QString TPlaybackSession::GetListFileName(int index) const {
  return FView ? FView->GetListFileName(index) : TGraphWindow::GetListFileName(index);
}

int TPlaybackSession::PlayListCount() const { return FView ? FView->PlayListCount() : TGraphWindow::PlayListCount(); }

int TPlaybackSession::AddFileToList(const QString& fileName, const QString& title, qint64 size, int runningTime) {
  return FView ? FView->AddFileToList(fileName, title, size, runningTime)
               : TGraphWindow::AddFileToList(fileName, title, size, runningTime);
}

void TPlaybackSession::SetMediaTitle(const QString& path, const QString& title) {
  if (FView) FView->SetMediaTitle(path, title);
  else TGraphWindow::SetMediaTitle(path, title);
}

QString TPlaybackSession::MediaTitle(const QString& path) const {
  return FView ? FView->MediaTitle(path) : TGraphWindow::MediaTitle(path);
}
