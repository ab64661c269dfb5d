// Opening a medium: the list hand-over, the open sequence that resolves a source, and the stream
// choice after an open.
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include "foundation/language/MessageTexts.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/options/FolderFiles.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/utils/ZuvUtils.h"
#include "pipeline/diagnostics/FileInfo.h"
#include "platform/com/ComApi.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "player/session/DirectShowOpen.h"
#include "player/playback/PlayListParser.h"
#include "playlist/PlayListForm.h"
#include "subtitles/SmiAnalysis.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

// The dot stays in the result, so callers compare with ".VOD" or ".TP": "clip.Tp" gives ".TP".
// Taking the file name first keeps a dot in a folder name from counting; a name without a dot
// gives an empty string.
QString upperExt(const QString& name) {
  const QString file = QFileInfo(name).fileName();
  const int dot = file.lastIndexOf(u'.');
  return dot < 0 ? QString() : file.mid(dot).toUpper();
}

// Everything from the first "?" off, then the upper-cased extension.
QString resolutionExt(const QString& source) {
  const int q = source.indexOf(u'?');
  return upperExt(q < 0 ? source : source.left(q));
}

// A name the missing-file test applies to: a drive or network path there, an absolute path here.
bool isLocalPath(const QString& s) {
  // "//Zuv-DVD" and its kind name devices, not files.
  return (s.size() > 2 && s.mid(1, 2) == QStringLiteral(":\\")) || s.startsWith(QStringLiteral("\\\\")) ||
         (s.startsWith(u'/') && !s.startsWith(QStringLiteral("//")));
}

// Upper case is required here: StreamNameMatch compares case-sensitively against stream names that
// ChooseStreams has upper-cased.
QStringList preferenceWords(const QString& text) { return SplitOptionWords(text.toUpper()); }

}  // namespace

// Splits the names into captions and media. Media replace the playlist and playback starts with
// playfile, or with PlayNextFile when playfile is empty. A lone caption with nothing playing goes
// to OpenMediaOfSubtitle; captions arriving during playback are attached to the current medium. A
// caption among several names with nothing playing is left out of the list.
void TMainForm::PlayFileList(TMyWideStrings& aList, const QString& playfileIn) {
  QString playfile = playfileIn;
  TPlayListForm* pl = PlayListForm;
  if (pl) {
    // Each BeginUpdate needs its EndUpdate on every way out, so the early return for a skin
    // repeats the pair that closes the method.
    pl->FPlayList->BeginUpdate();
    if (pl->OldPlayList) pl->OldPlayList->BeginUpdate();
  }
  // The loop walks a private copy, so a change to the caller's list by one of the steps below
  // cannot shift the indexes.
  TMyWideStrings work;
  for (int i = 0; i < aList.GetCount(); ++i) work.Add(aList.Get(i));
  TMyWideStrings result;
  bool handledSubtitle = false, attachedSubtitle = false;
  int attached = 0;
  for (int i = 0; i < work.GetCount(); ++i) {
    const QString name = work.Get(i);
    if (upperExt(name) == QStringLiteral(".VOD")) {
      // A skin package is installed and loaded; the rest of the list is ignored.
      CopyLoadSkinList(name);
      if (pl) {
        pl->FPlayList->EndUpdate();
        if (pl->OldPlayList) pl->OldPlayList->EndUpdate();
      }
      return;
    }
    if (IsCaptionFile(name)) {
      if (work.GetCount() == 1 && !IsPlayPauseMedia()) {
        OpenMediaOfSubtitle(name);
        handledSubtitle = true;
      } else if (IsPlayPauseMedia()) {
        {
          // The subtitle lock is held for the whole reload and released at the inner brace, before
          // the loop goes on to the next name.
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
  // Folder files join before the sort below, so they are ordered together with the given names.
  if (OpenWithFileMode > 0) AddFolderFiles(result, OpenWithFileMode == 2);
  // The old playlist is emptied when there are media to replace it; a drop of captions alone
  // leaves it as it was.
  if (result.GetCount() > 0 && pl) pl->FPlayList->Clear();
  result.SortFileList(0);
  // Saved here and put back after the open, so a change made by the calls in between does not
  // outlast this method.
  const bool oldDuplicate = CheckPlayListDuplicate;
  if (result.GetCount() > 0 && pl) pl->ListToList(result, false);
  // A folder or a caption cannot be opened as the medium itself; with the name emptied,
  // PlayNextFile picks from the list instead.
  if (QFileInfo(playfile).isDir() || IsCaptionFile(playfile)) playfile.clear();
  // Either flag means the captions were the point of the call: a medium was already looked for, or
  // the current one plays on with its new subtitles. Opening something here would replace it.
  if (!handledSubtitle && !attachedSubtitle) {
    if (pl) {
      pl->FNowPlayingFile.clear();
      if (pl->OldPlayList) pl->OldPlayList->SetItemIndex(-1);
    }
    if (!playfile.isEmpty()) OpenMovie(playfile, 0, true, false);
    else if (pl) pl->PlayNextFile(true, false);
  }
  CheckPlayListDuplicate = oldDuplicate;
  if (pl) {
    pl->FPlayList->EndUpdate();
    if (pl->OldPlayList) {
      pl->OldPlayList->EndUpdate();
      const int playing = pl->GetPlayingIndex();
      if (!attachedSubtitle && playing >= 0) {
        pl->OldPlayList->SetItemIndex(playing);
        pl->OldPlayList->SetTopIndex(playing);
      }
    }
  }
}

// Looks in the caption's folder for media whose name begins the caption's name, opens and lists
// them, and falls back on the medium remembered for this caption in the settings when no graph
// results.
void TMainForm::OpenMediaOfSubtitle(const QString& FileName) {
  TPlayListForm* pl = PlayListForm;
  if (pl) {
    pl->FPlayList->BeginUpdate();
    pl->FPlayList->Clear();
  }
  const QFileInfo sub(FileName);
  const QString exts = GetAllExt().toUpper();
  const QString upperSub = sub.absoluteFilePath().toUpper();
  const QDir folder = sub.absoluteDir();
  for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
    const QString ext = entry.suffix().toUpper();
    // An empty suffix must be ruled out first: it would search for a bare ".", which occurs in
    // front of any extension in the list.
    if (ext.isEmpty() || !exts.contains(u'.' + ext)) continue;
    // The caption's path contains its own stem, so it would pass the name test below if its
    // extension were in the list.
    if (entry.absoluteFilePath().compare(sub.absoluteFilePath(), Qt::CaseInsensitive) == 0) continue;
    // The stem carries the full folder path and drops just the last suffix, so the test below
    // works as a prefix test: "film.avi" gives ".../FILM", found in ".../FILM.EN.SRT", while
    // "film2.avi" does not fit.
    const QString stem = (folder.absolutePath() + u'/' + entry.completeBaseName()).toUpper();
    if (!upperSub.contains(stem)) continue;
    const bool ok = OpenMovie(entry.absoluteFilePath(), 0, true, false);
    if (pl) {
      const int index = pl->AddFileToList(entry.absoluteFilePath(), QString(), -1, 0);
      if (!ok && pl->OldPlayList) pl->OldPlayList->SetItemIndex(index);
      if (OpenWithFileMode > 0) AddFolderFiles(*pl->FPlayList, OpenWithFileMode == 2);
    }
  }
  if (pl) pl->FPlayList->EndUpdate();
  // Either graph means an open has got far enough to build something, so the remembered medium is
  // not needed.
  if (FSession.FMediaGraphBuilder || FSession.FIdleGraphBuilder || !SettingsStore) return;
  QString medium;
  if (SettingsStore->OpenKey(SettingsRegistryKey + QStringLiteral("LastCaptionKey"), false))
    medium = ReadOptionString(FileName, QString());
  SettingsStore->CloseKey();
  if (medium.isEmpty()) return;
  // The open can suspend and return before the medium is there, so the caption is loaded in the
  // completion callback rather than after this call. The callback ignores the result it is handed.
  OpenMovie(medium, 0, true, false, [this, FileName](bool) {
    TBCAutoLock l(&FSession.FSubLock);
    ReOpenSubtitle(FileName, nullptr, 0, -1, true, true);
  });
}

bool TMainForm::OpenMovie(const QString& Source, std::int64_t pp, bool isloadsami, bool ForceSeamless,
                          std::function<void(bool)> then) {
  // While the session is busy the request is stored with its arguments and its callback, and made
  // again later through this same method. The false returned then means "not opened yet", not that
  // the source failed.
  if (!Source.isEmpty() && MediaBusy()) {
    FSession.FGate.DeferOpen(Source, [this, Source, pp, isloadsami, ForceSeamless, then = std::move(then)] {
      OpenMovie(Source, pp, isloadsami, ForceSeamless, then);
    });
    return false;
  }
  return FSession.RunOpen(OpenMovieSteps(Source, pp, isloadsami, ForceSeamless), std::move(then));
}

// The parameters are taken by value because they live in the coroutine's frame; references could
// dangle once the caller has returned during a wait. Order matters inside: missing files and
// device names leave early, then the source is probed and resolved, then StartMedia builds and the
// graph is run.
TOpenTask TMainForm::OpenMovieSteps(QString Source, std::int64_t pp, bool isloadsami, bool ForceSeamless) {
  if (Source.isEmpty()) co_return false;
  if (FSession.MediaOpening) co_return false;
  // Lives in the coroutine's frame, so it spans the waits as well and is released on each exit.
  TMediaGate::TScope busy(FSession.FGate, FSession.FHandle);
  FSession.FChangedSize = QSize(0, 0);
  CreateSettingsStore();
  FSession.FBookmarkChanged = true;
  // A retry left over from an earlier missing file must not fire in the middle of this open.
  ReTryTimer.stop();
  // No online-video resolver exists here; the source stays as given.
  QString OldFileName = Source;
  QString ext = resolutionExt(Source);
  bool result = false;

  // Captures by reference, so at the end it sees the extension of the resolved source, not of the
  // name first given.
  auto closingSteps = [&] {
    TopMostProcess();
    if (MainPanel) MainPanel->update();
    if (PlayListForm && PlayListForm->OldPlayList) PlayListForm->FPlayingItemIndex = PlayListForm->OldPlayList->ItemIndex();
    FSession.FSliderThumbnailForceFFMpeg = ext != QStringLiteral(".TP");
  };

  if (!Source.toUpper().contains(QStringLiteral(".CDA")) && isLocalPath(Source) && !QFileInfo::exists(Source)) {
    // With automatic advance on, the entry is marked and the timer takes over; a message box would
    // hold up the playlist until someone answers it.
    if (AutoPlayNextFile && (!UseAutoPlayAudio || FOldSkinMode == 3)) {
      SetTitleLabel(PlayFailNextMsg);
      if (PlayListForm) PlayListForm->MarkCompleteFile(PlayListForm->FNowPlayingFile, 1);
      ReTryTimer.start();
    } else {
      MessageBoxW(FSession.FHandle, Source + u'\r' + FileCannotOpenMsg,
                  QStringLiteral("Rerudoza"), MB_OK | MB_ICONWARNING);
      EndAfterFailedOpen(Source);
    }
    closingSteps();
    co_return false;
  }

  {
    TRestore<bool> duplicate(CheckPlayListDuplicate, true);
    ShowLoading(true);
    // The destructor covers the early co_return paths and exceptions too, so the loading display
    // cannot stay behind. It runs before closingSteps at the end of the method.
    struct TLoadingGuard {
      TMainForm* f;
      ~TLoadingGuard() {
        f->ShowLoading(false);
        f->ShowLoading2(false);
        f->MainPanelResize();
      }
    } loading{this};

    static const std::pair<const char16_t*, const char16_t*> pseudo[] = {
        {u"//Zuv-DVD", u"DVDDeviceMenu"},          {u"//Zuv-WDM", u"WDMOpenMenu"},
        {u"//Zuv-BaseWDM", u"WDMBaseOpenMenu"},    {u"//Zuv-AnalogWDM", u"WDMAnalogOpenMenu"},
        {u"//Zuv-HDTVWDM", u"WDMHDTVOpenMenu"}};
    // A device name leads to a menu command instead of a file. The result is false because this
    // call itself opens no medium.
    for (const auto& [name, menu] : pseudo)
      if (Source == QString::fromUtf16(name)) {
        if (Source == QLatin1String("//Zuv-DVD")) DVDDeviceMenuClick(MenuItem(QString::fromUtf16(menu)));
        else if (TMenuItem* item = MenuItem(QString::fromUtf16(menu))) item->Click();
        co_return false;
      }
    if (QFileInfo(Source).fileName().toUpper() == QStringLiteral("VIDEO_TS.IFO") || upperExt(Source) == QStringLiteral(".RATDVD")) {
      OpenDVDDevice(Source);
      co_return false;
    }
    // A Blu-ray folder puts its main movie's first clip into the playlist, which plays from there.
    if (OpenBDMVFolder(Source)) Source.clear();
    ApplyBeforeOptionSet(Source);

    {
      // MediaOpening left true would make the check at the top refuse each later open. The guard
      // also covers the probes, which run outside the try block below.
      struct TOpenGuard {
        TMainForm* f;
        ~TOpenGuard() {
          f->FSession.MediaOpening = false;
          f->FSession.FIsGraphBuilding = false;
          f->FSession.FIsPreventDrawScreen = false;
        }
      } guard{this};
      FSession.FIsGraphBuilding = true;
      FSession.MediaOpening = true;
      // Drawing is held back when an existing file replaces a medium that already has a graph; a
      // web address fails the exists test, so drawing goes on while it loads.
      FSession.FIsPreventDrawScreen = QFileInfo::exists(Source) && FSession.FMediaGraphBuilder && !FSession.FIsMinSize;
      ext = resolutionExt(Source);
      // Cleared before the probe, since skipSecond below reads several of these flags and values
      // from the previous medium would mislead it.
      FSession.FIsMediaShoucast = FSession.FIsMediaIcecast = FSession.FIsOggStream = FSession.FIsMediaAsf = FSession.FIsWindowMediaFile = FSession.FIsMediaAVI =
          FSession.FISHTTPMedia = false;
      FSession.FContentLength = 0;
      int index = -1;
      {
        TOpenTask probe = ProbeAhead(Source, OldFileName, ext);
        co_await probe;
      }
      result = ParseProbedAhead(index, Source, OldFileName, ext);
      // Source is empty when a Blu-ray folder has filled the playlist, so the first entry becomes
      // the source.
      if (Source.isEmpty() && PlayListForm && PlayListForm->FPlayList->GetCount() > 0) {
        Source = PlayListForm->GetListFileName(0);
        PlayListForm->AddToHistroy(Source);
      } else if (PlayListForm) {
        PlayListForm->AddToHistroy(result ? Source : OldFileName);
      }
      ext = resolutionExt(Source);
      const QString upper = Source.toUpper();
      const bool skipSecond = FSession.FIsMediaAsf && FSession.FIsMediaAVI && (FSession.FIsMediaShoucast || FSession.FIsMediaIcecast || FSession.FIsOggStream || !ext.isEmpty());
      if (Source != OldFileName && (upper.contains(QStringLiteral("HTTP://")) || upper.contains(QStringLiteral("HTTPS://"))) &&
          !skipSecond) {
        OldFileName = Source;
        index = -1;
        TOpenTask probe = ProbeAhead(Source, OldFileName, ext);
        co_await probe;
        ParseProbedAhead(index, Source, OldFileName, ext);
      }

      try {
        QString clip;
        // A range may precede the name: "<10,25>D:\a.avi" splits into the clip "<10,25>" and the
        // source "D:\a.avi". It must come off before the comparison with FCurrentMediaFile.
        if (Source.startsWith(u'<')) {
          const int close = Source.indexOf(u'>');
          if (close > 0) {
            clip = Source.left(close + 1);
            Source = Source.mid(close + 1);
          }
        }
        if (!clip.isEmpty() && FSession.FMediaGraphBuilder && Source == FSession.FCurrentMediaFile) {
          // The same medium with another range: nothing is rebuilt.
          FSession.MediaOpening = false;
          FSession.FClipRange = clip;
          if (PlayListForm) {
            SetTitleLabel(PlayListForm->GetCurrentTitle(OldFileName));
            PlayListForm->FNowPlayingFile = OldFileName;
          }
        } else {
          if (Source.contains(QStringLiteral("://"))) ShowLoading2(true);
          // Steps are named: the compiler keeps a named step's frame soundly across the wait.
          TOpenTask start = StartMedia(clip, Source, pp, isloadsami, ForceSeamless);
          co_await start;
        }
        if (!clip.isEmpty()) {
          std::int32_t start = 0, end = 0;
          // Both numbers must be read, or the positions stay as they are. Seconds become
          // 100-nanosecond units: "<10,25>" gives 100000000 and 250000000. The widening comes
          // before the multiplication because 32 bits overflow from 215 seconds on.
          if (StrScanFormat(clip, QStringLiteral("<%d,%d>"), {&start, &end}) == 2) {
            FSession.FStartRelPos = std::int64_t(start) * 10000000;
            FSession.FEndRelPos = std::int64_t(end) * 10000000;
          }
          if (FSession.FStartRelPos >= 0) {
            // An end of 0 stands for the end of the medium, so "<10,0>" plays from ten seconds to
            // the total time.
            if (FSession.FEndRelPos == 0) FSession.FEndRelPos = FSession.GetMediaTotalTime();
            SeekPos(std::exchange(FSession.FClipStartPos, 0), true, -1);
          }
        }
        if (PlayListForm) {
          const int playing = PlayListForm->GetPlayingIndex();
          if (playing >= 0) {
            // Notifications are off while the running time is stored, then return to their former
            // state. The time goes from 100-nanosecond units to milliseconds: 900000000 becomes
            // 90000 for 90 seconds.
            const bool notify = PlayListNotifyEnabled.exchange(false);
            PlayListForm->FPlayList->PutRunTime(playing, std::int32_t(FSession.GetMediaTotalTime() / 10000));
            PlayListNotifyEnabled = notify;
            if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1026,4,%1);").arg(playing));
          }
        }
        ReTryTimerTag = 0;
        TrimWorkingSet();
        if (FSession.FMediaControl) {
          // Streams are chosen before the graph runs, so playback starts with the chosen ones.
          if (FSession.FAudioStreamSelect) ChooseStreams();
          const HRESULT hr = FSession.SetMediaControl(mcRun);
          result = SUCCEEDED(hr);
          // The next entry's report is made while this one plays: its start finds it ready.
          if (result && PlayListForm) {
            const int count = PlayListForm->FPlayList->GetCount(), playing = PlayListForm->GetPlayingIndex();
            // The remainder wraps round at the end: with three entries and the last one (2)
            // playing, entry 0 is read ahead. A single entry is excluded, as it would be its own
            // successor.
            if (count > 1 && playing >= 0) ReadMediaInfoAhead(PlayListForm->GetListFileName((playing + 1) % count));
          }
          // The thread is used just when it is still the active one. Its key frame job is set
          // before the message is posted, so it is in place when the message is handled.
          if (auto thread = CurrentOpenFileThread(); thread && ActiveOpenFileThread.load() == thread.get()) {
            if (UseDirKeyFrame || UseAVIKeyFrame) thread->SetKeyFrameJob(FSession.KeyFrameJob());
            PostThreadMessage(thread->ThreadId(), MsgOpenThreadKeyFrames, 0, hr);
          }
          if (WebNotifyEnabled)
            BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,3, \"") + EscapeScriptString(FSession.FCurrentMediaFile) +
                               QStringLiteral("\");"));
        }
      } catch (...) {
        // A failing step ends the open; the guards restore its state.
        LogCaughtException(Q_FUNC_INFO);
      }
      if (FSession.FIsFirstFocus && (FSession.FMediaVideoWindow || FSession.FMediaVideoTrans)) {
        if (!isMinimized()) activateWindow();
        FSession.FIsFirstFocus = false;
      }
    }
    FSession.FOverlayColorSet = true;
    MenuStateDirty = true;
  }
  closingSteps();
  co_return result;
}

// How well a stream name answers a preference word: 2 the whole name, 1 one of its words (a
// language code or a bracketed name; "US" is no word of "RUS"), 0 not at all.
int StreamNameMatch(const QString& upperName, const QString& word) {
  if (upperName == word) return 2;
  static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
  // "ENGLISH (ENG)" splits into "ENGLISH" and "ENG", so the word "ENG" scores 1. Letters of any
  // script count as part of a word.
  return upperName.split(separators, Qt::SkipEmptyParts).contains(word) ? 1 : 0;
}

void TMainForm::ChooseStreams() {
  const bool known = FSession.IsKnownSplitter(QueryAs<IBaseFilter>(FSession.FAudioStreamSelect.Get()).Get(), true, true);
  QStringList subtitleWords, audioWords;
  int fallback = -1;
  {
    TOptionAreaKey key;
    const bool open = key.Open();
    const QString base = (open ? key.String(QStringLiteral("CaptionDefLang2"), QStringLiteral("KRCC KOR KO KR"))
                               : QStringLiteral("KRCC KOR KO KR")) +
                         u' ' + GetCountryCodes();
    // A word's position is its rank, so the configured languages come before the country codes.
    // Words from AudioStreamLang are appended for sound alone and rank last.
    subtitleWords = audioWords = preferenceWords(base.trimmed());
    if (open && key.Bool(QStringLiteral("AudioStreamUsingLang"), false))
      audioWords << preferenceWords(key.String(QStringLiteral("AudioStreamLang"), QString()));
    // The setting counts from 1 and streams from 0: a stored 1 gives stream 0. Without the
    // setting, -1 means no fallback.
    if (open && key.Bool(QStringLiteral("AudioStreamUsingIndex"), false))
      fallback = key.Integer(QStringLiteral("AudioStreamIndex"), 1) - 1;
  }
  DWORD count = 0;
  if (FAILED(FSession.FAudioStreamSelect->Count(&count)) || count < 2) return;
  // The best match per kind: a whole-name match beats a word match at any rank and in any
  // stream order, then the lower rank; without a match the splitter's default stays.
  struct TBest {
    int stream = -1, strength = 0, rank = 0;
  } sub, audio;
  for (DWORD i = 0; i < count; ++i) {
    AM_MEDIA_TYPE* mt = nullptr;
    DWORD group = 0;
    WCHAR* name = nullptr;
    // Info hands over memory for the name and the media type, which the caller must free; a new
    // early exit between here and the end of the loop body would leak both.
    if (FAILED(FSession.FAudioStreamSelect->Info(LONG(i), &mt, nullptr, nullptr, &group, &name, nullptr, nullptr))) continue;
    if (name) {
      QString n = QString::fromUtf16(reinterpret_cast<const char16_t*>(name)).toUpper();
      // The prefix has to go for a whole-name match to be possible: "A: KOR" becomes "KOR" and
      // scores 2 instead of 1.
      if (n.startsWith(QStringLiteral("S: "))) n = n.mid(3);
      if (n.startsWith(QStringLiteral("A: "))) n = n.mid(3);
      const bool subtitle = group == 2;
      if (!subtitle || known) {
        const QStringList& words = subtitle ? subtitleWords : audioWords;
        TBest& best = subtitle ? sub : audio;
        for (int r = 0; r < words.size(); ++r) {
          const int strength = StreamNameMatch(n, words[r]);
          if (strength == 0) continue;
          // With the words KRCC KOR KO KR, "KOR 5.1" scores 1 at rank 1 and "KR" scores 2 at rank
          // 3, so "KR" wins. On a full tie the earlier stream stays.
          if (strength > best.strength || (strength == best.strength && r < best.rank))
            best = {int(i), strength, r};
        }
      }
      CoTaskMemFree(name);
    }
    if (mt) DeleteMediaType(mt);
  }
  if (sub.stream >= 0) FSession.FAudioStreamSelect->Enable(sub.stream, AMSTREAMSELECTENABLE_ENABLE);
  // A reload keeps the stream the user chose over any preference.
  int chosen = FSession.FOldAudioSelect >= 0 ? FSession.FOldAudioSelect : audio.stream;
  // The stored index comes last, after the user's earlier choice and a language match. If that is
  // -1 too, the audio stream is left alone.
  if (chosen < 0) chosen = fallback;
  if (chosen >= 0) {
    FSession.FAudioStreamSelect->Enable(chosen, AMSTREAMSELECTENABLE_ENABLE);
    FSession.RefreshAudioDecoder(chosen);
  }
}

// Runs the network part of resolving a source on a parser thread and suspends the open meanwhile;
// ParseProbedAhead is called by OpenMovieSteps once this has ended.
TOpenTask TMainForm::ProbeAhead(QString Source, QString OldFileName, QString ext) {
  TPlayListParser* parser = ListParser();
  if (!parser) co_return false;
  // The callback gets a copy of the window handle and merely posts a message, so it touches
  // neither the form nor this coroutine's frame.
  const HWND wake = FSession.FHandle;
  // The shared pointer keeps the probe object alive across the wait, even if the parser lets go of
  // it in the meantime.
  const std::shared_ptr<THTTPParserThread> probe =
      parser->StartProbe(Source, OldFileName, ext, [wake] { PostMessage(wake, MsgOpenWake, 0, 0); });
  if (!probe) co_return false;
  // Over when the probe ended, or when a teardown or a newer parse cancelled it.
  const std::function<bool()> over = [&] { return probe->Processed() || !FPlayListParser || !FPlayListParser->Probing(probe); };
  // The wait holds pointers to the session and to the condition; the condition is a named local so
  // that it survives in the frame until the coroutine resumes.
  TPlaybackSession::TOpenWait wait{&FSession, &over};
  co_await wait;
  co_return FPlayListParser && FPlayListParser->FinishProbe(probe);
}
