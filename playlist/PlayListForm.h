#pragma once
// The playlist window and the playlist model it owns: the item lists, the play queue, played
// marks, the random-play history, the recent files and the play order that chooses what opens
// next. The window's drawing, menus and albums come later; its list box is a model here.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include "foundation/options/OptionWindows.h"
#include "foundation/strings/MyWideStrings.h"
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

  static constexpr int MaxHistory = 5120;
  static constexpr int MaxRecentFiles = 30;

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
  void indexAdd(const QString& name);
  void indexRemove(const QString& name);
  void ensureIndex();
  int appendItem(const QString& fileName, const QString& title, std::int64_t size, std::int32_t runTime, int at);

  TPlayListHost* FHost;
  TPlayListBox FListBox;
  TMediaInfoLibrary* FMediaInfo = nullptr;
  QHash<QString, int> FNameIndex, FStreamIndex;
  const TMyWideStrings* FIndexedList = nullptr;
  bool FIndexValid = false;
  bool FOwnChange = false;
};

extern TPlayListForm* PlayListForm;
