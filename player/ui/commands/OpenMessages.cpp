// What other parts hand the main window to show or play: a stream's own title, the program
// folder's media after the playlist ended, a web page's play request, and the one-file open.
#include <QDir>
#include <QFileInfo>
#include "foundation/general/ProcessHelpers.h"
#include "foundation/options/FolderFiles.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/win32/Program.h"
#include "player/MainForm.h"
#include "player/ui/window/WebSearchForms.h"
#include "playlist/PlayListForm.h"

namespace {

// The text that travels as the message's own payload; another process's message carries none,
// and its numbers are no addresses here.
QString PayloadText(LPARAM param) {
  TMessagePayload payload = TakeMessagePayload();
  if (!payload || payload.get() != reinterpret_cast<void*>(param)) return QString();
  const auto* text = static_cast<const std::u16string*>(payload.get());
  return QString::fromUtf16(text->data(), qsizetype(text->size()));
}

}  // namespace

void TMainForm::StreamTitleMessage(WPARAM wParam) {
  if (wParam) {
    QString title = PayloadText(LPARAM(wParam));
    while (title.endsWith(u'\r') || title.endsWith(u'\n')) title.chop(1);
    FWinampTitle = title;
  }
  if (FWinampTitle.isEmpty()) return;
  SetMediaTitle(FSession.FCurrentMediaFile, FWinampTitle);
  SetTitleLabel(FWinampTitle);
}

// The program folder's media, with its subfolders, sorted by name, from a fresh default album.
void TMainForm::PlayProgramFolder() {
  TPlayListForm* pl = PlayListForm;
  if (!pl) return;
  pl->FPlayList->BeginUpdate();
  try {
    pl->SwitchDefaultAlbum();
    pl->FPlayList->Clear();
    const QString folder = GetProgramFolder();
    if (QDir(folder).isReadable()) {
      int position = -1;
      pl->ReScanDirSub(folder, position, nullptr);
    }
    pl->FPlayList->SortFileList(0);
  } catch (...) {
    pl->FPlayList->EndUpdate();
    throw;
  }
  pl->FPlayList->EndUpdate();
  pl->PlayModeFile(true);
}

// A web page's play request: a drive root opens its disc, anything else plays with its folder's
// files as the open mode asks.
void TMainForm::WebPlayMessage(WPARAM wParam, LPARAM lParam) {
  if (!wParam && !lParam) return;
  const QString path = PayloadText(wParam ? LPARAM(wParam) : lParam);
  if (path.isEmpty()) return;
  // A drive root ("D:\\") names a disc by its letter, a mount point by itself.
  QString disc;
  if (path.size() == 3 && path.mid(1, 2) == QStringLiteral(":\\")) {
    const int index = OpticalDriveLetters().indexOf(path.left(1).toUpper());
    const QStringList roots = OpticalDriveRoots();
    if (index < 0 || index >= roots.size()) return;
    disc = roots[index];
  } else if (OpticalDriveRoots().contains(QDir::cleanPath(path))) {
    disc = QDir::cleanPath(path);
  }
  if (!disc.isEmpty()) {
    FSession.OpenDiscDrive(disc);
    return;
  }
  TMyWideStrings list;
  list.Add(path);
  if (OpenWithFileMode > 0) AddFolderFiles(list, OpenWithFileMode == 2);
  PlayFileList(list, path);
  if (!FSession.FMediaGraphBuilder && !FSession.FIdleGraphBuilder) StartIdleVideo(true, true, false);
}

// The web-search bar's address: a site of another kind opens in the system's browser, a search
// site in the web-search window.
void TMainForm::WebSearchAddressMessage(WPARAM wParam, LPARAM lParam) {
  const QString url = PayloadText(lParam);
  if (url.isEmpty()) return;
  if (wParam > 255) {
    OpenUrlInBrowser(nullptr, url);
    return;
  }
  if (TMenuItem* search = MenuItem(QStringLiteral("WebSearchMenu"))) search->Click();
  if (WebSearchForm) WebSearchForm->Browser(url);
}

void TMainForm::OpenSimpleFile(const QString& FileName) {
  TPlayListForm* pl = PlayListForm;
  if (!pl) {
    OpenMovie(FileName, 0, true, false);
    return;
  }
  pl->SwitchDefaultAlbum();
  pl->FPlayList->Clear();
  const int index = pl->AddFileToList(FileName, QString(), -1, 0);
  if (pl->OldPlayList) pl->OldPlayList->SetItemIndex(index);
  pl->OldPlayListDblClick();
}
