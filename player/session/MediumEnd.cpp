// The real end of a medium (MsgMediaEnd): the next entry of the list, or the completion operation
// the user chose (the next album, a repeat, a stop at the start, closing or shutting down the
// program, the idle picture). The list and the window's steps are its view's.
#include <QThread>
#include <utility>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "player/session/PlaybackSession.h"

void TPlaybackSession::MediaEnd() {
  if (MediaOpening || !FView) return;
  // A disc its navigator stopped as unplayable is reported before the list goes on.
  if (std::exchange(FDVDFailed, false)) FView->ErrorMessage(DVDRenderFail, 6);
  FView->MediumEnded();
  const int next = FView->PlayNextMode();
  if (next == 4 || next == 5) {
    StartIdleVideo(true, RestoreNormal, false);
    FView->CloseAfterEnd(next == 5);
    return;
  }
  // The playlist repeats a list itself; a list of one entry restarts in place, without a rebuild.
  const int operation = FView->CompletionOperation();
  const bool repeatOne = operation == 1 && FView->PlayListCount() == 1 && FView->PlayingIndex() == 0 && FMediaGraphBuilder;
  if (!repeatOne && FView->PlayNextEntry()) return;
  FView->ListEnded();
  // The installer's message for the end of the list: then the media of the program's folder.
  if (FView->InsertNextMedium()) return;
  switch (operation) {
    case 0:
      FView->NextAlbum();
      break;
    case 1:
      if (repeatOne) {
        PauseMedia();
        QThread::msleep(50);
        SeekPos(0, true, -1);
        ResumeMedia();
      } else {
        ClearInterface();
        FView->PlayNextEntry();
      }
      break;
    case 2:
      StopAtStart();
      break;
    case 3:
    case 4:
      StartIdleVideo(true, RestoreNormal, false);
      FView->CloseAfterEnd(operation == 4);
      break;
    default:
      StartIdleVideo(true, RestoreNormal, false);
      break;
  }
}
