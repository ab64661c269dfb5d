// The list's context menu and its keys: every list command with its shortcut, found again
// when a key is pressed on the list or the window.
#include <QKeyEvent>
#include "playlist/PlayListForm.h"

namespace {

constexpr TShortCut vkUp = 0x26, vkDown = 0x28, vkDelete = 0x2E, vkF3 = 0x72;
// Letters use their upper-case character code as key code, so callers must pass capitals. A
// lower-case 'r' is 0x72, the same value as vkF3.
constexpr TShortCut key(char c) { return TShortCut(c); }

}  // namespace

// This tree is also the key table of the list: ListKeyDown looks up pressed keys in it through
// FindShortCut. A shortcut given to two entries therefore reaches only the one found first, and a
// command added here with a shortcut needs no key handling elsewhere.
void TPlayListForm::BuildRightPopupMenu() {
  RightPopupMenu = new TPopupMenu();
  RightPopupMenu->Name = QStringLiteral("RightPopupMenu");
  auto add = [](TMenuItem& parent, const char* name, const char16_t* caption, std::function<void(TMenuItem*)> click = {},
                TShortCut shortCut = 0, int tag = 0) {
    // The parent takes ownership of the new item; the pointer handed back is only borrowed, for
    // setting properties or adding children.
    TMenuItem* item = parent.Add(std::make_unique<TMenuItem>(QString::fromLatin1(name), QString::fromUtf16(caption), tag, shortCut));
    // Separators and submenu heads get an empty handler, and FindShortCut uses that to pass them
    // over as commands.
    item->OnClick = std::move(click);
    return item;
  };
  TMenuItem& root = RightPopupMenu->Items;
  add(root, "PLMainShow1", u"메인화면 보이기/감추기", [this](TMenuItem*) { FHost->ToggleMainWindow(); });
  // This is the command that Enter runs too, through ListKeyDown.
  add(root, "PLPlay1", u"재생(&P)", [this](TMenuItem*) { OldPlayListDblClick(); }, key('P'))->Default = true;
  add(root, "PLLine1", u"-");
  TMenuItem* album = add(root, "PLAlbum1", u"앨범관리");
  // One handler serves all the album entries and tells them apart by Tag: 0 to 3 here, then 2 and
  // 20 in the export submenu. Tag 2 thus means the same command in both places.
  auto albumCommand = [this](TMenuItem* i) { AlbumMenuClick(i->Tag); };
  add(*album, "PLAlbumNew1", u"새 앨범 만들기...", albumCommand, 0, 0);
  add(*album, "PLAlbumRename1", u"앨범 이름 바꾸기...", albumCommand, 0, 1);
  add(*album, "PLAlbumCopy1", u"새 앨범으로 복사 하기...", albumCommand, 0, 2);
  add(*album, "PLAlbumDelete1", u"앨범 지우기...", albumCommand, 0, 3);
  add(*album, "PLAlbumLine1", u"-");
  QList<TMenuItem*> modes;
  // A click only stores the mode. The tick marks are brought up to date when the menu next opens.
  auto mode = [this](TMenuItem* i) { FNextPlayMode = i->Tag; };
  modes << add(*album, "PLModeNormal1", u"기본 재생", mode, 0, 0) << add(*album, "PLModeRandom1", u"랜덤 재생", mode, 0, 1)
        << add(*album, "PLModeOrder1", u"순차 재생", mode, 0, 2);
  for (TMenuItem* m : modes) m->RadioItem = true;
  TMenuItem* import = add(root, "PLImport1", u"가져오기");
  // A bare letter and the same letter with Ctrl are different shortcuts: A adds files, while
  // Ctrl+A further down selects all rows.
  add(*import, "PLAddFile1", u"앨범에 파일 추가(&F)...", [this](TMenuItem*) { AddFilesClick(); }, key('A'));
  add(*import, "PLAddFolder1", u"앨범에 폴더 추가(&L)...", [this](TMenuItem*) { AddFolderClick(); }, key('F'));
  add(*import, "PLAddURL1", u"파일명(URL)으로 추가(&N)...", [this](TMenuItem*) { AddURLClick(); }, key('U'));
  // Ctrl+V belongs to the paste below: one key, one command.
  add(*import, "MLPlaylist1", u"ML의 Playlist와 동기화 맞추기", [this](TMenuItem*) { MLPlaylist1Click(); });
  add(*import, "N47", u"외부 재생목록 수동 등록", [this](TMenuItem*) { N47Click(); });
  add(*import, "PLPaste1", u"클립 보드에서 붙여 넣기", [this](TMenuItem*) { PasteFromClipboard(); }, scCtrl | key('V'));
  TMenuItem* exportMenu = add(root, "PLExport1", u"내보내기");
  add(*exportMenu, "PLSaveAll1", u"전체 리스트를 외부 파일로 저장(&S)...", [this](TMenuItem*) { SavePlayList(0); }, scCtrl | key('S'));
  add(*exportMenu, "PLSaveSelected1", u"선택된 리스트를 외부 파일로 저장(&A)...", [this](TMenuItem*) { SavePlayList(1); },
      scCtrl | key('E'), 1);
  add(*exportMenu, "PLNewAlbumAll1", u"전체 리스트로 새 앨범 만들기...", albumCommand, scCtrl | key('N'), 2);
  add(*exportMenu, "PLNewAlbumSelected1", u"선택된 리스트로 새 앨범 만들기...", albumCommand, 0, 20);
  add(*exportMenu, "PLCopy1", u"클립 보드로 복사", [this](TMenuItem*) { CopyToClipboard(); }, scCtrl | key('C'));
  TMenuItem* queue = add(root, "PLQueue1", u"임시 재생큐");
  add(*queue, "PLQueueAdd1", u"재생큐에 등록", [this](TMenuItem*) { AddSelectedToPlayQueue(); }, key('Q'));
  add(*queue, "PLQueueClear1", u"재생큐 초기화", [this](TMenuItem*) { ClearPlayQueue(); });
  add(root, "PLLine2", u"-");
  add(root, "PLSelectAll1", u"모두 선택(&A)", [this](TMenuItem*) { SelectAllRows(); }, scCtrl | key('A'));
  add(root, "PLInvert1", u"선택 반전(&I)", [this](TMenuItem*) { InvertSelection(); }, scCtrl | key('I'));
  add(root, "PLSelectNone1", u"선택 해제(E)", [this](TMenuItem*) { ClearSelectedRows(); }, scCtrl | key('U'));
  add(root, "PLLine3", u"-");
  add(root, "PLUp1", u"위로(&U)", [this](TMenuItem*) { MoveSelectionUp(); }, scCtrl | vkUp);
  add(root, "PLDown1", u"아래로(&W)", [this](TMenuItem*) { MoveSelectionDown(); }, scCtrl | vkDown);
  add(root, "PLAfterPlaying1", u"재생중인 파일 다음 위치로 이동(&G)", [this](TMenuItem*) { MoveAfterPlaying(); });
  add(root, "PLLine4", u"-");
  add(root, "PLFind1", u"목록에서 찾기(&F)...", [this](TMenuItem* i) { FindInList(i->Tag); }, scCtrl | key('F'), 0);
  // Both find entries share one method. Tag 0 asks for the text and starts at the first row; Tag 1
  // goes on after the current row and asks only if there is no text yet.
  add(root, "PLFindNext1", u"다음 찾기", [this](TMenuItem* i) { FindInList(i->Tag); }, vkF3, 1);
  TMenuItem* change = add(root, "PLChange1", u"바꾸기/Tag 정보 읽기/삭제");
  add(*change, "PLReplaceFile1", u"파일 바꾸기(&R)...", [this](TMenuItem*) { ReplaceFileClick(); }, scCtrl | key('R'));
  add(*change, "PLReplaceURL1", u"파일명(URL)으로 바꾸기(&M)...", [this](TMenuItem*) { ReplaceURLClick(); }, scCtrl | key('M'));
  add(*change, "PLChangeLine1", u"-");
  add(*change, "PLReadTag1", u"현재 파일 Tag정보 읽기(&T)", [this](TMenuItem*) { ReadItemDetails(FListBox.ItemIndex()); },
      scAlt | key('T'));
  add(*change, "PLReadAllTags1", u"전체 파일 Tag정보 읽기(&G)", [this](TMenuItem*) {
    FListBox.BeginUpdate();
    for (int i = 0; i < FPlayList->GetCount(); ++i) ReadItemDetails(i);
    FListBox.EndUpdate();
  }, scCtrl | key('G'));
  add(*change, "PLChangeLine2", u"-");
  add(*change, "PLClearAll1", u"목록에서 모두 삭제(&E)", [this](TMenuItem*) { ClearList(); }, scAlt | vkDelete);
  // These commands take rows out of the list and leave the files on disk. Tag 0, used by the plain
  // Delete entry near the end, removes the selected rows, 1 keeps just those, and 2 removes the
  // rows marked as played.
  auto remove = [this](TMenuItem* i) { RemoveRows(i->Tag); };
  add(*change, "PLKeepSelected1", u"선택된 것만 남겨놓고 목록에서 삭제(&L)", remove, scCtrl | vkDelete, 1);
  add(*change, "PLRemovePlayed1", u"재생한 파일 삭제(&P)", remove, scShift | scAlt | vkDelete, 2);
  add(*change, "PLChangeLine3", u"-");
  // Here files on disk are deleted. Tag 0 shows the confirmation form and Tag 1 goes straight
  // ahead, and both work on the selected rows because they are below 10.
  auto deleteFile = [this](TMenuItem* i) { DeleteFileMenuClick(i->Tag); };
  add(*change, "PLDeleteFile1", u"물리적인 파일 삭제...", deleteFile, scShift | vkDelete, 0);
  add(*change, "PLDeleteFileNow1", u"물리적인 파일 바로 삭제", deleteFile, scShift | scCtrl | vkDelete, 1);
  add(*change, "PLRenameFile1", u"파일 이름 바꾸기...", [this](TMenuItem*) { RenameFileOnDisk(); }, scAlt | key('R'));
  TMenuItem* sort = add(root, "PLSort1", u"재생 목록 정렬");
  // The tag goes unchanged to SortFileList, so these numbers must stay in step with its modes. By
  // the captions, 0, 2 and 4 sort upwards, 1, 3 and 5 downwards, and 6 shuffles.
  auto sortBy = [this](TMenuItem* i) { OnPlayListSort(i->Tag); };
  add(*sort, "PLSortPath1", u"폴더+파일명으로 순정렬", sortBy, 0, 0);
  add(*sort, "PLSortPathDesc1", u"폴더+파일명으로 역정렬", sortBy, 0, 1);
  add(*sort, "PLSortTitle1", u"제목으로 순정렬", sortBy, 0, 2);
  add(*sort, "PLSortTitleDesc1", u"제목으로 역정렬", sortBy, 0, 3);
  add(*sort, "PLSortFile1", u"파일명으로 순정렬", sortBy, 0, 4);
  add(*sort, "PLSortFileDesc1", u"파일명으로 역정렬", sortBy, 0, 5);
  add(*sort, "PLSortRandom1", u"랜덤 정렬", sortBy, 0, 6);
  add(root, "PLModifyTitle1", u"제목 바꾸기(&T)...", [this](TMenuItem*) { ModifyTitle(); }, scCtrl | key('T'));
  add(root, "PLRemove1", u"목록에서 삭제(&D)", remove, vkDelete, 0);
  add(root, "PLRemoveMissing1", u"존재 하지 않는 목록 삭제(&R)", [this](TMenuItem*) { RemoveMissingFiles(); });
  add(root, "PLLine5", u"-");
  add(root, "PLOpenFolder1", u"폴더 열기/파일 찾기(&O)...", [this](TMenuItem*) { OpenContainingFolder(); });
  add(root, "PLWinampInfo1", u"윈엠프 파일 정보...(&N)", [this](TMenuItem*) {
    // The row is read once, so the info box and the reading of details after it refer to the same
    // row number even if the current row changes in between.
    const int row = FListBox.ItemIndex();
    if (row < 0) return;
    FHost->WinampInfoBox(GetListFileName(row));
    ReadItemDetails(row);
  });
  add(root, "PLFileInfo1", u"파일 정보(&B)...", [this](TMenuItem*) { FHost->ToggleFileInfo(FListBox.ItemIndex()); });
  // The list of mode items is captured by copy because the handler outlives this method, and a
  // reference to the local list would dangle. Computing the ticks at each opening also shows a
  // mode that was changed elsewhere.
  RightPopupMenu->OnPopup = [this, modes] {
    for (TMenuItem* m : modes) m->Checked = m->Tag == FNextPlayMode;
  };
}

// The search goes depth first: an item is tested before its children, and the first match wins.
// The shortcut must not be 0, because entries without one hold 0 and the first of them with a
// handler would match.
TMenuItem* TPlayListForm::FindShortCut(TMenuItem& root, TShortCut shortCut) {
  for (int i = 0; i < root.Count(); ++i) {
    TMenuItem* item = root.Items(i);
    // Skipping happens before the descent, so a hidden or disabled submenu also takes the
    // shortcuts of everything below it out of use.
    if (!item->Visible || !item->Enabled) continue;
    if (item->ShortCut == shortCut && item->OnClick) return item;
    if (TMenuItem* found = FindShortCut(*item, shortCut)) return found;
  }
  return nullptr;
}

// The order sets the priority: the host's shortcuts first, then Enter and Insert, which no menu
// entry carries, then the menu's own. True means the key has been used up.
bool TPlayListForm::ListKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (FHost->ClickPlayListMenuShortcut(key, modifiers)) return true;
  // Shift does not matter here, so Shift+Enter plays as well; with Ctrl or Alt the key falls
  // through to the menu search.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
    OldPlayListDblClick();
    return true;
  }
  if (key == Qt::Key_Insert && modifiers == Qt::NoModifier) {
    AddFilesClick();
    return true;
  }
  // This event is never sent. It exists because the conversion to a shortcut takes a key event.
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  const TShortCut sc = ShortCutOfKeyEvent(event);
  // A key without a shortcut value has to stop here, since the menu search would take 0 for a
  // match.
  if (!sc) return false;
  if (TMenuItem* item = FindShortCut(RightPopupMenu->Items, sc)) {
    item->Click();
    return true;
  }
  return false;
}
