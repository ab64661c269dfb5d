#include "player/ui/playback/PlayListParser.h"
#include "player/ui/playback/PlayListParserRun.h"
#include "player/ui/playback/PlsEntries.h"
#include "player/ui/playback/HttpPlaylistProbe.h"
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <random>
#include <tuple>
#include "foundation/general/TextHelpers.h"
#include "foundation/general/UrlHelpers.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/strings/MyWideStrings.h"
#include "foundation/utils/ZuvUtils.h"
#include "foundation/zip/UnZipManager.h"
#include "platform/shell/ShellLink.h"
#include "platform/vcl/Encoding.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"
#include "playlist/PlayListForm.h"
#include "foundation/zip/RarReader.h"
#include "platform/win32/FileNames.h"
#include "platform/win32/LocalFiles.h"

namespace {

constexpr qsizetype kMaxTitle = 254;
constexpr qsizetype kTextTestBytes = 8192;
// Playlists are text; larger files are not read.
constexpr qint64 kMaxPlaylistFile = qint64(64) << 20;

// Addresses of the maker's transcoding index service, which are never parsed.
const QString kTranscodeIndexPrefixes[] = {QStringLiteral("http://transcode.rerudoza.invalid/index/"),
                                           QStringLiteral("http://transcode.rerudoza.invalid/list/")};

bool isRemote(const QString& base) { return base.contains(QStringLiteral("://")); }

// Draws the entry a random start plays, one entry at a time as the list is read.
std::mt19937& pickRandom() {
  static std::mt19937 random{std::random_device{}()};
  return random;
}

// The kinds a parse reads by their extension.
bool isListKind(const QString& ext) {
  static const QStringList kinds{".PLS", ".VUV", ".VPL", ".M3U", ".M3U8", ".RAM", ".RM", ".CUE", ".ZIP",
                                 ".RAR", ".ASX", ".ASF", ".WMV", ".WAX", ".WVX", ".WMX", ".URL"};
  return kinds.contains(ext);
}

}  // namespace


bool TPlayListParser::ResolveName(const QString& base, const QString& name, QString& resolved) {
  if (name.isEmpty()) return false;
  const bool absolute = name.contains(QStringLiteral(":\\")) || name.contains(QStringLiteral(":/")) ||
                        name.contains(QStringLiteral("\\\\")) || name.contains(QStringLiteral("//"));
  if (isRemote(base)) {
    // A list from the network names network addresses only.
    const QString lower = name.toLower();
    if (lower.startsWith(QStringLiteral("file:")) || name.startsWith(u'\\') || name.startsWith(u'/') ||
        (name.size() > 1 && name[1] == u':' && !name.contains(QStringLiteral("://"))))
      return false;
    // Archive members, discs and tracks ("zip://", "dvd://", "CDA://" ...) are local too.
    if (name.contains(QStringLiteral("://"))) {
      if (!IsNetworkAddress(name)) return false;
      resolved = name;
      return true;
    }
    const QUrl url = QUrl(base).resolved(QUrl(QString(name).replace(u'\\', u'/')));
    // A name with a scheme of its own but no host ("http:/x") names no server.
    if (!url.isValid() || url.host().isEmpty()) return false;
    resolved = url.toString();
    return true;
  }
  if (absolute) {
    resolved = name.contains(QStringLiteral("://")) ? name : QString(name).replace(u'\\', u'/');
    return true;
  }
  const QString path = QString(name).replace(u'\\', u'/');
  // A leading separator names the root, as the drive does where there are drives.
  resolved = path.startsWith(u'/') ? path : QFileInfo(base).absolutePath() + u'/' + path;
  return true;
}

bool TPlayListParser::IsExtensionlessHttpUrl(const QString& text) {
  const QString upper = text.toUpper();
  if (!upper.contains(QStringLiteral("HTTP://"))) return false;
  return !upper.mid(upper.lastIndexOf(u'/') + 1).contains(u'.');
}

QString TPlayListParser::FindCueIndexTime(const QStringList& lines, int start) {
  for (int i = std::max(start, 0); i < lines.size(); ++i) {
    QString number, time;
    if (StrScanFormat(lines[i].trimmed(), QStringLiteral("INDEX %s %s"), {&number, &time}) == 2) return time;
  }
  return QString();
}

bool TPlayListParser::produce(TRun& run, const QString& entry, const QString& title, std::int32_t runTime,
                              std::int64_t size) {
  int position;
  if (run.AsxOwnPosition >= 0) {
    int own = run.AsxOwnPosition;
    position = FForm->InsertToList(own, entry, title.left(kMaxTitle + 1), size, runTime);
    run.AsxOwnPosition = -1;
  } else {
    position = FForm->InsertToList(run.Index, entry, title.left(kMaxTitle + 1), size, runTime);
  }
  ++run.AddedCount;
  run.LastRow = position;
  if (std::uniform_int_distribution<int>(0, run.AddedCount - 1)(pickRandom()) == 0) run.RandomPick = {entry, position};
  if (run.S.isEmpty()) {
    run.S = entry;
    FForm->SetPosition(position);
    FForm->DeleteFileName(run.Old);
  }
  run.Result = true;
  return true;
}

TPlayListParser::TListText TPlayListParser::listText(const TRun& run, bool utf8) const {
  TListText text;
  text.Utf8 = utf8;
  if (!run.Text.isEmpty()) text.Text = run.Text;
  else text.File = run.File;
  return text;
}

namespace {

// The list file opened by its name's bytes (Qt would encode the name as UTF-8), if not too big.
bool openListFile(const QString& name, QFile& file) {
  const QByteArray bytes = EncodeFileName(name);
  if (bytes.isEmpty() || bytes.contains('\0') || FileFacts(name).Size > kMaxPlaylistFile) return false;
  const int fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
  ::close(fd);
  return false;
}

}  // namespace

void TPlayListParser::TListText::ForEach(const TTextLineSink& line) const {
  if (!Text.isEmpty()) {
    ForEachLine(Text, [&line](QString text) { line(std::move(text), {}); });
    return;
  }
  QFile file;
  if (openListFile(File, file)) ForEachTextLine(file, GetDefaultCodePage(), Utf8, line);
}

void TPlayListParser::TListText::ForEach(const std::function<void(QString)>& line) const {
  ForEach(TTextLineSink([&line](QString text, QByteArrayView) { line(std::move(text)); }));
}

qsizetype TPlayListParser::TListText::LineBound() const {
  if (!Text.isEmpty()) return Text.count(u'\n') + Text.count(u'\r') + 1;
  // Every line break holds a CR or LF byte, in every encoding read.
  qsizetype breaks = 0;
  QFile file;
  if (openListFile(File, file))
    while (!file.atEnd()) {
      const QByteArray block = file.read(qint64(1) << 20);
      breaks += block.count('\n') + block.count('\r');
    }
  return breaks + 1;
}

QStringList TPlayListParser::textLines(const TRun& run, bool utf8) const {
  QStringList lines;
  listText(run, utf8).ForEach([&lines](QString l) { lines.push_back(std::move(l)); });
  return lines;
}

QString TPlayListParser::entryByBytes(const TRun& run, QByteArrayView line, const QString& entry) const {
  if (line.isEmpty() || entry.contains(QStringLiteral("://")) || PathExists(entry)) return entry;
  while (!line.isEmpty() && std::isspace(static_cast<unsigned char>(line.back()))) line.chop(1);
  QString byBytes;
  if (!ResolveName(run.Base, DecodeFileName(line), byBytes) || !PathExists(byBytes)) return entry;
  return byBytes;
}

bool TPlayListParser::shellLink(TRun& run) {
  QString target;
  if (!ResolveShellLink(run.S, target) || target.isEmpty()) {
    FForm->DeleteFileName(run.Old);
    return false;
  }
  run.Result = true;
  if (FileFacts(target).IsDir) {
    FForm->ReScanDirSub(target, run.Index, nullptr);
    FForm->DeleteFileName(run.Old);
    const int count = FForm->FPlayList->GetCount();
    if (count > 0) run.S = FForm->GetListFileName(run.Index >= 0 && run.Index < count ? run.Index : 0);
    return true;
  }
  const QString ext = ExtractFileExt(target).toUpper();
  if (!ext.isEmpty() && MatchExtensionMask(FForm->Host()->GetAllExt(), u'*' + ext)) {
    const int position = FForm->InsertToList(run.Index, target, QString(), 0, -1);
    run.S = target;
    FForm->SetPosition(position);
  }
  FForm->DeleteFileName(run.Old);
  return true;
}

bool TPlayListParser::skipped(const QString& s, const QString& OldFileName) {
  const QString lower = s.toLower();
  if (s.contains(QStringLiteral("://127.0.0.1"))) return true;
  for (const QString& prefix : kTranscodeIndexPrefixes)
    if (lower.startsWith(prefix)) return true;
  return s != OldFileName && lower.contains(QStringLiteral("youtube.com/watch?"));
}

bool TPlayListParser::probedAddress(const QString& s) {
  const QString upper = s.trimmed().toUpper();
  return upper.startsWith(u"HTTP://") || upper.startsWith(u"HTTPS://");
}

bool TPlayListParser::ParserPlayList(int& index, QString& s, QString& OldFileName, QString ext) {
  if (!FForm) return false;
  LastProbe = {};
  // What was probed ahead serves this parse only.
  const std::optional<TProbed> ahead = std::exchange(FProbed, std::nullopt);
  if (skipped(s, OldFileName)) return false;

  s = NormalizeShoutcastUrl(s);
  TRun run(index, s, OldFileName, ext);
  if (!ListOrigin.isEmpty()) run.Base = std::exchange(ListOrigin, QString());
  // The list box stays in update mode for the whole parse, however it ends.
  struct TUpdating {
    TPlayListBox& Box;
    explicit TUpdating(TPlayListBox& box) : Box(box) { Box.BeginUpdate(); }
    ~TUpdating() { Box.EndUpdate(); }
  } updating(*FForm->OldPlayList);
  try {
    if (ext == u".LNK" && FileFacts(s).IsFile) return shellLink(run);
    if (probedAddress(s)) {
      TUrlProbeResult probed;
      if (ahead && ahead->Url == s && ahead->Ext == ext) {
        probed = ahead->Result;
      } else if (FHTTPParserThread) {
        // A newer parse cancels the probe still running for an older one.
        CancelProbe();
        return false;
      } else if (Probe) {
        if (!Probe(s, ext, probed)) return false;
      } else if (AheadOnly) {
        // The open probed ahead: a probe cancelled meanwhile ends its parse here.
        return false;
      } else if (Post) {
        // The parse goes on when the address has answered; the address is taken meanwhile.
        deferProbe(index, s, OldFileName, ext);
        return true;
      } else {
        probed = waitProbe(s, ext);
      }
      LastProbe = {true, probed.Ext, probed.Flags};
      s = probed.Url;
      run.Base = probed.Url;
      run.Ext = ext = probed.Ext;
      run.Text = probed.Text;
      if (run.Text.isEmpty()) return false;
      // A list whose address and type name no kind is known by its first bytes, as an answer no
      // engine plays is: taken here, it is not fetched again by every engine and the probe after
      // them.
      if (!isListKind(ext)) {
        const QString kind = HttpProbeListExtension(ClassifyHttpProbe(run.Text.left(kHttpProbeHeadBytes).toUtf8()));
        if (!kind.isEmpty()) run.Ext = ext = kind;
      }
    }
    if (run.Text.isEmpty()) {
      if (!FileFacts(s).IsFile) return false;
      if (ext != u".ZIP" && ext != u".RAR") {
        QByteArray head;
        ReadFileBytes(s, kTextTestBytes, head);
        TEncoding marked = TEncoding::UTF8();
        int markSize = 0;
        const bool unicode = TEncoding::DetectPreamble(head, marked, markSize) && marked.CodePage() != TEncoding::cpUtf8;
        if (!unicode && head.contains('\0')) return false;
      }
    }

    // The line lists are read a line at a time: a list of a million entries is never held
    // as text beside its entries.
    if (ext == u".PLS" || ext == u".VUV" || ext == u".VPL") {
      s.clear();
      parseIni(run);
    } else if (ext == u".M3U" || ext == u".M3U8") {
      s.clear();
      parseM3u(run, ext == u".M3U8");
    } else if (ext == u".RAM" || ext == u".RM") {
      s.clear();
      parseRam(run);
    } else if (ext == u".CUE") {
      s.clear();
      parseCue(run, textLines(run, false));
    } else if (ext == u".ZIP") {
      parseZip(run);
    } else if (ext == u".RAR") {
      parseRar(run);
    } else if (ext == u".ASX" || ext == u".ASF" || ext == u".WMV" || ext == u".WAX" || ext == u".WVX" ||
               ext == u".WMX" || ext == u".URL") {
      s.clear();
      parseAsx(run, textLines(run, false));
    }

    if (!run.CurrentIndexGiven && run.AddedCount >= 2 && FForm->Host()->GetPlayNextMode() == 2) {
      s = run.RandomPick.first;
      FForm->SetPosition(run.RandomPick.second);
    }
  } catch (const std::exception&) {
    // a broken list ends here; what it gave stays
  }
  return run.Result;
}

void TPlayListParser::parseIni(TRun& run) {
  const TListText text = listText(run, false);
  TPlsEntries entries(text.LineBound());
  text.ForEach([&entries](const QString& line) { entries.Plan(line); });
  bool any = false;
  // Each entry goes into the playlist once the last line that names it has been read.
  const auto handOver = [&] {
    while (entries.Ready()) {
      TPlsEntries::TEntry e = entries.Take();
      if (e.File.isEmpty()) return;
      QString entry;
      if (!ResolveName(run.Base, e.File, entry)) continue;
      e.File.clear();
      const int before = FForm->FPlayList->GetCount();
      produce(run, entry, e.Title.left(kMaxTitle), e.Length, e.Size);
      any = true;
      const int row = run.LastRow;
      if (PMyWStringItem item = FForm->FPlayList->GetItem(row); item && FForm->FPlayList->GetCount() > before) {
        item->SetImageURL(e.Image);
        item->SetExtedAPI(e.ExtApi);
      }
      FForm->FPlayList->PutObj(row, reinterpret_cast<TObjectRef>(std::intptr_t(e.Played)));
    }
  };
  text.ForEach([&](const QString& line) {
    entries.Line(line);
    handOver();
  });
  entries.End();
  handOver();
  const int currentIndex = entries.CurrentIndex();
  run.CurrentIndexGiven = currentIndex >= 0;
  TPlayListBox& box = *FForm->OldPlayList;
  const int count = FForm->FPlayList->GetCount();
  if (currentIndex >= 0 && currentIndex < count) {
    box.SetCount(count);
    box.SetTopIndex(std::max(0, currentIndex - box.VisibleRows() / 2));
    FForm->SetPosition(currentIndex);
  }
  if (any) return;
  // Nothing by name: lines "File1=", "File2=", ... from the first line on.
  int n = 0;
  bool stopped = false;
  listText(run, false).ForEach([&](const QString& line) {
    if (stopped) return;
    QString name;
    if (StrScanFormat(line, QStringLiteral("File%1=%s").arg(++n), {&name}) != 1 || name.isEmpty()) {
      stopped = true;
      return;
    }
    QString entry;
    if (ResolveName(run.Base, name, entry)) produce(run, entry, QString());
  });
}

void TPlayListParser::parseM3u(TRun& run, bool utf8) {
  QString title;
  listText(run, utf8).ForEach([&](QString line, QByteArrayView bytes) {
    // Only a line that starts with '#' is a tag or a comment; a name keeps its leading spaces
    // (a file may be named so) and may hold "#EXT" itself.
    if (line.startsWith(u'#')) {
      if (line.startsWith(QStringLiteral("#EXT"))) {
        const qsizetype comma = line.indexOf(u',');
        title = comma < 0 ? QString() : line.mid(comma + 1).trimmed();
      }
      return;
    }
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    if (line.trimmed().isEmpty()) return;
    QString entry;
    if (ResolveName(run.Base, line, entry)) produce(run, entryByBytes(run, bytes, entry), title.left(255));
    title.clear();
  });
}

void TPlayListParser::parseRam(TRun& run) {
  listText(run, false).ForEach([&](const QString& raw) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.toUpper() == u".RMF") return;
    QString entry;
    if (ResolveName(run.Base, line, entry)) produce(run, entry, QString());
  });
}

void TPlayListParser::parseZip(TRun& run) {
  TUnZipManager zip;
  if (!zip.OpenZipFile(run.S, false)) return;
  TMyWideStrings list;
  zip.GetFileList(list, false);
  std::vector<std::pair<QString, int>> members;
  for (int i = 0; i < list.GetCount(); ++i) members.emplace_back(list.Get(i), int(reinterpret_cast<std::intptr_t>(list.GetObj(i))));
  produceMembers(run, QStringLiteral("zip://"), members, {u".JPG", u".BMP", u".TXT", u".DB", u".C"});
}

void TPlayListParser::parseRar(TRun& run) {
  TRARReader rar;
  if (!rar.LoadRarFile(run.S)) return;
  QStringList list;
  rar.GetFileList(list);
  std::vector<std::pair<QString, int>> members;
  for (int i = 0; i < list.size(); ++i) members.emplace_back(list[i], i);
  produceMembers(run, QStringLiteral("rar://"), members, {u".JPG", u".BMP", u".TXT", u".DB"});
}

void TPlayListParser::produceMembers(TRun& run, const QString& scheme, const std::vector<std::pair<QString, int>>& members,
                                     std::initializer_list<const char16_t*> skipped) {
  const QString archive = run.S;
  run.S.clear();
  const QString extensions = FForm->Host()->GetAllExt().toUpper() + u';';
  for (const auto& [name, index] : members) {
    const QString ext = ExtractFileExt(name).toUpper();
    if (ext.isEmpty() || std::any_of(skipped.begin(), skipped.end(), [&](const char16_t* s) { return ext == s; })) continue;
    if (!extensions.contains(ext + u';')) continue;
    // Members may be named with the archive's folders: the title is the file's own name.
    produce(run, scheme + archive + u',' + QString::number(index),
            name.mid(std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/')) + 1));
  }
  if (run.S.isEmpty()) run.S = archive;
}

