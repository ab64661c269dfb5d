// Albums: named playlists kept under the settings key "WideAlbum", each in a playlist file or as
// values of its key; the album list, loading and saving the shown album, and the album commands.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "foundation/files/DataFolder.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/Encoding.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/Path.h"
#include "platform/win32/Program.h"
#include "playlist/AlbumStore.h"
#include "playlist/AlbumValues.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/PlayListEditForm.h"

namespace {

// The number AlbumBox keeps with the play queue's row. The default album's row has 1, a stored
// album's 0 and a library view's its query number, counted from 1, so a negative number stands for
// the queue alone.
constexpr int kQueueObject = -100;

QString AlbumRoot() { return SettingsRegistryKey + QStringLiteral("WideAlbum"); }
QString StoreNameOf(const QString& name) { return name == BaseAlbum ? DefaultAlbumKey : name; }
QString AlbumPath(const QString& name) { return AlbumRoot() + u'\\' + StoreNameOf(name); }
QString DefaultAlbumFile() { return GetPlayListFolder() + QStringLiteral("Default.vpl"); }

// The default value of an album's key ("" when it has none or cannot be opened).
QString AlbumFile(const QString& name) {
  TStoreKeyBlock key(AlbumPath(name), false);
  return key.Open() ? SettingsStore->ReadString(QString()) : QString();
}

QString LibraryPlayListFolder() { return GetProgramFolder() + QStringLiteral("PlugIns/ml/"); }

// Album names become key names: a "\" would name another key.
bool RefusedAlbumName(const QString& name) {
  if (!name.contains(u'\\')) return false;
  MessageBoxW(0, name + u'\r' + QStringLiteral("앨범 이름에는 \\ 문자를 쓸 수 없습니다."), QString(), MB_OK | MB_ICONWARNING);
  return true;
}

}  // namespace

QStringList StoredAlbumNames() {
  QStringList names;
  TStoreKeyBlock key(AlbumRoot(), false);
  if (key.Open()) SettingsStore->GetKeyNames(names);
  return names;
}

std::vector<TLibraryView> MediaLibraryViews(const QString& iniFile) {
  std::vector<TLibraryView> views;
  try {
    if (!QFileInfo::exists(iniFile)) return views;
    TZuvMemIniFile ini(iniFile, TEncoding::Unicode());
    const QString section = QStringLiteral("gen_ml_config");
    const int count = ini.ReadInteger(section, QStringLiteral("query_num"), 0);
    // The upper bound limits the loop whatever count the file gives. A view keeps its own n when
    // entries before it are skipped: if only query3 has kind 32, the single view gets number 3.
    for (int n = 1; n <= count && n <= 100000; ++n) {
      if (ini.ReadInteger(section, QStringLiteral("query%1_mode").arg(n), 0) != 32) continue;
      views.push_back({n, ini.ReadString(section, QStringLiteral("query%1_name").arg(n), QString()),
                       ini.ReadString(section, QStringLiteral("query%1_val").arg(n), QString())});
    }
  } catch (...) {
  }
  return views;
}

bool TPlayListForm::AlbumFileRegistered(const QStringList& albumFiles, const QString& file) {
  return albumFiles.contains(file, Qt::CaseInsensitive);
}

// Case is ignored: with "Rock" and "rock(1)" in the list, "Rock" becomes "Rock(2)".
QString TPlayListForm::MakeUniqueAlbumName(const QStringList& albums, const QString& name) {
  QString unique = name;
  for (int n = 1; albums.contains(unique, Qt::CaseInsensitive); ++n) unique = name + QStringLiteral("(%1)").arg(n);
  return unique;
}

// Works in two passes. The first collects the files of the stored albums and completes relative
// names in the store; the second makes an album for each playlist file of the two folders that is
// not registered yet. The second compares full paths, so the first has to come before it.
void TPlayListForm::RegisterPlayListFolderAlbums() {
  if (!SettingsStore) return;
  // Files named relative to the data or the program folder get their full path.
  QStringList albums = StoredAlbumNames(), files;
  for (const QString& album : albums) {
    QString file = AlbumFile(album);
    if (!file.isEmpty() && !QFileInfo::exists(file)) {
      QString full;
      if (QFileInfo::exists(GetDataFolder() + file)) full = GetDataFolder() + file;
      else if (QFileInfo::exists(GetProgramFolder() + file)) full = GetProgramFolder() + file;
      if (!full.isEmpty()) {
        TStoreKeyBlock key(AlbumPath(album), false);
        if (key.Open()) SettingsStore->WriteString(QString(), full);
        file = full;
      }
    }
    files << file;
  }
  for (const QString& folder : {GetPlayListFolder(), GetProgramFolder() + QStringLiteral("Playlist/")}) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : entries) {
      if (!IsPlayListFile(f.fileName(), false) || f.fileName().compare(QStringLiteral("DEFAULT.VUV"), Qt::CaseInsensitive) == 0)
        continue;
      const QString path = f.absoluteFilePath();
      if (path.compare(DefaultAlbumFile(), Qt::CaseInsensitive) == 0 || AlbumFileRegistered(files, path)) continue;
      const QString name = MakeUniqueAlbumName(albums, f.completeBaseName());
      TStoreKeyBlock key(AlbumRoot() + u'\\' + name, true);
      if (!key.Open()) continue;
      SettingsStore->WriteString(QString(), path);
      // Both lists grow with the loop, so later files are checked against albums made just now:
      // Jazz.m3u and Jazz.pls in one folder become "Jazz" and "Jazz(1)".
      albums << name;
      files << path;
    }
  }
}

// The default album's key is made first, then the box is filled, and only then is an album loaded,
// because LoadAlbum looks the name up in the box to learn whether it is the queue.
void TPlayListForm::PrepareAlbums() {
  if (!SettingsStore) return;
  bool exists = false;
  {
    TStoreKeyBlock key(AlbumPath(DefaultAlbumKey), false);
    exists = key.Open();
  }
  if (!exists) {
    TStoreKeyBlock key(AlbumPath(DefaultAlbumKey), true);
    if (key.Open()) SettingsStore->WriteString(QString(), DefaultAlbumFile());
  }
  QString last = BaseAlbum;
  {
    TStoreKeyBlock identity(IdentityKeyPath(), false);
    if (identity.Open() && SettingsStore->ValueExists(QStringLiteral("LastAlbumName")))
      last = SettingsStore->ReadString(QStringLiteral("LastAlbumName"));
  }
  LoadAlbumList();
  // A name that no album has any more: the default album is shown.
  if (AlbumBox->findText(last) < 0) last = BaseAlbum;
  LoadAlbum(last, true);
  if (AlbumBox->findText(FCurrAlbum) < 0) FCurrAlbum = BaseAlbum;
  AlbumBox->setCurrentIndex(AlbumBox->findText(FCurrAlbum));
}

void TPlayListForm::StoreAlbumsAtEnd() {
  if (!SettingsStore) return;
  // The queue is no album to come back to, so the album shown before it is stored; LoadAlbum sets
  // FLastAlbumName only for albums other than the queue.
  const bool queue = FPlayList == &FPlayQueue;
  WriteCurrAlbum(false);
  TStoreKeyBlock identity(IdentityKeyPath(), true);
  if (identity.Open()) SettingsStore->WriteString(QStringLiteral("LastAlbumName"), queue ? FLastAlbumName : FCurrAlbum);
}

// Scans the playlist folders anew on each call, so a file put there shows up as an album the next
// time the box is dropped down. The queue's row comes first and is there only while the queue has
// items; the library views come last.
void TPlayListForm::LoadAlbumList() {
  RegisterPlayListFolderAlbums();
  QStringList names = StoredAlbumNames();
  if (!names.contains(DefaultAlbumKey)) names.prepend(DefaultAlbumKey);
  std::vector<std::pair<QString, int>> entries;
  for (const QString& name : names) {
    if (name == BaseAlbum) continue;
    entries.emplace_back(name == DefaultAlbumKey ? BaseAlbum : name, name == DefaultAlbumKey ? 1 : 0);
  }
  for (const TLibraryView& view : MediaLibraryViews(GetMediaLibraryIniFile())) entries.emplace_back(u'*' + view.name, view.number);
  if (FPlayQueue.GetCount() > 0) entries.insert(entries.begin(), {TempPlayQueue, kQueueObject});
  // Clearing and refilling the box moves its current row; with the signals blocked that does not
  // look like a choice by the user.
  const QSignalBlocker quiet(AlbumBox);
  AlbumBox->clear();
  for (const auto& [name, object] : entries) AlbumBox->addItem(name, object);
  int at = AlbumBox->findText(FCurrAlbum);
  if (at < 0) {
    FCurrAlbum = BaseAlbum;
    at = AlbumBox->findText(FCurrAlbum);
  }
  AlbumBox->setCurrentIndex(at);
  if (OnAlbumListChanged) OnAlbumListChanged();
}

// Shows another album. The queue is only switched to, as it lives in memory; for other albums
// FOrgPlayList is emptied and filled again, from a view's file or from the values of the album's
// key followed by its playlist file. Changes not yet stored are lost, so callers run
// WriteCurrAlbum first when the old album is to be kept. FirstLoad matters for the default album
// alone: with EmptyPlayList set it then starts empty.
void TPlayListForm::LoadAlbum(const QString& AlbumName, bool FirstLoad) {
  // An album without a stored play mode gets 0; a value found in its key replaces it below.
  FNextPlayMode = 0;
  PlayListNotifyEnabled = false;
  const bool oldDuplicate = CheckPlayListDuplicate;
  CheckPlayListDuplicate = false;
  // The destructor sets both switches again on each way out, an exception included. They stay off
  // up to the end of the method, so PlayListChanged below still runs with them off. The notify
  // switch becomes true whatever it was before.
  struct TRestoreFlags {
    bool duplicate;
    ~TRestoreFlags() {
      CheckPlayListDuplicate = duplicate;
      PlayListNotifyEnabled = true;
    }
  } restore{oldDuplicate};
  FPlayList = &FOrgPlayList;
  const int boxIndex = AlbumBox->findText(AlbumName);
  const int object = boxIndex >= 0 ? AlbumBox->itemData(boxIndex).toInt() : 0;
  const QString previous = FCurrAlbum;
  QString name = AlbumName;
  if (object == kQueueObject) {
    FPlayList = &FPlayQueue;
    FListBox.SetCount(FPlayQueue.GetCount());
    // FPlayQueuePos was noted by WriteCurrAlbum when the queue was left and may lie past the end
    // by now: 5 in a queue of five rows gives no selection.
    FListBox.SetItemIndex(FPlayQueuePos >= 0 && FPlayQueuePos < FPlayQueue.GetCount() ? FPlayQueuePos : -1);
  } else {
    const bool isDefault = StoreNameOf(name) == DefaultAlbumKey;
    FOwnChange = true;
    FPlayList->BeginUpdate();
    {
      TBCAutoLock lock(&FListLock);
      QString file;
      if (name.startsWith(u'*')) {
        FPlayList->Clear();
        for (const TLibraryView& view : MediaLibraryViews(GetProgramFolder() + QStringLiteral("PlugIns/gen_ml.ini")))
          if (u'*' + view.name == name) file = LibraryPlayListFolder() + view.file;
      } else {
        TStoreKeyBlock key(AlbumPath(name), false);
        if (key.Open()) {
          QStringList values;
          SettingsStore->GetValueNames(values);
          std::vector<std::pair<QString, QString>> items;
          for (const QString& value : values) items.emplace_back(value, SettingsStore->ReadString(value));
          file = SettingsStore->ReadString(QString());
          key.Close();
          FPlayList->Clear();
          for (const auto& [value, data] : items) {
            // The empty name is the key's default value, which holds the playlist file's name and
            // is no item.
            if (value.isEmpty()) continue;
            if (value == AlbumPlayModeValue) {
              FNextPlayMode = data.trimmed().toInt();
              continue;
            }
            TAlbumItem item;
            ReadAlbumItemData(data, item);
            const int i = FPlayList->Add(item.FileName);
            TMyWStringItem* record = FPlayList->GetItem(i);
            record->WString2 = AlbumTitleOfValueName(value);
            record->RunTime = item.RunTime;
            record->FileSize = item.FileSize;
            // The played mark travels as a number in the pointer field; nothing is pointed to, and
            // WriteCurrAlbum casts it back.
            record->Objects = reinterpret_cast<TObjectRef>(std::intptr_t(item.Played));
            record->SetImageURL(item.ImageURL);
            record->SetExtedAPI(item.ExtedAPI);
          }
        } else {
          FPlayList->Clear();
        }
      }
      // The file's items follow the values.
      if (!file.isEmpty() && QFileInfo(file).isFile() && IsPlayListFile(file, false)) {
        // A parser that throws must not end the load: the steps below still have to close the
        // update, clear FOwnChange and set the row count.
        try {
          int index = -1;
          QString s = file, old = file;
          FHost->ParserPlayList(index, s, old, ExtractFileExt(file).toUpper());
        } catch (...) {
        }
      }
      if (isDefault && FirstLoad && EmptyPlayList) FPlayList->Clear();
    }
    FPlayList->EndUpdate();
    FOwnChange = false;
    FIndexValid = false;
    if (isDefault) name = BaseAlbum;
    const int top = FListBox.TopIndex(), selected = FListBox.ItemIndex();
    FListBox.SetCount(FPlayList->GetCount());
    FListBox.SetTopIndex(top);
    FListBox.SetItemIndex(selected);
    FLastAlbumName = name;
  }
  FCurrAlbum = object == kQueueObject ? AlbumName : name;
  {
    const QSignalBlocker quiet(AlbumBox);
    AlbumBox->setCurrentIndex(AlbumBox->findText(FCurrAlbum));
  }
  if (OnAlbumShown) OnAlbumShown(AlbumBox->currentIndex());
  FHistoryList.clear();
  PlayListChanged(nullptr);
  if (WebNotifyEnabled && FCurrAlbum != previous) notify(1036, 0, FCurrAlbum);
}

// Stores the shown album where it came from. For the queue it only notes the selected row, a
// library view goes back to its own file as M3U, and any other album's key is built anew, with
// either the name of its playlist file or one value per item. SelectedOnly has an effect on the
// last kind only.
void TPlayListForm::WriteCurrAlbum(bool SelectedOnly) {
  if (FPlayList == &FPlayQueue) {
    FPlayQueuePos = FListBox.ItemIndex();
    return;
  }
  if (FCurrAlbum.startsWith(u'*')) {
    try {
      for (const TLibraryView& view : MediaLibraryViews(GetMediaLibraryIniFile()))
        if (u'*' + view.name == FCurrAlbum) SaveToPlayList(2, LibraryPlayListFolder() + view.file, false);
    } catch (...) {
    }
  } else if (!FCurrAlbum.isEmpty() && SettingsStore) {
    const QString storeName = StoreNameOf(FCurrAlbum);
    const bool isDefault = storeName == DefaultAlbumKey;
    QString file;
    if (isDefault && !SettingsStore->KeyExists(AlbumPath(storeName))) {
      file = DefaultAlbumFile();
    } else {
      TStoreKeyBlock key(AlbumPath(storeName), true);
      // Read before the key is deleted below, as the name is kept in that key.
      if (key.Open()) file = SettingsStore->ReadString(QString());
    }
    // Deleted and made again, so that removed items go.
    SettingsStore->DeleteKey(AlbumPath(storeName));
    bool saved = false;
    if (!file.isEmpty()) {
      QDir().mkpath(QFileInfo(file).absolutePath());
      // Format 0 lets the name decide, and the save may add an extension: "mix.txt" is written as
      // "mix.txt.VUV". That is why FSavedPlayListName, not file, goes into the key.
      saved = SaveToPlayList(0, file, SelectedOnly);
    }
    TStoreKeyBlock key(AlbumPath(storeName), true);
    if (key.Open()) {
      if (saved) {
        SettingsStore->WriteString(QString(), FSavedPlayListName);
      } else {
        TBCAutoLock lock(&FListLock);
        QSet<QString> taken;
        for (int i = 0; i < FPlayList->GetCount(); ++i) {
          if (SelectedOnly && !FListBox.Selected(i)) continue;
          const TMyWStringItem* record = FPlayList->GetItem(i);
          TAlbumItem item{record->WString1, record->WString2, record->ImageURL(), record->ExtedAPI(), record->RunTime,
                          isDefault ? 0 : std::int32_t(reinterpret_cast<std::intptr_t>(record->Objects)), record->FileSize};
          // Values of the same name would overwrite each other, so the names used are collected
          // and a repeated title gets its row number added.
          const QString value = AlbumValueName(item, i, [&](const QString& n) { return taken.contains(n); });
          taken.insert(value);
          SettingsStore->WriteString(value, AlbumItemData(item));
        }
      }
      // A mode of 0 needs no value, as LoadAlbum starts from 0.
      if (FNextPlayMode > 0) SettingsStore->WriteString(AlbumPlayModeValue, QString::number(FNextPlayMode));
    }
  }
  // With EmptyPlayList the default album does not outlive a save, whichever album was stored; only
  // the queue returns before this point. PrepareAlbums makes the key again at the next start.
  if (EmptyPlayList && SettingsStore) {
    QFile::remove(DefaultAlbumFile());
    SettingsStore->DeleteKey(AlbumPath(DefaultAlbumKey));
  }
}

void TPlayListForm::SwitchDefaultAlbum() {
  if (StoreNameOf(FCurrAlbum) != DefaultAlbumKey) {
    WriteCurrAlbum(false);
    LoadAlbum(BaseAlbum, false);
  }
  FHistoryList.clear();
}

void TPlayListForm::LoadAlbumAndPlay(const QString& AlbumName) {
  WriteCurrAlbum(false);
  LoadAlbum(AlbumName, false);
  if (FListBox.ItemIndex() >= 0) {
    openRow(FListBox.ItemIndex());
  } else if (!PlayModeFile(true)) {
    ClearSelMask();
    FListBox.ClearSelection();
    PlayModeFile(true);
  }
}

void TPlayListForm::AlbumBoxSelect() {
  const int at = AlbumBox->currentIndex();
  if (at < 0) return;
  WriteCurrAlbum(false);
  LoadAlbum(AlbumBox->itemData(at).toInt() == 1 ? DefaultAlbumKey : AlbumBox->itemText(at), false);
}

void TPlayListForm::AlbumBoxDropDown() { LoadAlbumList(); }
void TPlayListForm::MLPlaylist1Click() { LoadAlbumList(); }

void TPlayListForm::N47Click() {
  WriteCurrAlbum(false);
  LoadAlbumList();
  LoadAlbum(FCurrAlbum, false);
}

// Tag 0 makes an album, 1 renames the shown one, 2 copies it, 20 copies its selected rows and 3
// deletes it. A break leads to the LoadAlbumList at the end, so the box is filled anew even after
// a cancelled dialog. While the queue is shown only 0 works, since the others need an album.
void TPlayListForm::AlbumMenuClick(int Tag) {
  if (FPlayList == &FPlayQueue && Tag != 0) return;
  const QString album = AlbumBox->currentText();
  const bool isDefault = AlbumBox->currentData().toInt() == 1 && !album.startsWith(u'*');
  const bool library = album.startsWith(u'*');
  switch (Tag) {
    case 0: {
      QString name, file;
      if (!ShowAlbumEditDialog(false, NewAlbumNameMsg, name, true, file) || RefusedAlbumName(name)) break;
      WriteCurrAlbum(false);
      if (name.isEmpty()) break;
      {
        TStoreKeyBlock key(AlbumPath(name), true);
        if (!key.Open()) break;
        if (!file.isEmpty()) {
          // Opening for writing creates the file and empties one that is already there, so
          // LoadAlbum below finds no items in it.
          QFile f(file);
          (void)f.open(QIODevice::WriteOnly);
        }
        SettingsStore->WriteString(QString(), file);
      }
      notify(1036, 2, name);
      LoadAlbum(name, false);
      break;
    }
    case 1: {
      if (library) {
        MessageBoxW(0, CannotRenameMLPlayList, QString(), MB_OK);
        break;
      }
      QString name = album, file = AlbumFile(album);
      const QString oldFile = file;
      if (!ShowAlbumEditDialog(isDefault, RenameAlbumNameMsg, name, false, file) || RefusedAlbumName(name)) break;
      if (isDefault || name.isEmpty() || name == album) break;
      WriteCurrAlbum(false);
      // Every value moves, whatever its name holds.
      std::vector<std::pair<QString, QString>> values;
      {
        TStoreKeyBlock key(AlbumPath(album), false);
        if (key.Open()) {
          QStringList names;
          SettingsStore->GetValueNames(names);
          for (const QString& n : names) values.emplace_back(n, SettingsStore->ReadString(n));
        }
      }
      {
        TStoreKeyBlock key(AlbumPath(name), true);
        if (key.Open()) {
          for (const auto& [n, v] : values) SettingsStore->WriteString(n, v);
          // The album keeps the file the dialog chose, the previous one going with the old name.
          if (!file.isEmpty() && file != oldFile && QFileInfo::exists(oldFile) && QFile::rename(oldFile, file))
            SettingsStore->WriteString(QString(), file);
        }
      }
      SettingsStore->DeleteKey(AlbumPath(album));
      // Must come before LoadAlbumList, which would not find the old name any more and would fall
      // back to the default album.
      if (FCurrAlbum == album) FCurrAlbum = name;
      notify(1036, 3, album);
      notify(1036, 2, name);
      LoadAlbumList();
      LoadAlbum(name, false);
      break;
    }
    case 2:
    case 20: {
      // The view "*Top" is offered as "Top": a name with the star in front would be taken for a
      // library view, not a stored album.
      QString name = library ? album.mid(1) : album, file;
      if (!ShowAlbumEditDialog(false, NewAlbumNameMsg, name, true, file) || RefusedAlbumName(name)) break;
      WriteCurrAlbum(false);
      if (name.isEmpty() || name == album) break;
      {
        TStoreKeyBlock key(AlbumPath(name), true);
        if (!key.Open()) break;
        SettingsStore->WriteString(QString(), file);
      }
      // The items are still in memory, so giving the list the new name and storing it makes the
      // copy. WriteCurrAlbum picks up the file name just written to the new key. The old album was
      // stored above, before its name was replaced.
      FCurrAlbum = name;
      WriteCurrAlbum(Tag == 20);
      notify(1036, 2, name);
      LoadAlbumList();
      LoadAlbum(name, false);
      break;
    }
    case 3: {
      if (library) {
        MessageBoxW(0, CannotDeleteMLPlayList, QString(), MB_OK);
        break;
      }
      if (isDefault) break;
      if (MessageBoxW(0, album + u'\r' + QueryDeleteAlbumMsg, QString(), MB_YESNO | MB_ICONWARNING) != IDYES) break;
      // The album is left before its key goes; otherwise the next WriteCurrAlbum would make the
      // key again from the list still shown. Nothing is stored here, since the contents are to be
      // dropped.
      if (FCurrAlbum == album) LoadAlbum(BaseAlbum, false);
      const QString file = AlbumFile(album);
      SettingsStore->DeleteKey(AlbumPath(album));
      // A file left in a playlist folder would be registered as an album again by the
      // LoadAlbumList that follows.
      if (!file.isEmpty() && QFileInfo::exists(file)) QFile::remove(file);
      notify(1036, 3, album);
      break;
    }
    default: break;
  }
  LoadAlbumList();
}

bool TPlayListForm::ShowAlbumEditDialog(bool NameLocked, const QString& Caption, QString& Name, bool FileForced,
                                        QString& File) {
  return ::ShowAlbumEditDialog(this, NameLocked, Caption, Name, FileForced, File);
}
