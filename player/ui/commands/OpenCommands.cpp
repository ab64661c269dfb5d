// Opening more than a single file: a folder (a digital-cinema package plays its picture with its
// sound), a video CD from any optical drive, the user's shortcuts and their folders, and the
// playlist menu's items.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include "foundation/general/TextHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/FolderFiles.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "controls/dialogs/BrFolder.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/com/ComPtr.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/OpenDialog.h"
#include "player/MainForm.h"
#include "playlist/window/DirectGoForm.h"
#include "player/session/DiscTracks.h"
#include "player/ui/playback/WindowMessages.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/PlayListForm.h"
#include "platform/win32/LocalFiles.h"

// Turns menu choices that stand for more than one file into playlist contents or attached sound. A
// folder choice looks for a composition playlist, fills the default album through
// ReplacePlaylistByFolder and starts play; a sound named there goes on to AttachExternalAudio, as
// do the sound files the user picks. Attaching runs in callbacks that wait for an open to finish,
// reload the movie and then choose the stream. The shortcut handlers go by the clicked item's Tag
// and by its Hint, which carries a path. The shared PlayListForm may be null and is tested before
// use.
bool FileDialogOpen = false;

namespace {

// The first "cpl_*.xml" of the folder, in directory order.
QString CompositionPlaylistOf(const QString& folder) {
  const QString absolute = AbsoluteFileName(folder);
  for (const TFolderEntry& entry : FolderEntries(absolute)) {
    if (QCoreApplication::closingDown()) break;
    const QString name = entry.Name.toLower();
    // The lower-cased copy serves the comparison alone. The path gets the entry's own spelling,
    // since a case-sensitive file system would not find CPL_1.xml as cpl_1.xml.
    if (entry.IsFile && name.startsWith(QStringLiteral("cpl_")) && name.endsWith(QStringLiteral(".xml")))
      return JoinFolderName(absolute, entry.Name);
  }
  return QString();
}

// A name of the package is a plain file name of its folder: no folder part, no way up.
bool IsPlainName(const QString& name) {
  // The name is later joined to the chosen folder with a slash, so a separator of either kind or a
  // dot name could lead elsewhere: sound/a.mxf and .. are refused, a.mxf passes.
  return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QStringLiteral("..") &&
         name != QStringLiteral(".");
}

}  // namespace

TCompositionAssets ReadCompositionPlaylist(const QString& fileName) {
  TCompositionAssets assets;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return assets;
  // The reader resolves no external entities and reads no document type definition.
  QXmlStreamReader xml(&file);
  QStringList path;
  auto inside = [&](std::initializer_list<const char*> names) {
    // The root is counted but its name is not compared: five names need a path of six. The exact
    // depth keeps an AnnotationText of the reel itself from passing for that of its picture.
    if (path.size() != int(names.size()) + 1) return false;
    int i = 1;
    for (const char* n : names)
      if (path[i++].compare(QLatin1String(n), Qt::CaseInsensitive) != 0) return false;
    return true;
  };
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      path << xml.name().toString();
      if (path.size() < 2) continue;
      const bool picture = inside({"ReelList", "Reel", "AssetList", "MainPicture", "AnnotationText"});
      const bool sound = inside({"ReelList", "Reel", "AssetList", "MainSound", "AnnotationText"});
      if (!picture && !sound) continue;
      const QString text = xml.readElementText().trimmed();
      // readElementText has already consumed the end tag, so no EndElement follows for this
      // element. Without this step the path would stay one level too deep and later elements would
      // not match.
      path.removeLast();
      QString& into = picture ? assets.Picture : assets.Sound;
      // The first usable name wins: later reels are passed over, while a refused name leaves the
      // place open for the next.
      if (into.isEmpty() && IsPlainName(text)) into = text;
    } else if (token == QXmlStreamReader::EndElement) {
      if (!path.isEmpty()) path.removeLast();
    } else if (token == QXmlStreamReader::DTD) {
      return {};
    }
  }
  // A broken document still counts if its picture was read before the error; a sound without a
  // picture is dropped.
  if (xml.hasError() && assets.Picture.isEmpty()) return {};
  return assets;
}

void TMainForm::ReplacePlaylistByFolder(const QString& folder, bool subfolders, const QString& only) {
  TPlayListForm* pl = PlayListForm;
  if (!pl) return;
  pl->FPlayList->BeginUpdate();
  pl->SwitchDefaultAlbum();
  pl->FPlayList->Clear();
  // A path that is no folder leaves the album empty, since the clearing is already done.
  if (FileFacts(folder).IsDir) {
    int position = -1;
    if (!only.isEmpty()) pl->AddFileToList(only, QString(), -1, 0);
    else if (subfolders) pl->ReScanDirSub(folder, position, nullptr);
    else pl->ScanFile(folder, position, nullptr);
  }
  pl->FPlayList->SortFileList(0);
  pl->FPlayList->EndUpdate();
}

void TMainForm::FolderOpenMenuClick(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QString();
  TRestore<bool> dialog(FileDialogOpen, true);
  TBrowseFolderDialog chooser;
  chooser.Folder = FBrowseFolderName;
  if (!chooser.Execute(this)) {
    MenuClickLog(name);
    return;
  }
  // cleanPath drops a trailing slash, so /dcp/ and pic.mxf join as /dcp/pic.mxf. The next dialog
  // is given the cleaned path too; a cancelled one leaves it unchanged.
  const QString folder = QDir::cleanPath(chooser.Folder);
  FBrowseFolderName = folder;
  TCompositionAssets assets;
  if (const QString cpl = CompositionPlaylistOf(folder); !cpl.isEmpty()) assets = ReadCompositionPlaylist(cpl);
  // Only a picture makes the folder a package. Without one, even if a sound was named, the folder
  // is listed with its subfolders.
  if (!assets.Picture.isEmpty()) {
    ReplacePlaylistByFolder(folder, false, folder + u'/' + assets.Picture);
    if (PlayListForm) PlayListForm->PlayModeFile(true);
    if (!assets.Sound.isEmpty()) {
      // The picture's open runs first; the sound joins it when it opens again.
      AttachExternalAudio({folder + u'/' + assets.Sound});
    }
  } else {
    ReplacePlaylistByFolder(folder, true, QString());
    if (PlayListForm) PlayListForm->PlayModeFile(true);
  }
  MenuClickLog(name);
}

// Two waits follow each other: the first lets a running open finish before the sound list changes,
// the second lets the reload started here finish before a stream is chosen. The new sounds replace
// the former list; an empty argument changes nothing.
void TMainForm::AttachExternalAudio(const QStringList& sounds) {
  if (sounds.isEmpty()) return;
  // The list is captured by value because this may run after the caller's list is gone:
  // FolderOpenMenuClick passes a temporary.
  auto attach = [this, sounds] {
    FSession.FExternalAudioList.Clear();
    for (const QString& sound : sounds) FSession.FExternalAudioList.Add(sound);
    FSession.FExternalAudioList.SortFileList(0);
    // The reload's open goes on after this returns: the flag holds until it is over.
    FSession.ExternalAudioReloading = true;
    ReLoadMovie(false);
    WhenOpenIsOver([this, sounds] {
      FSession.ExternalAudioReloading = false;
      // The captured list keeps the caller's order although FExternalAudioList was sorted: for
      // b.ac3 followed by a.ac3, b.ac3 is chosen.
      ChooseAttachedAudio(QFileInfo(sounds.first()).fileName());
    });
  };
  WhenOpenIsOver(attach);
}

// The first attached sound is the one heard: the sound menu, made for the new graph, picks it;
// when the menu lists another filter's streams, the graph's switcher is asked directly.
void TMainForm::ChooseAttachedAudio(const QString& wanted) {
  BuildAudioStreamMenu(0);
  if (TMenuItem* audio = MenuItem(QStringLiteral("AudioSelectMenu")))
    for (int i = 0; i < audio->Count(); ++i)
      if (audio->Items(i)->Caption.contains(wanted)) {
        audio->Items(i)->Click();
        return;
      }
  if (FSession.FMediaGraphBuilder)
    for (const ComPtr<IBaseFilter>& f : GraphFilters(FSession.FMediaGraphBuilder.Get()))
      if (auto select = QueryAs<IAMStreamSelect>(f.Get()))
        for (const TSelectableStream& stream : SelectableStreams(select.Get()))
          if (stream.name.contains(wanted)) {
            // This flag enables the stream and switches off the others of its group, so one sound
            // is heard.
            select->Enable(stream.index, AMSTREAMSELECTENABLE_ENABLE);
            return;
          }
}

// Sound files the user picks join the playing medium as further sound streams.
void TMainForm::ExternalAudioMenuClick(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QString();
  if (FSession.FCurrentMediaFile.isEmpty() || !FSession.FMediaControl) {
    MenuClickLog(name);
    return;
  }
  TRestore<bool> dialog(FileDialogOpen, true);
  TOpenDialog chooser;
  QStringList patterns;
  // A list such as MP3;AC3; becomes *.mp3;*.ac3, and SkipEmptyParts keeps the last semicolon from
  // adding a pattern without an extension.
  for (const QString& ext : AudioExtFilterMsg.split(u';', Qt::SkipEmptyParts)) patterns << QStringLiteral("*.") + ext.toLower();
  chooser.Filter = QStringLiteral("Audio|%1|All files|*.*").arg(patterns.join(u';'));
  chooser.InitialDir = QFileInfo(FSession.FCurrentMediaFile).path();
  chooser.AllowMultiSelect = true;
  if (chooser.Execute(this)) AttachExternalAudio(chooser.Files);
  MenuClickLog(name);
}

// Lists mount points in the order of /proc/mounts. WebPlayMessage pairs them by index with the
// drive letters, so the order matters. An unreadable table gives an empty list.
std::function<QStringList()> OpticalDriveRoots = [] {
  QStringList roots;
  QFile mounts(QStringLiteral("/proc/mounts"));
  if (!mounts.open(QIODevice::ReadOnly)) return roots;
  for (const QByteArray& line : mounts.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    // Field 1 is the mount point, field 2 the file system: /dev/sr0 /media/My\040Disc iso9660 ro 0
    // 0 yields /media/My Disc. The size test also skips the empty piece after the last newline.
    if (fields.size() < 3 || (fields[2] != "iso9660" && fields[2] != "udf")) continue;
    // Blanks in mount points are written as octal escapes.
    QString point = QString::fromUtf8(fields[1]);
    point.replace(QStringLiteral("\\040"), QStringLiteral(" "));
    roots << point;
  }
  return roots;
};

void TMainForm::VCDOpenMenuClick(TMenuItem*) {
  for (const QString& root : OpticalDriveRoots()) {
    TMyWideStrings list;
    VideoCDTracks(root, list);
    // The first disc with tracks ends the search and plays from its first track; the message is
    // reached when no disc has any.
    if (list.GetCount() > 0) {
      PlayFileList(list, list.Get(0));
      return;
    }
  }
  MessageBoxW(FSession.FHandle, NotFoundVideoCD, ZuvProgramName, MB_OK);
}

void TMainForm::DirectGoMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  const QString name = Sender->Name;
  const QString hint = Sender->Hint;
  auto store = [](const QString& target) {
    TStoreKeyBlock key(OpenListKeyPath());
    // The path is the entry's name and the value is a fixed 0, so storing the same path again
    // writes the same entry.
    if (key.Open()) SettingsStore->WriteInteger(target, 0);
  };
  switch (Sender->Tag) {
    case 0:
      if (!FSession.FCurrentMediaFile.isEmpty()) store(FSession.FCurrentMediaFile);
      break;
    case 1:
      if (!FSession.FCurrentMediaFile.isEmpty()) store(QFileInfo(FSession.FCurrentMediaFile).absolutePath() + u'/');
      break;
    case 10:
      if (FileFacts(hint).IsDir) {
        // The slash leaves a folder with no file part before the open dialog is called up: /films
        // becomes /films/.
        FOpenDialogFileName = hint.endsWith(u'/') ? hint : hint + u'/';
        if (TMenuItem* open = MenuItem(QStringLiteral("FileOpenMenu"))) open->Click();
      } else {
        OpenAsNewPlaylist(hint, 0);
      }
      break;
    case 20:
    case 21:
      if (FileFacts(hint).IsDir && PlayListForm) {
        PlayListForm->FPlayList->BeginUpdate();
        int position = -1;
        if (Sender->Tag == 21) PlayListForm->ReScanDirSub(hint, position, nullptr);
        else PlayListForm->ScanFile(hint, position, nullptr);
        PlayListForm->FPlayList->EndUpdate();
      }
      break;
    case 2: ShowDirectGoSettings(); break;
    default: break;
  }
  MenuClickLog(name);
}

void TMainForm::DirectGoFolderMenuClick(TMenuItem* Sender) {
  if (!Sender || Sender->Count() > 6 || !FileFacts(Sender->Hint).IsDir) return;
  const QString exts = GetAllExt().toUpper();
  const QString folder = AbsoluteFileName(Sender->Hint);
  std::vector<TFolderEntry> found;
  for (const TFolderEntry& entry : FolderEntries(folder)) {
    const QString suffix = QFileInfo(entry.Name).suffix();
    if (entry.IsDir || (!suffix.isEmpty() && MatchExtensionMask(exts, QStringLiteral("*.") + suffix))) found.push_back(entry);
  }
  // Folders come before files, and case is ignored within each group: folder z, then A.mkv, then
  // b.avi.
  std::sort(found.begin(), found.end(), [](const TFolderEntry& a, const TFolderEntry& b) {
    if (a.IsDir != b.IsDir) return a.IsDir;
    return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
  });
  for (const TFolderEntry& entry : found) {
    const QString path = JoinFolderName(folder, entry.Name);
    // Count() as the position appends the item after those already there. The handlers are given
    // as text, so renaming either method means changing its string too.
    TMenuItem* item = AddGeneratedItem(Sender, Sender->Count(), QString(), entry.Name, 10,
                                       entry.IsDir ? QStringLiteral("DirectGoFolderMenuClick") : QStringLiteral("DirectGoMenuClick"));
    item->Hint = path;
    if (entry.IsDir) AddShortcutFolderItems(item, path);
  }
}

void TMainForm::DirectGoFolderOpenClick(TMenuItem* Sender) {
  if (!Sender || !PlayListForm) return;
  QString folder = Sender->Hint;
  if (folder.size() > 3 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) folder.chop(1);
  ReplacePlaylistByFolder(folder, Sender->Tag == 1, QString());
  // A folder that yields no files leaves the list empty, and then nothing is started.
  if (PlayListForm->FPlayList->GetCount() > 0 && PlayListForm->OldPlayList) {
    PlayListForm->OldPlayList->SetItemIndex(0);
    PlayListForm->OldPlayListDblClick();
  }
}

// Each item runs the playlist command its caption names: add files or a folder, clear the list,
// repeat the album, shuffle, delete the selection.
void TMainForm::PlayListMenuProc(TMenuItem* Sender) {
  if (!Sender) return;
  switch (Sender->Tag) {
    case 0: PostSkinCommand(401); break;
    case 1: PostSkinCommand(402); break;
    case 2: PostSkinCommand(403); break;
    case 3: PostSkinCommand(12419); break;
    case 4: PostSkinCommand(12416); break;
    case 10: PostSkinCommand(1172); break;
    default: break;
  }
  MenuClickLog(Sender->Name);
}
