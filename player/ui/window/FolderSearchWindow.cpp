// The theatre-mode browser from the main window's side: opening and closing it, and what it asks
// of the menus, the playlist and the video.
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include "controls/dialogs/PromptShutDown.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "player/ui/playback/WindowMessages.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/PlayListForm.h"
#include "video/transform/VideoTransform.h"

namespace {
constexpr WPARAM kRunMenuItem = 1235;

// Searches depth first and compares addresses only. The item looked for is never dereferenced, so
// a pointer to an item deleted since may be passed in.
bool inTree(const TMenuItem* root, const TMenuItem* item) {
  if (root == item) return true;
  for (int i = 0; i < root->Count(); ++i)
    if (inTree(root->Items(i), item)) return true;
  return false;
}
}  // namespace

TMenuItem* TMainForm::MainMenu() { return FMenus ? &FMenus->MainMenu.Items : nullptr; }

void TMainForm::RebuildMenus() {
  if (FMenus) MainMenuPopup(&FMenus->MainMenu);
}

TMenuItem* TMainForm::ModeMenu(int mode) {
  static const char16_t* const names[8] = {u"AudioSelectMenu", u"CaptionLangMenu", u"BookmarkMenu", u"ScreenControlMenu",
                                           u"PanScanMenu",     u"AdvVideoSWMenu",  u"AdvVideoHWMenu", u"PlayModeMenu"};
  // Modes 6 to 13 map to names[0] to names[7]: 6 gives AudioSelectMenu and 13 PlayModeMenu, while
  // 5 or 14 gives null.
  return mode >= 6 && mode <= 13 ? MenuItem(QString::fromUtf16(names[mode - 6])) : nullptr;
}

void TMainForm::PostMenuClick(TMenuItem* item) {
  // Posted, so the caller returns before the click runs. Only the raw address travels, which is
  // why RunPostedMenuItem() looks it up in the tree before using it.
  PostMessage(FSession.FHandle, MsgMainWindowRequest, kRunMenuItem, reinterpret_cast<LPARAM>(item));
}

void TMainForm::RunPostedMenuItem(TMenuItem* item) {
  // The menus may have been rebuilt meanwhile: only an item still in the tree is clicked.
  if (item && FMenus && inTree(&FMenus->MainMenu.Items, item) && item->OnClick) item->OnClick(item);
}

void TMainForm::ShutDown() { ShutDownWithPrompt(); }

void TMainForm::PostOpenDialogFile() { PostMessage(FSession.FHandle, MsgMainWindowRequest, 1, 0); }

void TMainForm::ReloadSubtitle(const QString& file) {
  // The subtitle lock is held for the whole reopening.
  TBCAutoLock lock(&FSession.FSubLock);
  ReOpenSubtitle(file, nullptr, 0, -1, true, true);
}

void TMainForm::ClearDefaultAlbum() {
  if (!PlayListForm) return;
  // The switch comes first, so that Clear() empties the default album and not the one that was
  // showing.
  PlayListForm->SwitchDefaultAlbum();
  PlayListForm->FPlayList->Clear();
}

void TMainForm::AppendToPlayList(const QString& file) {
  if (PlayListForm) PlayListForm->AddFileToList(file, QString(), -1, 0);
}

QStringList TMainForm::AlbumNames() {
  QStringList names;
  if (PlayListForm && PlayListForm->AlbumBox)
    for (int i = 0; i < PlayListForm->AlbumBox->count(); ++i) names << PlayListForm->AlbumBox->itemText(i);
  return names;
}

void TMainForm::ShowAlbum(const QString& name) {
  if (!PlayListForm) return;
  // The current album is written before LoadAlbum() puts another in its place.
  PlayListForm->WriteCurrAlbum(false);
  PlayListForm->LoadAlbum(name, false);
}

QVector<QPair<QString, QString>> TMainForm::AlbumItems() {
  QVector<QPair<QString, QString>> items;
  if (!PlayListForm) return items;
  TMyWideStrings* list = PlayListForm->FPlayList;
  for (int i = 0; i < list->GetCount(); ++i) items.push_back({list->Get(i), list->Get2(i)});
  return items;
}

void TMainForm::PlayPlayListRow(int row) {
  // The row is checked against FPlayList but selected in OldPlayList, so the two have to list the
  // same entries in the same order.
  if (!PlayListForm || !PlayListForm->OldPlayList || row < 0 || row >= PlayListForm->FPlayList->GetCount()) return;
  PlayListForm->OldPlayList->SetItemIndex(row);
  // Playback starts by the same route as a double click on the row.
  PlayListForm->OldPlayListDblClick();
}

void TMainForm::SetVideoOverlay(const TFastDIB* dib, int alpha, std::int64_t transparent) {
  if (FSession.FMediaVideoTrans) FSession.FMediaVideoTrans->Dib2OverlayImage(dib, alpha, transparent);
}

void TMainForm::TVOutOpenMenuClick(TMenuItem* Sender) {
  // The TVOutOpenMenu item itself, or no sender, means menu type 0; any other item passes its own
  // tag.
  const int tag = Sender && Sender->Name != QStringLiteral("TVOutOpenMenu") ? Sender->Tag : 0;
  QString folder, captionFolder;
  {
    // The inner block lets go of the key before ShowFolderSearch(), which may open the identity
    // key itself.
    TOptionAreaKey key;
    if (key.Open()) {
      folder = key.String(QStringLiteral("InitFolder"), QString());
      captionFolder = key.String(QStringLiteral("InitCaptionFolder"), QString());
    }
  }
  ShowFolderSearch(tag, folder, captionFolder);
  MenuClickLog(Sender ? Sender->Name : QString());
}

void TMainForm::ShowFolderSearch(int MenuType, const QString& FolderIn, const QString& CaptionFolderIn) {
  // A call while the browser is open closes it, so the same command works as a toggle.
  if (FolderSearchForm) {
    FolderSearchForm->close();
    return;
  }
  int width = 640, height = 480;
  bool freeSize = true;
  if (FSession.FMediaVideoTrans) {
    // The browser is kept at least 30 pixels smaller than the picture and rounded down, width to a
    // multiple of 16 and height to a multiple of 4: 1920 by 1080 becomes 1888 by 1048.
    width = (FSession.FMediaVideoTrans->FRealWidth - 30) / 16 * 16;
    height = (FSession.FMediaVideoTrans->FOutHeight - 30) / 4 * 4;
    freeSize = false;
  }
  // Empty start folders take the folder of the file opened last.
  QString last = FOpenDialogFileName;
  // With no file opened in this session, the name stored under the identity key is used; if that
  // is empty too, the start folders stay empty.
  if (last.isEmpty()) {
    TStoreKeyBlock identity(IdentityKeyPath());
    if (identity.Open()) last = VerifyLastFile(SettingsStore->ReadString(QStringLiteral("LastFileName")));
  }
  const QString lastFolder = last.isEmpty() ? QString() : QFileInfo(last).absolutePath();
  const QString folder = FolderIn.isEmpty() ? lastFolder : FolderIn;
  const QString captionFolder = CaptionFolderIn.isEmpty() ? lastFolder : CaptionFolderIn;
  FolderSearchForm = new TFolderSearchForm(this, *this);
  FolderSearchForm->FMenuType = MenuType;
  if (!freeSize) {
    FolderSearchForm->move(0, 0);
    if (QScreen* screen = this->screen()) {
      const QRect work = screen->availableGeometry();
      // Limiting to the screen's work area comes after the rounding, so the width need not remain
      // a multiple of 16.
      width = std::min(width, work.width());
      height = std::min(height, work.height());
    }
  }
  // The lower limit of 64 catches small pictures: a width of 64 gives 34, rounded down to 32, and
  // is raised to 64 here.
  FolderSearchForm->Process(freeSize, std::max(width, 64), std::max(height, 64), folder, captionFolder);
  // The pointer is tested again after Process(). A browser that is not a window of its own sits
  // inside the main window, so the panel is laid out anew and the browser given the keyboard.
  if (FolderSearchForm && !FolderSearchForm->isWindow()) {
    MainPanelResize();
    FolderSearchForm->setFocus();
  }
}
