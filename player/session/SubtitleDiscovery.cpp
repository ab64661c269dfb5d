// Subtitles found for a medium: the same name in its folder and in the subtitle folders (beside
// a file on a web server, fetched; never beside a radio station), language-tagged files, a
// similar name, a subtitle remembered for the medium, a Windows Media file's lyrics, and the
// subtitle at the medium's playlist position. The first goes into the main model, further ones into
// extra models for the second and third subtitles.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include "demux/asf/AsfHeaderReaders.h"
#include "foundation/general/UrlHelpers.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/win32/Path.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "player/session/PlaybackSession.h"
#include "player/session/SessionLog.h"
#include "subtitles/HtmlParser.h"
#include "subtitles/filters/SubtitleRouting.h"
#include "sources/url/UrlDownload.h"
#include "video/text/CaptionLayout.h"
#include "foundation/utils/CaughtErrors.h"
#include "platform/win32/LocalFiles.h"

namespace {

// A model counts as loaded by its file name alone, so code that fills one from memory must set
// FSmiFileName too, as the lyrics paths do with "Lyric". Null counts as not loaded.
bool loaded(const TSmiAnalysis* model) { return model && !model->FSmiFileName.isEmpty(); }

// The subtitle extensions a candidate takes (".idx" is found through ".sub").
QStringList candidateExtensions() {
  // The order of SubtitleExtList is kept and acts as a priority, since callers try the extensions
  // in turn. The entries are lower case because callers compare them with lower-cased suffixes.
  QStringList out;
  for (const QString& e : SubtitleExtList)
    if (e.toLower() != QLatin1String(".idx")) out << e.toLower();
  return out;
}

QString withSeparator(QString folder) {
  if (!folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
  return folder;
}

bool isWebAddress(const QString& path) {
  return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// A subtitle beside a medium on a web server, fetched into the private download cache (a VobSub
// ".sub" brings its ".idx" and ".ifo" under the same local name); empty when it is not there.
// Candidates stop being fetched once the search has spent its time on a slow server.
QString fetchCandidate(const QString& url, const QString& ext, QElapsedTimer& spent) {
  constexpr qint64 kBudgetMs = 10000;
  // The caller passes the same timer for every candidate of a search, so the ten seconds cover the
  // whole search and start at the first fetch. The check is made only before a download and does
  // not cut one that has begun.
  if (!spent.isValid()) spent.start();
  if (spent.elapsed() > kBudgetMs) return {};
  QString local;
  DownloadURLToTempFile(url, local);
  if (local.isEmpty() || ext != QLatin1String(".sub")) return local;
  for (const char* companion : {".idx", ".ifo"}) {
    const QString suffix = QString::fromLatin1(companion);
    QString fetched;
    DownloadURLToTempFile(ChangeFileExt(url, suffix), fetched);
    if (fetched.isEmpty()) continue;
    const QString target = ChangeFileExt(local, suffix);
    // QFile::rename does not overwrite, so an older file under the target name has to go first. If
    // the rename still fails, the fetched file is deleted rather than left behind under a name
    // nothing looks for.
    QFile::remove(target);
    if (!QFile::rename(fetched, target)) QFile::remove(fetched);
  }
  return local;
}

bool isAbsoluteFolder(const QString& f) {
  return (f.size() > 2 && f.mid(1, 2) == QLatin1String(":\\")) || f.startsWith(QLatin1String("\\\\")) || f.startsWith(u'/');
}

}  // namespace

// Makes names comparable that differ only in spacing: "My_Movie - 01" and "My Movie 01" both
// become "MyMovie01". Case and dots are kept, so they still count in the comparison.
QString StripNameSeparators(const QString& name) {
  QString out;
  for (QChar c : name)
    if (c != u' ' && c != u'-' && c != u'=' && c != u'_') out += c;
  return out;
}

// Loads a file either as the model's whole content or, with asClass, as one class named by capcls.
// Class loads skip the outside library. The view is told after a failed load as well; only a null
// model returns before that.
bool TPlaybackSession::LoadSubtitleFile(TSmiAnalysis* model, const QString& file, bool asClass, const QString& capcls,
                                 bool reset, int ms) {
  if (!model) return false;
  // Kinds the user hands to the outside library go there first; the model's loaders take what
  // it refuses.
  bool ok = !asClass && LoadRoutedSubtitleFile(*model, file);
  if (!ok)
    ok = asClass ? model->LoadSmiFileSub(file, CaptionAutoAddBR[0], capcls, reset, ms, false)
                 : model->LoadSmiFile(file, CaptionAutoAddBR[0], ms, reset, false, true);
  if (ok && model == FBaseSmiAnalysis.get()) SetCaptionAlternativeColor(model->FBaseColor);
  if (FView) FView->SubtitlesLoaded();
  return ok;
}

// Runs the search from the most exact match to the loosest, under the subtitle lock throughout.
// Most later steps run only while the main model is still unloaded, so their order decides which
// subtitle wins. With isloadsami false, or for the three excluded extensions, nothing is searched
// and only the menu state is refreshed.
void TPlaybackSession::OpenSubtitleByFileName(const QString& FileName, bool isloadsami, int FileType, int ms) {
  TBCAutoLock l(&FSubLock);
  BuildSubtitleExtList();
  const QString ext = ExtractFileExt(FileName).toUpper();
  if (isloadsami && ext != u".NSV" && ext != u".NSA" && ext != u".COM") {
    TSmiAnalysis* main = GetSmiAnalysis(-1, false);
    if (main) main->Clear();
    // 2. The candidate paths: the subtitle folders, and the medium's own path.
    const QFileInfo medium(FileName);
    QStringList paths;
    if (SettingsStore) {
      // The folders are stored as the value names of this key; the data of the values is not read.
      TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\CaptionFolderList"), false);
      QStringList folders;
      if (key.Open()) SettingsStore->GetValueNames(folders);
      for (QString folder : folders) {
        if (folder.isEmpty()) continue;
        if (!isAbsoluteFolder(folder)) {
          while (folder.startsWith(u'/') || folder.startsWith(u'\\')) folder.remove(0, 1);
          // A relative entry hangs off the medium's folder: "subs" for "D:/films/a.mkv" gives
          // "D:/films/subs". Leading separators were removed so that the join does not double
          // them.
          folder = withSeparator(medium.absolutePath()) + folder;
        }
        // The separators are unified only after isAbsoluteFolder has run, because that test looks
        // for backslashes in drive and network paths.
        folder.replace(u'\\', u'/');
        // The path keeps the medium's own file name and extension, "D:/films/subs/a.mkv"; the loop
        // below swaps the extension for each subtitle kind.
        paths << withSeparator(folder) + ExtractUrlFileName(FileName);
      }
    }
    TOptionAreaKey options;
    const bool checkFolderFirst = options.Open() && options.Bool(QStringLiteral("CaptionCheckFolder"), false);
    // The first path that yields a subtitle ends the search over paths, so this option decides
    // whether the subtitle folders or the medium's own folder win when both have one.
    if (checkFolderFirst) paths.append(FileName);
    else paths.prepend(FileName);
    // Dropping the last four characters turns "a.mp4.j2j" into "a.mp4", which then leads to
    // "a.srt"; the full path above leads to "a.mp4.srt". It stands last and so is tried last.
    if (ext == u".J2J") paths << FileName.left(FileName.size() - 4);
    // 3. The same name with each subtitle extension.
    const QStringList exts = candidateExtensions();
    QElapsedTimer fetching;
    const bool radio = IsRadioStream();
    for (const QString& path : paths) {
      // Once the main model is filled, the remaining paths are not looked at, not even for extra
      // subtitles.
      if (loaded(main)) break;
      QStringList more;
      for (const QString& e : exts) {
        QString candidate = ChangeFileExt(path, e);
        // For a radio station the candidate becomes empty and is skipped below without any request
        // to the server. Otherwise the web address is replaced by the local copy, so the code
        // after this handles only local files.
        if (isWebAddress(candidate)) candidate = radio ? QString() : fetchCandidate(candidate, e, fetching);
        if (candidate.isEmpty() || !PathExists(candidate)) continue;
        if (!loaded(main)) LoadSubtitleFile(main, candidate, false, QString(), true, ms);
        else more << candidate;
      }
      // With an empty prefix the files get no language tag, and IsAll gives each its own extra
      // model instead of adding it as a class to the main one.
      if (loaded(main) && !more.isEmpty()) LoadSubtitleList(QString(), more, true);
    }
    // 4.-6.
    if (FileType >= 0) LoadMultiLanguageSubtitles(FileName);
    if (!loaded(main)) LoadSubtitleBySimilarName(FileName, ms);
    if (!loaded(main) && SettingsStore) {
      // CloseCurrentSubtitle deletes the value from this same key, which keeps a subtitle the user
      // closed from coming back here.
      TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("LastCaptionKey"), false);
      if (key.Open()) {
        QStringList names;
        SettingsStore->GetValueNames(names);
        // The value name is the subtitle's path and its data the medium it was used with. The
        // first entry that matches and still exists gets the only try: the loop ends there whether
        // or not it loaded.
        for (const QString& name : names)
          if (SettingsStore->ReadString(name).compare(FileName, Qt::CaseInsensitive) == 0 && QFileInfo::exists(name)) {
            // Loaded as any subtitle is, and said: it comes without the user asking.
            const bool ok = LoadSubtitleBySimilarName(name, ms);
            qCInfo(lcSessionGraph).noquote() << QStringLiteral("Remembered subtitle %1 for %2: %3")
                                                    .arg(name, FileName,
                                                         ok && main ? main->FSmiFileName + QStringLiteral(" loaded")
                                                                    : QStringLiteral("not loaded"));
            break;
          }
      }
    }
    // 7. The other parts of a multi-part medium, unless one subtitle at a time follows the parts.
    if (!FSeamlessSubtitleMode) LoadOtherPartSubtitles();
    // 8. The lyrics of a Windows Media file.
    if (main && !loaded(main) && (FileType == 1 || IsWindowsMediaUrl(FileName)) && !isWebAddress(FileName) &&
        QFileInfo::exists(FileName)) {
      // A failure while reading the lyrics is caught here so that the playlist step and the menu
      // refresh still run.
      try {
        QStringList lines;
        ReadAsfLyrics(nullptr, FileName, lines);
        if (!lines.isEmpty()) {
          main->FCaptionMode = 0;
          main->Clear();
          main->LoadSmiFileMem(lines.join(QStringLiteral("\r\n")), QStringLiteral("Lyric"), false, QString(), true, ms, false);
          // The name makes the model count as loaded, which keeps the playlist step from replacing
          // the lyrics.
          main->FSmiFileName = QStringLiteral("Lyric");
        }
      } catch (...) {
        LogCaughtException(Q_FUNC_INFO);
      }
    }
    // 9. The subtitle at the medium's playlist position.
    if (AutoLoadingCaption && !loaded(main)) LoadSubtitleByPlaylistIndex(FileName, ms);
  }
  if (FView) FView->MenuStateChanged();
}

bool TPlaybackSession::IsRadioStream() const { return FIsMediaShoucast || FIsMediaIcecast || FZuvGetTitle; }

// Finds files named after the medium with a language tag between, such as "movie.kor.srt" for
// "movie.mkv", and loads them in the order of the preferred languages. It runs even when the main
// model is already loaded, and then adds to it.
void TPlaybackSession::LoadMultiLanguageSubtitles(const QString& FileName) {
  QString langs = CaptionDefLang2.trimmed().isEmpty() ? QStringLiteral("KRCC") : CaptionDefLang2.toUpper();
  const QStringList preferred = langs.split(QRegularExpression(QStringLiteral("[ ,;]")), Qt::SkipEmptyParts);
  const QFileInfo medium(FileName);
  const QString base = medium.completeBaseName();
  const QString folder = withSeparator(medium.absolutePath());
  struct TCandidate {
    QString name;
    int rank;
  };
  std::vector<TCandidate> found;
  const QStringList exts = candidateExtensions();
  const QStringList entries = QDir(medium.absolutePath()).entryList(QDir::Files);
  for (int i = 0; i < exts.size(); ++i) {
    const QString e = exts[i].toUpper();
    for (const QString& entry : entries) {
      const QString upper = entry.toUpper();
      // The length test leaves out "movie.srt", which has no tag: its 9 characters are not more
      // than 5 for the base, 1 for the dot and 4 for the extension.
      if (!upper.startsWith(base.toUpper() + u'.') || !upper.endsWith(e) || upper.size() <= base.size() + 1 + e.size())
        continue;
      // "MOVIE.KOR.SRT" has 13 characters, so 13 - 5 - 1 - 4 = 3 are taken from position 6, which
      // gives "KOR".
      const QString tag = upper.mid(base.size() + 1, upper.size() - base.size() - 1 - e.size());
      const int at = int(preferred.indexOf(tag));
      // The rank follows the place in the preference list: with "KRCC KOR KO KR", KOR gets 100 and
      // KO 200. The large negative value marks a language that is not listed.
      found.push_back({folder + entry, tag.isEmpty() ? i : at >= 0 ? 100 * at : -100000});
    }
  }
  // The negative mark must not sort as a small number, so the comparison puts unlisted languages
  // after all listed ones. Ranks of 100, 200 and -100000 for kor, ko and eng give the order kor,
  // ko, eng. Equal ranks, and two unlisted languages, go by name.
  std::stable_sort(found.begin(), found.end(), [](const TCandidate& a, const TCandidate& b) {
    if (a.rank == b.rank || a.rank < -99999 || b.rank < -99999) {
      if ((a.rank < -99999) != (b.rank < -99999)) return b.rank < -99999;
      return a.name < b.name;
    }
    return a.rank < b.rank;
  });
  QStringList list;
  for (const TCandidate& c : found) list << c.name;
  LoadSubtitleList(folder + base, list, false);
  // This comes after the load because it looks at the extra models and classes the load has just
  // made.
  InitSecondSubtitleIndex();
}

// Loads each file as a class, into the main model or into an extra one of its own. A file that
// fails is skipped, and the rest are still tried.
void TPlaybackSession::LoadSubtitleList(const QString& Prefix, const QStringList& List, bool IsAll) {
  TSmiAnalysis* main = GetSmiAnalysis(-1, false);
  // Only the first file that loads into an empty main model resets it; later ones must add their
  // classes beside it. The flag is cleared after a success only, so a failed first file leaves the
  // reset to the next.
  bool reset = !loaded(main);
  for (const QString& file : List) {
    const QString fileExt = ExtractFileExt(file).toUpper();
    QString tag;
    if (!Prefix.isEmpty() && file.size() > Prefix.size() + 1) {
      tag = file.mid(Prefix.size() + 1);
      // With the prefix "D:/films/movie", the file "D:/films/movie.kor.srt" leaves "kor.srt", and
      // cutting at the extension leaves the tag "kor".
      const qsizetype cut = tag.toUpper().indexOf(fileExt);
      tag = cut < 0 ? QString() : tag.left(cut);
    }
    // 2. The model it goes into.
    TSmiAnalysis* target = nullptr;
    std::unique_ptr<TSmiAnalysis> extra;
    const bool ownModel = !CaptionMultiMode || IsAll ||
                          (fileExt == u".SUB" && QFileInfo::exists(ChangeFileExt(file, QStringLiteral(".idx"))));
    // An extra model is made only once the main one is taken, so the first subtitle goes into the
    // main model even when it asks for its own. Until it is stored in the list the extra belongs
    // to this loop pass, and a failed load frees it.
    if (ownModel && loaded(main)) {
      extra = std::make_unique<TSmiAnalysis>(&FSubLock);
      target = extra.get();
    } else {
      target = main;
    }
    if (!target) continue;
    target->SetDefaultClass(CaptionDefLang2);
    if (!LoadSubtitleFile(target, file, true, tag, target == main ? reset : true, 0)) continue;
    reset = false;
    if (main) SetCaptionAlternativeColor(main->FBaseColor);
    if (extra) {
      // The list takes ownership, and the counter goes up with it; RemoveExtraSubtitle lowers it
      // again when a model leaves the list.
      FSmiList.push_back(std::move(extra));
      ++FAddInternalSub;
    }
  }
}

void TPlaybackSession::InitSecondSubtitleIndex() {
  if (!CaptionSecAutoSelect) return;
  TSmiAnalysis* main = GetSmiAnalysis(-1, false);
  // An extra model is preferred, and 1 is its position in FSmiList counted from one. Values from
  // 1000 up are not list positions, and RemoveExtraSubtitle does not shift them. With no extra
  // model and fewer than two classes the index stays as it was.
  if (!FSmiList.empty()) FSecSmiIndex = 1;
  else if (main && main->ClassCount() >= 2) FSecSmiIndex = main->FDefaultIndex == 1 ? 1000 : 1001;
}

// Looks only in the folder of the given file, in name order, and goes on to the next match when
// one fails to load. For a remembered subtitle the caller passes the subtitle's own path, so that
// folder is the one searched.
bool TPlaybackSession::LoadSubtitleBySimilarName(const QString& FileName, int ms) {
  TSmiAnalysis* main = GetSmiAnalysis(-1, false);
  const QFileInfo medium(FileName);
  const QString wanted = StripNameSeparators(medium.completeBaseName());
  const QStringList exts = candidateExtensions();
  for (const QFileInfo& f : QDir(medium.absolutePath()).entryInfoList(QDir::Files, QDir::Name)) {
    if (!exts.contains(u'.' + f.suffix().toLower())) continue;
    if (StripNameSeparators(f.completeBaseName()) != wanted) continue;
    if (LoadSubtitleFile(main, f.absoluteFilePath(), false, QString(), true, ms)) return true;
  }
  return false;
}

// Pairs by position, not by name: the item at playlist position 2 takes the third subtitle of its
// folder in name order. A position past the last file, or no view to ask, loads nothing.
void TPlaybackSession::LoadSubtitleByPlaylistIndex(const QString& FileName, int ms) {
  const QFileInfo medium(FileName);
  const QStringList exts = candidateExtensions();
  QStringList files;
  for (const QFileInfo& f : QDir(medium.absolutePath()).entryInfoList(QDir::Files, QDir::Name))
    if (exts.contains(u'.' + f.suffix().toLower())) files << f.absoluteFilePath();
  const int p = FView ? FView->PlayingIndex() : -1;
  if (!files.isEmpty() && p >= 0 && files.size() > p) LoadSubtitleFile(GetSmiAnalysis(-1, false), files[p], false, QString(), true, ms);
}

void TPlaybackSession::LoadOtherPartSubtitles() {
  QStringList parts;
  std::vector<std::int64_t> starts;
  if (FSeamlessControl) {
    if (const TMyWideStrings* files = FSeamlessControl->GetFiles(); files && files->GetCount() > 1)
      for (int i = 0; i < files->GetCount(); ++i) {
        parts << files->Get(i);
        starts.push_back(FSeamlessControl->GetIndexDuration(i));
      }
  } else if (auto avi = QueryAs<IZuvAVIMediaSource>(FAVIMediaSource.Get())) {
    parts = avi->FileList();
    for (LONGLONG d : avi->DurationList()) starts.push_back(d);
  }
  // Each part needs a start time, or its subtitle could not be placed; a single part has no others
  // to look for.
  if (parts.size() < 2 || starts.size() < std::size_t(parts.size())) return;
  const QStringList exts = candidateExtensions();
  // Starts at the second part, as the first is left to the other search steps. For each part the
  // first extension that opens ends the search.
  for (int i = 1; i < parts.size(); ++i)
    for (const QString& e : exts) {
      const QString candidate = ChangeFileExt(parts[i], e);
      // Dividing by 10000 turns DirectShow's 100-nanosecond units into milliseconds: a start of
      // 36000000000 becomes 3600000, one hour.
      if (QFileInfo::exists(candidate) && FView && FView->OpenPartSubtitle(candidate, int(starts[std::size_t(i)] / 10000)))
        break;
    }
}

// Lyrics from the tags become the "Lyric" subtitle when the medium brought none of its own.
void TPlaybackSession::ShowLyricsAsSubtitle() {
  if (FAudioGasa.isEmpty()) return;
  TSmiAnalysis* model = GetSmiAnalysis(-1, false);
  if (!model || model->ClassCount() > 0 || !model->FSmiFileName.isEmpty()) return;
  QString lyrics = FAudioGasa;
  // Null characters become carriage returns so that the split below treats them as line breaks.
  lyrics.replace(QChar(0), QChar(13));
  model->MakeDefaultClass();
  const QString cls = model->FDefClassList.isEmpty() ? QStringLiteral("KRCC") : model->FDefClassList.first();
  TTextLines& lines = model->FHTMLParser->Lines;
  lines.clear();
  // The pair "\r\n" stands first in the pattern so that it counts as one break; matched singly, it
  // would add an empty line after each line.
  const QStringList parts = lyrics.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  // Each line becomes its own entry with a start one higher than the last, which keeps the lines
  // distinct and in order. An empty line gets a placeholder character so that its entry still has
  // text.
  for (qsizetype i = 0; i < parts.size(); ++i)
    lines << QStringLiteral("<SYNC Start=%1><P Class=%2>").arg(2130706432 + i).arg(cls) + QChar(13) +
                 (parts[i].isEmpty() ? QString(QChar(0xF8F7)) : parts[i]);
  // With the name set, a second call returns at the check above instead of adding the lyrics
  // again.
  model->FSmiFileName = QStringLiteral("Lyric");
  model->FHTMLParser->Execute(CaptionAutoAddBR[0]);
  // The lines go to the default class made above (a unique class would leave that one empty and
  // shown).
  model->Analysis(false, 0, false, false);
  model->FHTMLParser->FreeList();
}
