// Opening a medium: the list hand-over, the open's gate, and the window's steps of the open
// sequence (the sequence itself is the session's).
#include <QDir>
#include <QFileInfo>
#include "foundation/language/MessageTexts.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/options/FolderFiles.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "pipeline/diagnostics/FileInfo.h"
#include "platform/com/ComApi.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "player/session/DirectShowOpen.h"
#include "player/ui/playback/PlayListParser.h"
#include "playlist/PlayListForm.h"
#include "subtitles/SmiAnalysis.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"
#include "platform/win32/LocalFiles.h"

// Sorts a list of names into skin packages, subtitles and media, fills the playlist with the media
// and starts playback through OpenMovie, which hands the work to FSession. The steps around an
// open meet in the playlist form and the retry state: a missing file can mark its entry and start
// the retry timer, while a successful open stores the run time and clears the retry tag.
// PlayListForm may be null, so it is tested before use. ProbeAhead is a coroutine that suspends
// while an address is probed, and it tests FPlayListParser again after waiting.
void TMainForm::PlayFileList(TMyWideStrings& aList, const QString& playfileIn) {
  QString playfile = playfileIn;
  TPlayListForm* pl = PlayListForm;
  if (pl) {
    pl->FPlayList->BeginUpdate();
    if (pl->OldPlayList) pl->OldPlayList->BeginUpdate();
  }
  TMyWideStrings work;
  for (int i = 0; i < aList.GetCount(); ++i) work.Add(aList.Get(i));
  TMyWideStrings result;
  bool handledSubtitle = false, attachedSubtitle = false;
  int attached = 0;
  for (int i = 0; i < work.GetCount(); ++i) {
    const QString name = work.Get(i);
    if (QFileInfo(name).suffix().compare(QLatin1String("VOD"), Qt::CaseInsensitive) == 0) {
      // A skin package is installed and loaded; the rest of the list is ignored.
      CopyLoadSkinList(name);
      // This return bypasses the end of the method, so the update mode begun above has to be
      // closed here as well.
      if (pl) {
        pl->FPlayList->EndUpdate();
        if (pl->OldPlayList) pl->OldPlayList->EndUpdate();
      }
      return;
    }
    // A lone subtitle with nothing playing leads to a search for its medium; during playback each
    // subtitle is attached to the current medium. Several names with nothing playing match neither
    // branch, and the subtitles among them are just kept out of the list.
    if (IsCaptionFile(name)) {
      if (work.GetCount() == 1 && !IsPlayPauseMedia()) {
        OpenMediaOfSubtitle(name);
        handledSubtitle = true;
      } else if (IsPlayPauseMedia()) {
        {
          // The lock covers one reload only and is released before the next name is looked at.
          TBCAutoLock l(&FSession.FSubLock);
          ReOpenSubtitle(name, nullptr, attached == 0 ? 0 : 84, -1, true, true);
        }
        playfile.clear();
        attachedSubtitle = true;
        // The subtitle loader gives the first one the room under the picture.
        ++attached;
      }
      continue;
    }
    result.Add(name);
  }
  if (OpenWithFileMode > 0) AddFolderFiles(result, OpenWithFileMode == 2);
  // The old list goes only when there is something to replace it, so attaching a subtitle alone
  // can leave the playlist as it was.
  if (result.GetCount() > 0 && pl) pl->FPlayList->Clear();
  result.SortFileList(0);
  const bool oldDuplicate = CheckPlayListDuplicate;
  if (result.GetCount() > 0 && pl) pl->ListToList(result, false);
  // A folder or a subtitle cannot be opened as the medium itself; with the name cleared, the
  // choice falls to PlayNextFile below.
  if (FileFacts(playfile).IsDir || IsCaptionFile(playfile)) playfile.clear();
  // After a subtitle was attached the current medium plays on, even if media names in the same
  // call have just replaced the list.
  if (!handledSubtitle && !attachedSubtitle) {
    if (pl) {
      pl->FNowPlayingFile.clear();
      if (pl->OldPlayList) pl->OldPlayList->SetItemIndex(-1);
    }
    if (!playfile.isEmpty()) OpenMovie(playfile, 0, true, false);
    else if (pl) pl->PlayNextFile(true, false);
  }
  // Put back after both the fill and the open, so a change either makes to the flag does not
  // outlast this call.
  CheckPlayListDuplicate = oldDuplicate;
  if (pl) {
    pl->FPlayList->EndUpdate();
    if (pl->OldPlayList) {
      pl->OldPlayList->EndUpdate();
      const int playing = pl->GetPlayingIndex();
      if (!attachedSubtitle && playing >= 0) {
        pl->OldPlayList->SetItemIndex(playing);
        pl->OldPlayList->ShowRow(playing);
      }
    }
  }
}

// Looks in the subtitle's own folder for media with a matching name. If no graph exists
// afterwards, it falls back to the medium stored in the settings under this subtitle's name.
void TMainForm::OpenMediaOfSubtitle(const QString& FileName) {
  TPlayListForm* pl = PlayListForm;
  if (pl) {
    pl->FPlayList->BeginUpdate();
    pl->FPlayList->Clear();
  }
  const QFileInfo sub(FileName);
  const QString exts = GetAllExt().toUpper();
  const QString upperSub = sub.absoluteFilePath().toUpper();
  const QString folder = sub.absolutePath();
  for (const TFolderEntry& found : FolderEntries(folder)) {
    if (found.IsDir) continue;
    const QFileInfo entry(JoinFolderName(folder, found.Name));
    const QString ext = entry.suffix().toUpper();
    if (ext.isEmpty() || !exts.contains(u'.' + ext)) continue;
    // The subtitle's path contains its own stem, so it would pass the name test below if its
    // extension were listed.
    if (entry.absoluteFilePath().compare(sub.absoluteFilePath(), Qt::CaseInsensitive) == 0) continue;
    // The medium's stem has to occur in the subtitle's path, not equal it: Film.avi gives the stem
    // FILM, which is found in FILM.EN.SMI, while Film.2.avi gives FILM.2 and is passed over.
    const QString stem = JoinFolderName(folder, entry.completeBaseName()).toUpper();
    if (!upperSub.contains(stem)) continue;
    const bool ok = OpenMovie(entry.absoluteFilePath(), 0, true, false);
    if (pl) {
      const int index = pl->AddFileToList(entry.absoluteFilePath(), QString(), -1, 0);
      if (!ok && pl->OldPlayList) pl->OldPlayList->SetItemIndex(index);
      if (OpenWithFileMode > 0) AddFolderFiles(*pl->FPlayList, OpenWithFileMode == 2);
    }
  }
  if (pl) pl->FPlayList->EndUpdate();
  if (FSession.FMediaGraphBuilder || FSession.FIdleGraphBuilder || !SettingsStore) return;
  QString medium;
  if (SettingsStore->OpenKey(SettingsRegistryKey + QStringLiteral("LastCaptionKey"), false))
    medium = ReadOptionString(FileName, QString());
  SettingsStore->CloseKey();
  if (medium.isEmpty()) return;
  // FileName is captured by value because the callback may outlive the caller's string. The
  // subtitle is loaded from the callback, since the medium has to be opened first.
  OpenMovie(medium, 0, true, false, [this, FileName](bool) {
    TBCAutoLock l(&FSession.FSubLock);
    ReOpenSubtitle(FileName, nullptr, 0, -1, true, true);
  });
}

bool TMainForm::OpenMovie(const QString& Source, std::int64_t pp, bool isloadsami, bool ForceSeamless,
                          std::function<void(bool)> then) {
  return FSession.OpenMovie(Source, pp, isloadsami, ForceSeamless, std::move(then));
}

// The window's steps of the session's open sequence.
void TMainForm::OpenClosing() {
  TopMostProcess();
  if (MainPanel) MainPanel->update();
  if (PlayListForm && PlayListForm->OldPlayList) PlayListForm->FPlayingItemIndex = PlayListForm->OldPlayList->ItemIndex();
}

// With moveOn set nothing waits for the user: the playing entry is marked and the timer takes
// over. Otherwise the message box holds this call until it is answered, and only then is the
// failed open wound up.
void TMainForm::OpenFileMissing(const QString& source, bool moveOn) {
  if (moveOn) {
    SetTitleLabel(PlayFailNextMsg);
    if (PlayListForm) PlayListForm->MarkCompleteFile(PlayListForm->FNowPlayingFile, 1);
    ReTryTimer.start();
    return;
  }
  MessageBoxW(FSession.FHandle, source + u'\r' + FileCannotOpenMsg, QStringLiteral("Rerudoza"), MB_OK | MB_ICONWARNING);
  EndAfterFailedOpen();
}

void TMainForm::OpenEnds() {
  ShowLoading(false);
  ShowLoading2(false);
  MainPanelResize();
}

// The name must match exactly, including case. True means the name was a device name, even if its
// menu item was not found.
bool TMainForm::OpenDeviceName(const QString& source) {
  static const std::pair<const char16_t*, const char16_t*> pseudo[] = {
      {u"//Zuv-DVD", u"DVDDeviceMenu"},       {u"//Zuv-WDM", u"WDMOpenMenu"},
      {u"//Zuv-BaseWDM", u"WDMBaseOpenMenu"}, {u"//Zuv-AnalogWDM", u"WDMAnalogOpenMenu"},
      {u"//Zuv-HDTVWDM", u"WDMHDTVOpenMenu"}};
  for (const auto& [name, menu] : pseudo)
    if (source == QString::fromUtf16(name)) {
      if (source == QLatin1String("//Zuv-DVD")) DVDDeviceMenuClick(MenuItem(QString::fromUtf16(menu)));
      else if (TMenuItem* item = MenuItem(QString::fromUtf16(menu))) item->Click();
      return true;
    }
  return false;
}

// source is also an output: when empty, it becomes the first playlist entry, and that name goes
// into the history instead of listed.
void TMainForm::ProbedAhead(QString& source, const QString& listed) {
  if (!PlayListForm) return;
  if (source.isEmpty() && PlayListForm->FPlayList->GetCount() > 0) {
    source = PlayListForm->GetListFileName(0);
    PlayListForm->AddToHistroy(source);
  } else {
    PlayListForm->AddToHistroy(listed);
  }
}

void TMainForm::OtherRangeOfMedium(const QString& name) {
  if (!PlayListForm) return;
  SetTitleLabel(PlayListForm->GetCurrentTitle(name));
  PlayListForm->FNowPlayingFile = name;
}

void TMainForm::MediumOpened() {
  if (PlayListForm) {
    const int playing = PlayListForm->GetPlayingIndex();
    if (playing >= 0) {
      // exchange hands back the earlier setting, so notifications that were already off stay off
      // after the run time is written.
      const bool notify = PlayListNotifyEnabled.exchange(false);
      // The division comes before the narrowing to 32 bits, which keeps long media in range:
      // 50,000,000 is stored as 5000.
      PlayListForm->FPlayList->PutRunTime(playing, std::int32_t(FSession.GetMediaTotalTime() / 10000));
      PlayListNotifyEnabled = notify;
      if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1026,4,%1);").arg(playing));
    }
  }
  ReTryTimerTag = 0;
}

void TMainForm::MediumRunning(bool played) {
  // The next entry's report is made while this one plays: its start finds it ready.
  if (played && PlayListForm) {
    const int count = PlayListForm->FPlayList->GetCount(), playing = PlayListForm->GetPlayingIndex();
    // The modulo wraps from the last entry to the first: with three entries and row 2 playing, (2
    // + 1) % 3 gives row 0. A single entry is left out because it would be its own successor.
    if (count > 1 && playing >= 0) ReadMediaInfoAhead(PlayListForm->GetListFileName((playing + 1) % count));
  }
  if (WebNotifyEnabled)
    BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,3, \"") + EscapeScriptString(FSession.FCurrentMediaFile) +
                       QStringLiteral("\");"));
}

// Sends the same report as MediumRunning but without reading the next entry; OpenFlashMovie uses
// it after starting a movie.
void TMainForm::NotifyPagePlaying() {
  if (WebNotifyEnabled)
    BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,3,\"%1\");").arg(EscapeScriptString(FSession.FCurrentMediaFile)));
}

void TMainForm::FirstPictureShown() {
  if (!isMinimized()) activateWindow();
}

// The strings are taken by value so that they live in the coroutine's frame across its
// suspensions.
TOpenTask TMainForm::ProbeAhead(QString Source, QString OldFileName, QString ext) {
  TPlayListParser* parser = ListParser();
  if (!parser) co_return false;
  // The window's list asked for this address a moment ago: its answer serves the open too.
  if (const std::shared_ptr<THTTPParserThread> handed = parser->HandedOverProbe(Source, ext)) {
    while (!handed->Processed() && FPlayListParser) {
      TOpenTask pause = FSession.OpenPause(10);
      co_await pause;
    }
    // The parser may have gone during the pauses, so the member is tested again and the local
    // pointer from before them is not used.
    co_return FPlayListParser && FPlayListParser->ShareProbe(handed);
  }
  // The callback captures a copy of the handle, not the form, and PostMessage only queues the
  // wake-up without waiting for the window.
  const HWND wake = FSession.FHandle;
  const std::shared_ptr<THTTPParserThread> probe =
      parser->StartProbe(Source, OldFileName, ext, [wake] { PostMessage(wake, MsgOpenWake, 0, 0); });
  if (!probe) co_return false;
  // Over when the probe ended, or when a teardown or a newer parse cancelled it.
  const std::function<bool()> over = [&] { return probe->Processed() || !FPlayListParser || !FPlayListParser->Probing(probe); };
  // The wait keeps a pointer to over, which therefore has to stay a named local until the co_await
  // has finished.
  TPlaybackSession::TOpenWait wait{&FSession, &over};
  co_await wait;
  co_return FPlayListParser && FPlayListParser->FinishProbe(probe);
}
