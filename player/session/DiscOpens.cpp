// Discs opened as the medium: a DVD through the navigator with the user's DVD options (the graph,
// its captions, the run and the saved place), a drive's disc as a DVD, video CD tracks or audio
// CD tracks, and a Blu-ray folder whose main movie's first clip goes into the playlist.
#include "foundation/files/DataFolder.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/FolderFiles.h"
#include "pipeline/bluray/HdmvClipInfo.h"
#include "platform/dshow/dvd/DvdNavigator.h"
#include "platform/win32/Path.h"
#include "foundation/settings/OptionAreaKey.h"
#include "player/session/DiscTracks.h"
#include "player/session/DvdOptions.h"
#include "sources/disc/CDDAReader.h"
#include "player/session/PlaybackSession.h"

bool TPlaybackSession::OpenDVDDevice(const QString& FileName) {
  const TDvdOptions o = ReadDvdOptions();
  const QString name = FileName.isEmpty() && o.usingPath == 1 ? o.pathName : FileName;
  // No drive holds a disc: said before anything closes, and what plays plays on.
  if (name.isEmpty() && FindDvdDisc().isEmpty()) {
    if (FView) FView->DvdNotFound();
    return false;
  }
  FCurrentMediaFile = QStringLiteral("//Zuv-DVD");
  if (FView) FView->ApplyBeforeOptionSet(FCurrentMediaFile);
  // The fresh graph's teardown is the open's own: asked from inside a file's open (a
  // VIDEO_TS.IFO), a plain one would wait for that open to end and then take down the disc's graph.
  if (!CreateMediaGraph()) return false;
  QString failure;
  int code = 0;
  if (!BuildDvdGraph(name, o, failure, code)) {
    OwnClearInterface();
    if (FView) FView->ErrorMessage(failure, code);
    if (FView) FView->EndAfterFailedOpen();
    return false;
  }
  ProcessMediaFore(nullptr);
  FCaptionReading = bool(FMediaGraphBuilder);
  if (o.showCaption) ShowDvdCaptions();
  // The saved place is taken up before the graph runs: nothing of the disc's start is read, so
  // no picture of it shows and the title's time and its pictures stay one.
  if (o.continuePlay > 0) LoadDVDState(GetDataFolder() + QStringLiteral("BookMark.DVD"), o.continuePlay == 2);
  const bool running = bool(FMediaControl);
  if (running) SetMediaControl(mcRun);
  FOverlayColorSet = true;
  if (FView) FView->DvdStarted(running);
  if (FView) FView->SetTitleLabel(FMainTitle);
  return true;
}

// A disc plays as a DVD when it has one, else its video CD tracks, else its audio tracks.
void TPlaybackSession::OpenDiscDrive(const QString& Drive) {
  const QString root = IncludeTrailingPathDelimiter(Drive), files = DiscRootFolder(root);
  const QString ifo = ResolvePathNoCase(files + QStringLiteral("VIDEO_TS/video_ts.ifo"));
  if (!ifo.isEmpty()) {
    if (FView) FView->ClearDefaultAlbum();
    OpenDVDDevice(ifo);
    return;
  }
  TMyWideStrings list;
  VideoCDTracks(files, list);
  if (list.GetCount() > 0) {
    if (FView) FView->PlayFileList(list, list.Get(0));
    return;
  }
  bool useCDReader = false;
  {
    TOptionAreaKey key;
    if (key.Open(true)) useCDReader = key.Bool(QStringLiteral("UseCDReader"), true);
  }
  if (useCDReader) {
    ListCDAudioTracks(root, list);
    if (list.GetCount() > 0 && FView) FView->PlayFileList(list, list.Get(0));
    return;
  }
  if (FView) FView->ClearDefaultAlbum();
  ClearInterface();
  const int tracks = GetCDAudioTrackCount(root);
  for (int t = 1; t <= tracks; ++t) AddFileToList(QStringLiteral("CDA://%1,%2").arg(root[0]).arg(t), QString(), -1, 0);
  if (tracks > 0) OpenMovie(QStringLiteral("CDA://%1,1").arg(root[0]), 1, false, false);
}

bool TPlaybackSession::OpenBDMVFolder(const QString& path) {
  FLastOpenBDPath = path;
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
    FLastOpenBDPath.clear();
    return false;
  }
  THdmvClipInfo info;
  QString playlistFile;
  TPlayItemList main;
  FreePointerList(FMPLSPlayList);
  bool ok = SUCCEEDED(info.FindMainMovie(folder, playlistFile, main, FMPLSPlayList));
  FreePointerList(main);
  if (ok && ExtractFileExt(playlistFile).compare(QLatin1String(".mpls"), Qt::CaseInsensitive) == 0) {
    std::int64_t duration = 0;
    TPlayItemList items;
    ok = SUCCEEDED(info.ReadPlaylist(playlistFile, duration, items)) && !items.empty();
    if (ok && FView) FView->ListMainMovie(items.front()->FileName);
    FreePointerList(items);
    if (ok) return true;
  }
  FLastOpenBDPath.clear();
  return ok;
}
