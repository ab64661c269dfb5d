// The window's part of the disc opens (the session opens a DVD and reads a Blu-ray folder): the
// no-disc notice, the disc's menus, the DVD menu items, and a drive's disc played as a DVD,
// video CD tracks or audio CD tracks.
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

void TMainForm::DvdNotFound() {
  LocalTextEffect(DVDNoDiscMsg, false, false);
  MessageBoxW(FSession.FHandle, DVDNoDiscMsg, QStringLiteral("Rerudoza"), MB_OK | MB_ICONWARNING);
}

void TMainForm::DvdStarted(bool running) {
  if (running && WebNotifyEnabled)
    BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,3,\"%1\");").arg(EscapeScriptString(FSession.FCurrentMediaFile)));
  TopMostProcess();
  MenuStateDirty = true;
  MainMenuPopup(nullptr);
  // The chapter steps borrow the file steps' keys, which do nothing while a disc plays.
  BorrowFileStepKeys("ChapterP1", "ChapterN1");
  if (TMenuItem* menu = MenuItem(QStringLiteral("DVDCtlMenu"))) menu->Visible = menu->Enabled = true;
}

void TMainForm::ListMainMovie(const QString& clip) {
  if (!PlayListForm) return;
  ClearDefaultAlbum();
  PlayListForm->AddFileToList(clip, QString(), -1, 0);
}

void TMainForm::DVDDeviceMenuClick(TMenuItem* Sender) {
  FSession.OpenDVDDevice(QString());
  MenuClickLog(Sender ? Sender->Name : QString());
}

void TMainForm::DVDFileMenuClick(TMenuItem* Sender) {
  TOpenDialog dialog;
  dialog.Filter = DVDFileFilter;
  dialog.AllowMultiSelect = false;
  BeforeModal();
  const bool chosen = dialog.Execute(this);
  AfterModal();
  if (chosen && !dialog.FileName.isEmpty()) FSession.OpenDVDDevice(dialog.FileName);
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
    FSession.OpenDVDDevice(ifo);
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
