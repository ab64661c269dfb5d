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
  // Shows the default album. Albums come with the playlist window; until then the one list is
  // the default album.
  void SwitchDefaultAlbum() { FCurrAlbum.clear(); }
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
  // The album side, which the album store fills in: the album list is to be refilled, or an
  // album loaded.
  std::function<void()> OnRefillAlbumList;
  std::function<void(const QString& name)> OnLoadAlbum;

  static constexpr int MaxHistory = 5120;
  static constexpr int MaxRecentFiles = 30;

 private:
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
