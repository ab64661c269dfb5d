#pragma once
// The playlist window and the playlist model it owns: the item lists, the play queue, played
// marks, the random-play history, the recent files and the play order that chooses what opens
// next; the albums; and the skinned window around the list with its commands and drops.
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>
#include "foundation/options/OptionWindows.h"
#include "foundation/strings/MyWideStrings.h"
#include "platform/vcl/Menus.h"
#include "platform/dshow/BCSync.h"
#include "playlist/PlayListBox.h"
#include "playlist/PlayListHost.h"

class TMediaInfoLibrary;

class TPlayListForm : public QWidget, public TPlayListFormOptionFields {
 public:
  explicit TPlayListForm(TPlayListHost* host = nullptr, QWidget* parent = nullptr);
  ~TPlayListForm() override;

  void SetHost(TPlayListHost* host) { FHost = host; }
  TPlayListHost* Host() const { return FHost; }

  void ListLock() { FListLock.Lock(); }
  void ListUnLock() { FListLock.Unlock(); }

  QString GetListFileName(int index) const;
  QString GetListTitle(int index) const;
  void SetListFileName(int index, const QString& fileName);
  int GetFileIndex(const QString& fileName) const;
  int GetPlayingIndex() const;
  QString GetCurrentTitle(const QString& fileName) const;
  std::int32_t GetCurrentMS(const QString& fileName) const;
  void SetMediaTitle(const QString& filePath, const QString& title);
  void MarkCompleteFile(const QString& fileName, std::intptr_t value);
  void ClearSelMask();
  void DeleteFileName(const QString& fileName);
  // Removes every entry from the index on.
  void DeleteItemsFrom(int index);
  void SetPosition(int index);
  int AddFileToList(const QString& fileName, const QString& title, std::int64_t size, std::int32_t runTime);
  int InsertToList(int& position, const QString& fileName, const QString& title, std::int64_t size, std::int32_t runTime);
  void ListToList(TMyWideStrings& list, bool check);
  void ReadItemDetails(int index);
  void AddToHistroy(const QString& fileName);

  // Play order; true when a file was started.
  bool PlayModeFile(bool force);
  bool PlayNextFile(bool force, bool useFolder);
  bool PlayPrevFile(bool force, bool useFolder);
  void OpenFolderNeighbour(const QString& file, bool previous);
  void ClearPlayQueue();
  // Appends the selected item to the play queue.
  void AddSelectedToPlayQueue();
  // Albums: the album list, showing and saving an album, the album commands (0 new, 1 rename,
  // 2 copy, 20 copy the selected rows, 3 delete) and the playlist files written.
  void LoadAlbumList();
  void LoadAlbum(const QString& AlbumName, bool FirstLoad);
  void WriteCurrAlbum(bool SelectedOnly);
  // Saves the shown album and shows the default one, unless it is shown already.
  void SwitchDefaultAlbum();
  void LoadAlbumAndPlay(const QString& AlbumName);
  void AlbumMenuClick(int Tag);
  void AlbumBoxSelect();
  void AlbumBoxDropDown();
  void MLPlaylist1Click();
  void N47Click();
  bool ShowAlbumEditDialog(bool NameLocked, const QString& Caption, QString& Name, bool FileForced, QString& File);
  // Format 1 ASX, 2 M3U, 3 PLS, 4 VUV, else by the name's extension; false after a failure,
  // which is reported.
  bool SaveToPlayList(int Format, QString FileName, bool SelectedOnly);
  // The save dialog for the shown list; a sender Tag other than 0 writes the selected rows.
  void SavePlayList(int SenderTag);
  // The name SaveToPlayList last wrote (its extension added when needed).
  QString FSavedPlayListName;
  // Opens the selected row (or the last position).
  void OldPlayListDblClick();
  // Message 0x914 from the page bridge and the local HTTP interface: opens that item; answers 1.
  int OpenItemMessage(int index);

  // Folder scans: the media files of a folder (and its subfolders) appended to a list, or,
  // without one, inserted at the position (playlist files go to the parser).
  void ScanFile(const QString& folder, int& position, TMyWideStrings* list);
  void ReScanDirSub(const QString& folder, int& position, TMyWideStrings* list);
  static bool IsPlayListFile(const QString& name, bool shortcuts);

  // Fields of the model.
  TBCCritSec FListLock;
  int FLastIndex = -1;
  QStringList FHistoryList;
  int FPlayQueuePos = 0;
  QString FLastAlbumName;
  int FNextPlayMode = 0;
  QString FCurrAlbum;
  QString FNowPlayingFile;
  TMyWideStrings* FPlayList;
  TMyWideStrings FPlayQueue;
  TMyWideStrings FOrgPlayList;
  int FPlayingItemIndex = -1;
  // The visible list; its font is one of the options.
  TPlayListBox* OldPlayList;
  // The albums, one entry each: 0 stored, 1 the default album, n a media-library view, -100 the
  // play queue.
  class QComboBox* AlbumBox;
  // The main window's album tabs follow the list and the shown album (its index in AlbumBox).
  std::function<void()> OnAlbumListChanged;
  std::function<void(int index)> OnAlbumShown;

  // The window: a borderless skinned frame around the album bar, the list, a button row and a
  // scroll bar; it docks to the main window.
  void LoadSkin(const QString& Skin, const QString& ini);
  // Draws the frame; only the title row when the activation changed (full false).
  void SkinImageResize(bool full);
  void VisibleDefaultControl();
  // The texts of the window's menus and skin buttons (its widgets take theirs as every form).
  void ApplyLanguage(class TCustomIniFile& file);
  void UpdateScrollBar();
  // Adds dropped names (files and folders; no list: at the position, -1 the end) or one name;
  // returns the first name that is no folder.
  QString DragFileList(int position, const QStringList& names, bool dropList, TMyWideStrings* list);
  // A drop at a point of the window: local files as a drop list, else the first address.
  void DropMimeData(const class QMimeData& data, QPoint windowPoint);
  // The media files of a file's folder (no subfolders) into a list.
  void AddAllFileToPlayList(const QString& fileName, TMyWideStrings* list);
  // 0 asks, 1 does not; 10 and 11 delete the playing file instead of the selected rows.
  void DeleteFileMenuClick(int Tag);
  void OnPlayListSort(int Tag);
  // Empties the list.
  void ClearList();
  // 0 the selected rows, 1 the rows not selected, 2 the played rows.
  void RemoveRows(int Tag);
  void RemoveMissingFiles();
  void MoveSelection(int anchor, int offset);
  void MoveItem(int from, int to);
  void MoveSelectionUp();
  void MoveSelectionDown();
  void MoveAfterPlaying();
  // Tag 0 asks and searches from the top, 1 goes on after the selected row.
  void FindInList(int Tag);
  void RenameFileOnDisk();
  void ModifyTitle();
  void SelectAllRows();
  void InvertSelection();
  void ClearSelectedRows();
  void CopyToClipboard();
  void PasteFromClipboard();
  void AddFilesClick();
  void AddFolderClick();
  void AddURLClick();
  void ReplaceURLClick();
  void ReplaceFileClick();
  void OpenContainingFolder();
  void SetAlphaValue(int alpha);
  int AlphaValue() const { return FAlphaValue; }
  // The widest number (the column's width: a blank, a zero per digit of the count, ". "), a
  // row's number and its text, as drawn.
  QString NumberColumnText() const;
  QString RowNumberText(int row) const;
  QString RowText(int row) const;
  // The row's colours: back and text.
  std::pair<QColor, QColor> RowColors(int row, bool selected) const;

  class TSkinPanel* SkinImage = nullptr;
  class TSkinButton *PL_MenuButton = nullptr, *PL_CloseButton = nullptr;
  class TSkinButton *PL_FileAddButton = nullptr, *PL_FolderAddButton = nullptr, *PL_ItemDelButton = nullptr,
                    *PL_ItemClearButton = nullptr, *PL_ItemSortButton = nullptr, *PL_ItemUpButton = nullptr,
                    *PL_ItemDownButton = nullptr, *PL_ItemCheckButton = nullptr, *PL_SaveListButton = nullptr;
  class TSkinSlider* PL_ScrollSlider = nullptr;
  QWidget* PlayListPanel = nullptr;
  class TSkinPanel* AlbumPanel = nullptr;
  class TSkinButton *PL_NewAlbumButton = nullptr, *PL_RenAlbumButton = nullptr, *PL_DelAlbumButton = nullptr,
                    *PL_CopyAlbumButton = nullptr;
  class TPopupMenu* RightPopupMenu = nullptr;
  class TPopupMenu* SysPopupMenu = nullptr;
  class TStickyWindow* StickyWindow1 = nullptr;

  bool IsFirst = true;
  // A place was stored for the window; without one it is placed as it first shows.
  bool FStoredPlace = false;
  QColor FNBackColor = QColor(255, 255, 255), FSBackColor = QColor(0, 0, 128), FNFontColor = QColor(0, 0, 0),
         FSFontColor = QColor(255, 255, 255);
  int FActive = 1;
  bool FFirstActive = false;
  int FDragIndex = -1;
  QString FFindString;
  int FMoveCode = 0;
  class TFastDIB* FSkinImg = nullptr;
  int FPlayListLeft = 13, FPlayListTop = 20, FPlayListRight = 20, FPlayListBottom = 37;
  int FPLScrollLeft = 15, FPLScrollTop = 20, FPLScrollBottom = 35;
  int FAlbumListMargin = 0, FSkinRoundRect = 0;
  bool FUseInactiveMode = false;
  QString FLastLayout;

  static constexpr int MaxHistory = 5120;
  static constexpr int MaxRecentFiles = 30;

 protected:
  void showEvent(QShowEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void changeEvent(QEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void dragEnterEvent(QDragEnterEvent*) override;
  void dropEvent(QDropEvent*) override;

 private:
  void CreateWindowParts();
  void PlaceNextToMainWindow();
  // The skin controls of the frame and of the album bar.
  std::vector<class TControl*> SkinControls() const;
  void DestroyWindowParts();
  void BuildRightPopupMenu();
  void BuildSysPopupMenu();
  void ListDrawItem(QPainter& canvas, int index, const QRect& rect, bool selected);
  void ListMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint p);
  void ListMouseMove(Qt::MouseButtons buttons, QPoint p);
  bool ListKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void ScrollSliderChange();
  void FrameMouseMove(int x, int y);
  void FrameMouseDown(int x, int y);
  void LayoutBottomButtons();
  void ApplyActivation(bool active);
  void RestoreSelection(const QList<int>& rows, int top);
  bool ShowURLDialog(const QString& caption, QString& text, QString& title, bool& browse);
  TMenuItem* FindShortCut(TMenuItem& root, TShortCut shortCut);

  int FAlphaValue = 255;
  QString FLastHint;
  bool FSliderSetting = false;
  int FPendingItemHeight = 0;

 private:
  void PrepareAlbums();
  void StoreAlbumsAtEnd();
  void RegisterPlayListFolderAlbums();
  // Against the albums' files and names as read once per registering.
  static bool AlbumFileRegistered(const QStringList& albumFiles, const QString& file);
  static QString MakeUniqueAlbumName(const QStringList& albums, const QString& name);
  void PlayListChanged(TMyWideStrings* sender);
  void PlayQueueChanged(TMyWideStrings* sender);
  void notify(int code, int subCode, const QString& argument);
  bool openRow(int row);
  // Where next and previous go on from: the row an open waiting for the current one will play,
  // else the playing row.
  int steppingIndex() const;
  bool playNextInOrder(bool force, bool useFolder);
  void repaintAndProcess();
  // Name matching, with an index of the names that makes the duplicate check cheap.
  int findByName(const QString& fileName, int from, int to) const;
  int duplicateOf(const QString& fileName);
  // position: where the name now stands, when known.
  void indexAdd(const QString& name, int position = -1);
  void indexRemove(const QString& name);
  void ensureIndex();
  int appendItem(const QString& fileName, const QString& title, std::int64_t size, std::int32_t runTime, int at);

  TPlayListHost* FHost;
  TPlayListBox FListBox;
  TMediaInfoLibrary* FMediaInfo = nullptr;
  // The names (and stream addresses) listed, by the hash of their upper-cased form: how many
  // items bear each, and where one last stood. A list of a million entries keeps no second copy
  // of its names; two names may share a hash, and every answer is checked against the list, as
  // other edits move the items.
  struct TNameSlot {
    int Count = 0;
    int Hint = -1;
  };
  QHash<std::size_t, TNameSlot> FNameIndex, FStreamIndex;
  const TMyWideStrings* FIndexedList = nullptr;
  bool FIndexValid = false;
  bool FOwnChange = false;
  int FKnownCount = 0;  // the entries the host was last told of
};

extern TPlayListForm* PlayListForm;
