// The subtitle windows of the subtitle menu (sync, explorer, frame-rate editor, manual input)
// and what they ask of this window.
#include "demux/common/CaptionPosts.h"
#include "foundation/language/MessageTexts.h"
#include "platform/vcl/Menus.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include <QFileInfo>
#include <QTemporaryDir>
#include "foundation/options/OptionVariables.h"
#include "subtitles/online/CaptionFindThread.h"
#include "subtitles/windows/CaptionEditFps.h"
#include "subtitles/windows/CaptionSearch.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "subtitles/windows/CaptionSync.h"
#include "subtitles/windows/DirectSubtitle.h"

// The explorer and manual input commands toggle their window, while the frame-rate editor is
// modal. Every tag, even an unknown one, ends with a menu refresh.
void TMainForm::SubtitleToolCommand(int tag) {
  switch (tag) {
    case 2: {
      // Each command makes a new sync window. No pointer is kept here, because the window deletes
      // itself when closed.
      auto* sync = new TCaptionSyncForm(this);
      sync->setAttribute(Qt::WA_DeleteOnClose);
      sync->show();
      sync->raise();
      sync->activateWindow();
      break;
    }
    case 400:
      // A non-null pointer means the command closes the window instead of making a second one.
      if (CaptionExplorerForm) {
        CaptionExplorerForm->close();
        break;
      }
      CaptionExplorerForm = new TCaptionExplorerForm(this);
      CaptionExplorerForm->SmiToList(-1);
      CaptionExplorerForm->show();
      CaptionExplorerForm->raise();
      CaptionExplorerForm->activateWindow();
      break;
    case 2222: {
      // Lives on the stack for the modal run only; an open explorer is reprinted after it ends.
      TCaptionEditFpsForm form(this);
      FormShowModal(form);
      if (CaptionExplorerForm) CaptionExplorerForm->PrintSyncPrint();
      break;
    }
    case 2500:
      if (DirectSubtitleForm) {
        DirectSubtitleForm->close();
        break;
      }
      DirectSubtitleForm = new TDirectSubtitleForm(this);
      DirectSubtitleForm->show();
      DirectSubtitleForm->raise();
      DirectSubtitleForm->activateWindow();
      break;
    default: break;
  }
  RequestMenuRefresh();
}

void TMainForm::RefreshCaptionExplorer(int index) {
  if (CaptionExplorerForm) CaptionExplorerForm->SmiToList(index);
}

void TMainForm::RequestExplorerRefresh() {
  if (!CaptionExplorerForm || FExplorerRefreshPending) return;
  // Once for a burst of changes, on this window's thread.
  FExplorerRefreshPending = true;
  // The call is queued with this window as its context, so Qt drops it if the window is destroyed
  // first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the refresh, so a change made during it can queue another one.
        FExplorerRefreshPending = false;
        RefreshCaptionExplorer(-1);
      },
      Qt::QueuedConnection);
}

void TMainForm::PrintExplorerSync() {
  if (CaptionExplorerForm) CaptionExplorerForm->PrintSyncPrint();
}

int TMainForm::ExtraModelCount() { return int(FSession.FSmiList.size()); }

// Hands out the session's own lock, which the session keeps owning.
TBCCritSec* TMainForm::SubLock() { return &FSession.FSubLock; }

// Output 0 is the first subtitle, 1 the second, and any other number the third.
int TMainForm::SmiIndex(int output) { return output == 0 ? FSession.FSmiIndex : output == 1 ? FSession.FSecSmiIndex : FSession.FThrSmiIndex; }

// An unknown rate becomes 25, so the result is always above zero.
double TMainForm::CurrentVideoFrameRate() { return FSession.VideoFrameRate > 0 ? FSession.VideoFrameRate : 25.0; }

void TMainForm::PostTextCaption(const QString& text, std::int64_t start) {
  auto r = std::make_unique<TTextCaptionPost>();
  r->stream = 0;
  r->text = text;
  r->start = start;
  r->stop = -1000;
  r->type = stText;
  // Ownership moves into the post, so r must not be used after this line.
  PostCaption(FSession.FHandle, WM_POSTTEXTCAPTION, std::move(r));
}

void TMainForm::PopupMainMenu(const QString& name, QPoint at) {
  if (TMenuItem* item = MenuItem(name)) PopupMenuCopy(item, at);
}

void TMainForm::CaptionMenuCommand(int tag) {
  // A temporary item that carries only the tag; it is gone once the handler returns, so its
  // address must not be kept.
  TMenuItem item(QString(), QString(), tag);
  CaptionMenuClick(&item);
}

void TMainForm::N154Click(TMenuItem*) { ShowCaptionSearch(0); }

void TMainForm::CaptionSFTClick(TMenuItem*) { ShowCaptionSearch(2); }

void TMainForm::ShowCaptionSearch(int page) {
  TCaptionSearchForm form(this);
  // Has to be set before the modal call, which returns only after the form closes.
  form.FFormShowTabSheetIndex = page;
  FormShowModal(form);
}

void TMainForm::StartOnlineSubtitleSearch(const QString& source, bool isloadsami) {
  // Only a medium with a picture: its video window, or a renderer that draws it.
  const bool video = FSession.FMediaVideoWindow || FSession.FMediaVideoTrans || FSession.GetBasicVideo();
  if (!isloadsami || OnlineCaptionSearchMode < 1 || !video) return;
  TSmiAnalysis* current = GetSmiAnalysis(-1, false);
  // Searches only when the current entry exists and has no subtitle file yet, and the source is a
  // file on disk. A stream address ends here.
  if (!current || !current->FSmiFileName.isEmpty() || !QFileInfo(source).isFile()) return;
  // The answer can come after the user has opened something else, which is why OnlineSubtitleFound
  // compares the medium first.
  StartCaptionFindThread(source, OnlineCaptionSearchMode, this, [this](const TFoundSubtitle& found) { OnlineSubtitleFound(found); });
}

// Mode 1 tells the user where a subtitle is; mode 2 loads it, saved beside the medium under
// its name when the user asked for that.
void TMainForm::OnlineSubtitleFound(const TFoundSubtitle& found) {
  if (found.mediaFile != FSession.FCurrentMediaFile) return;  // another medium plays by now
  // Empty bytes mean that only a link is known, so the user is told where the subtitle is.
  if (found.bytes.isEmpty()) {
    LocalTextEffect(OnlineCaptionFoundMsg + u'\r' + found.link, false, false);
    return;
  }
  const QFileInfo media(found.mediaFile);
  // Written new, never over a file that is there.
  const auto write = [&](const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    if (f.write(found.bytes) == found.bytes.size()) return true;
    f.remove();  // no half file stays
    return false;
  };
  // Only the last suffix is replaced: "Film.cd1.avi" gives "Film.cd1.smi".
  const QString beside = media.path() + u'/' + media.completeBaseName() + QStringLiteral(".smi");
  // If that name is already taken or the folder cannot be written, the temporary copy below is
  // used instead.
  if (OnlineCaptionAutoSave && write(beside)) {
    ReOpenSubtitle(beside, nullptr, 80, -1, true, true);
    return;
  }
  // The folder and the copy in it are deleted when dir goes out of scope, so the copy exists only
  // until ReOpenSubtitle returns.
  QTemporaryDir dir;
  const QString copy = dir.filePath(media.completeBaseName() + QStringLiteral(".smi"));
  if (!dir.isValid() || !write(copy)) return;
  ReOpenSubtitle(copy, nullptr, 80, -1, true, true);
}
