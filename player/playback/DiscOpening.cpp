// Discs: a DVD through the navigator, with the user's DVD options (the graph, the control and
// information interfaces, the default languages, captions, the menus and the saved place), and
// a drive's disc as a DVD, video CD tracks or audio CD tracks.
#include "player/playback/DiscOpening.h"
#include "player/session/DvdOptions.h"
#include <QFileInfo>
#include "foundation/files/DataFolder.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/bluray/HdmvClipInfo.h"
#include "foundation/options/FolderFiles.h"
#include "platform/cdrom/CdromDevice.h"
#include "platform/cdrom/Drives.h"
#include "platform/dshow/dvd/DvdNavigator.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/Path.h"
#include "sources/disc/CDDAReader.h"
#include "platform/vcl/OpenDialog.h"
#include "player/MainForm.h"
#include "player/session/DirectShowOpen.h"
#include "playlist/PlayListForm.h"
#include "playlist/PlayListHost.h"

bool TMainForm::OpenDVDDevice(const QString& FileName) {
  const TDvdOptions o = ReadDvdOptions();
  const QString name = FileName.isEmpty() && o.usingPath == 1 ? o.pathName : FileName;
  // No drive holds a disc: said before anything closes, and what plays plays on.
  if (name.isEmpty() && FindDvdDisc().isEmpty()) {
    LocalTextEffect(DVDNoDiscMsg, false, false);
    MessageBoxW(FSession.FHandle, DVDNoDiscMsg, QStringLiteral("Rerudoza"), MB_OK | MB_ICONWARNING);
    return false;
  }
  FSession.FCurrentMediaFile = QStringLiteral("//Zuv-DVD");
  ApplyBeforeOptionSet(FSession.FCurrentMediaFile);
  // The open's own teardown: asked from inside a file's open (a VIDEO_TS.IFO), a plain one would
  // wait for that open to end and then take down the disc's graph.
  FSession.OwnClearInterface();
  if (!FSession.CreateMediaGraph()) return false;
  QString failure;
  int code = 0;
  if (!FSession.BuildDvdGraph(name, o, failure, code)) {
    FSession.OwnClearInterface();
    ErrorMessage(failure, code);
    return false;
  }
  FSession.ProcessMediaFore(nullptr);
  StartCaptionReading();
  if (o.showCaption) FSession.ShowDvdCaptions();
  if (FSession.FMediaControl) {
    FSession.SetMediaControl(mcRun);
    if (WebNotifyEnabled)
      BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,3,\"%1\");").arg(EscapeScriptString(FSession.FCurrentMediaFile)));
  }
  FSession.FOverlayColorSet = true;
  TopMostProcess();
  MenuStateDirty = true;
  MainMenuPopup(nullptr);
  // The chapter steps borrow the file steps' keys, which do nothing while a disc plays.
  BorrowFileStepKeys("ChapterP1", "ChapterN1");
  if (TMenuItem* menu = MenuItem(QStringLiteral("DVDCtlMenu"))) menu->Visible = menu->Enabled = true;
  if (o.continuePlay > 0) FSession.LoadDVDState(GetDataFolder() + QStringLiteral("BookMark.DVD"), o.continuePlay == 2);
  SetTitleLabel(FSession.FMainTitle);
  return true;
}

void TMainForm::DVDDeviceMenuClick(TMenuItem* Sender) {
  OpenDVDDevice(QString());
  MenuClickLog(Sender ? Sender->Name : QString());
}

void TMainForm::DVDFileMenuClick(TMenuItem* Sender) {
  TOpenDialog dialog;
  dialog.Filter = DVDFileFilter;
  dialog.AllowMultiSelect = false;
  BeforeModal();
  const bool chosen = dialog.Execute(this);
  AfterModal();
  if (chosen && !dialog.FileName.isEmpty()) OpenDVDDevice(dialog.FileName);
  MenuClickLog(Sender ? Sender->Name : QString());
}

// The system's CD audio device counts the disc's tracks, audio or not.
int GetCDAudioTrackCount(const QString& root) {
  CDROM_TOC toc{};
  return ReadDriveToc(root, toc) ? toc.LastTrack - toc.FirstTrack + 1 : 0;
}

// A drive letter's disc as the folder its files are in ("D:\\" stands for the device's mount
// point or the folder it is mapped to); other paths stay as they are.
QString DiscRootFolder(const QString& root) {
  const QChar letter = DriveLetterOf(root);
  const QString folder = letter.isNull() || root.size() > 3 ? QString() : DriveRootFolder(letter);
  return folder.isEmpty() ? IncludeTrailingPathDelimiter(root) : IncludeTrailingPathDelimiter(folder);
}

// A video CD's tracks under a disc's root, in the order the disc formats name them.
void VideoCDTracks(const QString& root, TMyWideStrings& list) {
  static const char* const masks[] = {"mpegav/avseq??.dat", "mpegav/avseq??.mpg", "mpeg2/avseq??.dat", "mpeg2/avseq??.mpg",
                                      "mpegav/music??.dat", "mpegav/music??.mpg", "mpeg2/music??.dat", "mpeg2/music??.mpg"};
  for (const char* mask : masks) AddFilesByMask(IncludeTrailingPathDelimiter(root) + QString::fromLatin1(mask), list);
}

// A disc plays as a DVD when it has one, else its video CD tracks, else its audio tracks.
void TMainForm::OpenDiscDrive(const QString& Drive) {
  const QString root = IncludeTrailingPathDelimiter(Drive), files = DiscRootFolder(root);
  const QString ifo = ResolvePathNoCase(files + QStringLiteral("VIDEO_TS/video_ts.ifo"));
  if (!ifo.isEmpty()) {
    ClearDefaultAlbum();
    OpenDVDDevice(ifo);
    return;
  }
  TMyWideStrings list;
  VideoCDTracks(files, list);
  if (list.GetCount() > 0) {
    PlayFileList(list, list.Get(0));
    return;
  }
  bool useCDReader = false;
  {
    TOptionAreaKey key;
    if (key.Open(true)) useCDReader = key.Bool(QStringLiteral("UseCDReader"), true);
  }
  if (useCDReader) {
    ListCDAudioTracks(root, list);
    if (list.GetCount() > 0) PlayFileList(list, list.Get(0));
    return;
  }
  ClearDefaultAlbum();
  ClearInterface();
  const int tracks = GetCDAudioTrackCount(root);
  for (int t = 1; t <= tracks; ++t) AddFileToList(QStringLiteral("CDA://%1,%2").arg(root[0]).arg(t), QString(), -1, 0);
  if (tracks > 0) OpenMovie(QStringLiteral("CDA://%1,1").arg(root[0]), 1, false, false);
}

// A Blu-ray folder or ".bdmv" file: the main movie's first clip goes into the playlist.
bool TMainForm::OpenBDMVFolder(const QString& path) {
  FSession.FLastOpenBDPath = path;
  const QString native = ToNativePath(path);
  QString folder;  // the BDMV folder searched, with its separator at the end
  if (path.endsWith(QLatin1String(".bdmv"))) {
    folder = IncludeTrailingPathDelimiter(ExtractFilePath(native));
  } else if (DirectoryExists(native) && (path.contains(QLatin1String("\\BDMV")) || path.contains(QLatin1String("/BDMV")))) {
    folder = IncludeTrailingPathDelimiter(native);  // the BDMV folder itself
  } else if (const QString bdmv = ResolvePathNoCase(IncludeTrailingPathDelimiter(native) + QStringLiteral("BDMV"));
             !bdmv.isEmpty() && DirectoryExists(bdmv)) {
    folder = IncludeTrailingPathDelimiter(bdmv);  // a folder holding the disc's BDMV folder
  }
  if (folder.isEmpty()) {
    FSession.FLastOpenBDPath.clear();
    return false;
  }
  THdmvClipInfo info;
  QString playlistFile;
  TPlayItemList main;
  FreePointerList(FSession.FMPLSPlayList);
  bool ok = SUCCEEDED(info.FindMainMovie(folder, playlistFile, main, FSession.FMPLSPlayList));
  FreePointerList(main);
  if (ok && ExtractFileExt(playlistFile).compare(QLatin1String(".mpls"), Qt::CaseInsensitive) == 0) {
    std::int64_t duration = 0;
    TPlayItemList items;
    ok = SUCCEEDED(info.ReadPlaylist(playlistFile, duration, items)) && !items.empty();
    if (ok && PlayListForm) {
      ClearDefaultAlbum();
      PlayListForm->AddFileToList(items.front()->FileName, QString(), -1, 0);
    }
    FreePointerList(items);
    if (ok) return true;
  }
  FSession.FLastOpenBDPath.clear();
  return ok;
}
