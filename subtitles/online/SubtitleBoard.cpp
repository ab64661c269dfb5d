/*
 * Turns media file names into search keywords, builds the board's addresses from the host
 * settings, fetches pages and picks links out of them line by line. FindFirstSubtitleLink shows
 * the whole path: address, page text, links, then a check that the link opens. Each fetch has its
 * own TBoardSession and closes its file handle before the session ends. With no host set the
 * address is empty, Open refuses it, and the search ends with an empty result rather than an
 * error. The parsing functions work on text alone and need no network.
 */
#include "subtitles/online/SubtitleBoard.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include "foundation/general/UrlHelpers.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/net/WinInet.h"
#include "platform/vcl/Encoding.h"
#include "platform/win32/CodePage.h"

namespace {

// Bytes asked for in one read, and so the size of ReadAll's buffer.
constexpr DWORD kPiece = 32000;

const char* const kSeparators[] = {".", "_", ",", "-", "(", ")", "[", "]", "~", "!", "@", "#", "$", "%",
                                   "^", "&", "*", "+", ";", ":", "{", "}", "?", "<", ">", "`", "\\", "|"};
// The leading blank ties a tag to the start of a word, but nothing ties it to the end. The list is
// worked through in order, so " 1080" is removed before " 1080p" is tried and leaves the "p"
// behind. Reordering the entries changes the keywords.
const char* const kReleaseTags[] = {
    " SE", " DivX", " AC3", " CD1", " CD2", " CD3", " CD4", " CD5", " CD6", " CD7", " 1080", " 720", " 1080p", " 720p",
    " BluRay", " DTS", " DTS-HD", " MA", " eac3", " vorbis", " libx264", " libx265", " 800", " 1024", " 1024p",
    " jpeg2000", " 1280p", " 1280", " x264", " x265", " hevc", " RAW", " ep01", " ep02", " ep03", " ep04", " ep05",
    " ep06", " ep07", " ep08", " MTS", " Sample", " DASH", " UHD", " 360", " VR", " CAM", " HD", " 848", " 480",
    " BRRip", " WAF", " HDRip", " 24fps", " 30fps", " 60fps", " AAC", " ch", " 848p", " 480p", " E01", " E02", " E03",
    " E04", " E05", " E06", " E07", " E08", " E09", " E10", " OGG", " MP3", " PC", " FullHD", " imax", " 2xaudio",
    " jpndub", " 2audio", " kaga", " editionp", " CE", " LE", " UE", " DC", " FS", " Full", " Screen", " WS", " HDTV",
    " UNCUT", " VCR", " DVD", " TC", " TS", " Cam", " SBC", " PDivX", " TVRip", " CATV", " PROPER", " REPACK",
    " REMUX", " SUBBED", " DUBBED", " UnSebbed", " LIMITED", " INTERNAL", " DUPE", " INTERLACED", " EXTENDED"};

// Trailing slashes go because the board paths begin with one. The setting is read on each call, so
// a changed host takes effect with the next address built.
QString hostSetting(const char* name) {
  TOptionAreaKey key;
  key.Open();
  QString host = key.String(QString::fromLatin1(name), QString()).trimmed();
  while (host.endsWith(u'/')) host.chop(1);
  return host;
}

QString withPercentKeyword(const QString& host, const char* path, const QString& keyword) {
  if (host.isEmpty()) return QString();
  // Encoding keeps the keyword a single query value: an "&" in it becomes "%26" and cannot start
  // another parameter.
  return host + QLatin1String(path) + QString::fromLatin1(QUrl::toPercentEncoding(keyword));
}

// Before the first double quote that a ">" follows; false without one.
bool linkBeforeQuote(const QString& rest, QString& link) {
  const int end = int(rest.indexOf(QStringLiteral("\">")));
  if (end < 0) return false;
  link = rest.left(end);
  return true;
}

// A session of the board's fetches: the user's proxy, secure and same-origin only.
class TBoardSession {
 public:
  TBoardSession() : FSession(InternetOpenW(QStringLiteral("http_parser"), INTERNET_OPEN_TYPE_PRECONFIG, QString(), QString(), 0)) {
    if (!FSession) return;
    const DWORD on = 1, timeout = 10000;
    // Both options are set on the session before any address is opened from it. The timeout is in
    // milliseconds, so a read waits ten seconds.
    InternetSetOptionW(FSession, INTERNET_OPTION_SECURE_SAME_ORIGIN, &on, sizeof on);
    InternetSetOptionW(FSession, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
  }
  ~TBoardSession() {
    if (FSession) InternetCloseHandle(FSession);
  }
  // A copy would close the same handle a second time.
  TBoardSession(const TBoardSession&) = delete;
  TBoardSession& operator=(const TBoardSession&) = delete;
  // Opens the address; nil when it cannot be fetched or answers an error.
  HINTERNET Open(const QString& url) const { return FSession && !url.isEmpty() ? InternetOpenUrlW(FSession, url, nullptr, 0, 0, 0) : nullptr; }
  // Reads up to limit bytes into out; false when more was there or a read failed.
  static bool ReadAll(HINTERNET file, QByteArray& out, qsizetype limit, DWORD piece = kPiece) {
    QByteArray buffer(qsizetype(piece), Qt::Uninitialized);
    DWORD got = 0;
    // A successful read of zero bytes marks the end of the body; a failed read leaves the loop and
    // returns false.
    while (InternetReadFile(file, buffer.data(), piece, &got)) {
      if (got == 0) return true;
      // Checked before appending, so out never grows past limit. The limit counts what out held
      // already: with limit 100 and 90 bytes in out, a piece of 20 returns false and out stays at
      // 90.
      if (out.size() + qsizetype(got) > limit) return false;
      out.append(buffer.constData(), qsizetype(got));
    }
    return false;
  }

 private:
  HINTERNET FSession;
};

}  // namespace

QString BoardSearchHost() { return hostSetting("TavrelSearchHost"); }
QString BoardMirrorHost() { return hostSetting("TavrelMirrorHost"); }
QString BoardSearchUrl(const QString& keyword) { return withPercentKeyword(BoardSearchHost(), BoardSearchPath, keyword); }
QString BoardListUrl(const QString& keyword) { return withPercentKeyword(BoardSearchHost(), BoardListPath, keyword); }

QString MakeSearchKeyword(const QString& fileName) {
  // Without a slash both searches give -1, and adding 1 keeps the whole name.
  const QString name = fileName.mid(std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\')) + 1);
  QString keyword = name;
  static const QRegularExpression splitters(QStringLiteral("[,\\-._]"));
  // "The.Movie.2010.avi" skips "The" and stops at "Movie", giving "MOVIE". When no part qualifies,
  // keyword still holds the name as it was written, not upper-cased.
  for (const QString& part : name.split(splitters)) {
    const QString upper = part.toUpper();
    if (upper != u"THE" && upper != u"LA" && part.size() > 4) {
      keyword = upper;
      break;
    }
  }
  return keyword.left(6);
}

QString CleanSearchKeyword(const QString& mediaFile) {
  const QFileInfo info(mediaFile);
  QString keyword = info.fileName();
  const QString ext = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  // Has to come before the separators are replaced, because it looks for the extension together
  // with its dot.
  if (!ext.isEmpty()) keyword.remove(ext, Qt::CaseInsensitive);
  keyword = keyword.trimmed().toLower();
  for (const char* s : kSeparators) keyword.replace(QLatin1String(s), QStringLiteral(" "));
  for (const char* tag : kReleaseTags) keyword.remove(QString::fromLatin1(tag).toLower(), Qt::CaseInsensitive);
  return keyword.trimmed();
}

// A small state machine over the lines: a post's title line sets title and restarts counter, the
// link lines after it become rows, and a "<br />" line ends the post. While title is empty, links
// are ignored. When stop is set, the rows found so far are returned.
std::vector<TBoardRow> ParseBoardRows(const QString& page, const QString& boardHost, const QString& mirrorHost,
                                      const std::atomic<bool>* stop) {
  std::vector<TBoardRow> rows;
  QString title;
  int counter = 0;
  for (QString line : page.split(u'\n')) {
    if (stop && stop->load()) break;
    // The "<br />" test compares the whole line, so a carriage return left at the end would make
    // it fail.
    if (line.endsWith(u'\r')) line.chop(1);
    if (line == u"<br />") {
      title.clear();
    } else if (line.contains(QStringLiteral("&sn=off&"))) {
      // A title line can hold an "<a href" of its own; testing for it before the link branch keeps
      // it from becoming a row.
      title = line;
      // Drops everything through "<b>" (three characters) and one more, the blank the board puts
      // before the title: "<b> Movie" leaves "Movie".
      if (const int p = int(title.indexOf(QStringLiteral("<b>"))); p >= 0) title.remove(0, p + 1 + 3);
      if (const int e = int(title.indexOf(QStringLiteral("</b>"))); e >= 0) title.truncate(e);
      counter = 0;
    } else if (line.contains(QStringLiteral("<a href=\"")) && !title.isEmpty()) {
      QString link;
      // Nine is the length of the opening "<a href=" with its quote, so the tag is expected at the
      // very start of the line. A line without a closing quote is skipped before counter grows,
      // and the numbering has no gap.
      if (!linkBeforeQuote(line.mid(9), link)) continue;
      ++counter;
      if (!mirrorHost.isEmpty() && !boardHost.isEmpty() && link.startsWith(mirrorHost, Qt::CaseInsensitive))
        link = boardHost + link.mid(mirrorHost.size());
      rows.push_back({title + QStringLiteral(" [File %1]").arg(counter), link});
    }
  }
  return rows;
}

QStringList FirstFileLinks(const QString& page) {
  QStringList links;
  for (const QString& line : page.split(u'\n')) {
    QString link;
    // Same cut of nine characters as in ParseBoardRows, but no title is needed here.
    if (line.contains(QStringLiteral("파일1")) && linkBeforeQuote(line.mid(9), link)) links << link;
  }
  return links;
}

QString LinkFileName(const QString& link) { return ExtractUrlFileName(link); }

QString LinkExtension(const QString& link) {
  const QString name = LinkFileName(link);
  const int dot = int(name.lastIndexOf(u'.'));
  return dot < 0 ? QString() : name.mid(dot);
}

QString FetchUrlText(const QString& url) {
  TBoardSession session;
  HINTERNET file = session.Open(url);
  if (!file) return QString();
  QByteArray bytes;
  // The result is not looked at: a page that passes the cap, or whose reading breaks off, is
  // decoded as far as it arrived.
  TBoardSession::ReadAll(file, bytes, MaxBoardPageBytes);
  InternetCloseHandle(file);
  // Whole, not piece by piece: a piece can end inside a character.
  return DecodeText(bytes, GetDefaultCodePage());
}

bool DownloadUrlToStream(const QString& url, QByteArray& out) {
  TBoardSession session;
  HINTERNET file = session.Open(url);
  if (!file) return false;
  const qsizetype before = out.size();
  // The cap applies to this download alone, so the bytes out held before are added to it.
  const bool whole = TBoardSession::ReadAll(file, out, before + MaxDownloadBytes);
  InternetCloseHandle(file);
  if (!whole) out.truncate(before);  // a file cut off at the cap is no file
  // An answer with an empty body counts as a failure too.
  return out.size() > before;
}

// Opening the address settles the answer; the body is not read here.
bool UrlExists(const QString& url) {
  TBoardSession session;
  HINTERNET file = session.Open(url);
  if (!file) return false;
  InternetCloseHandle(file);
  return true;
}

// Links are tried in page order and each candidate costs one request, up to the first that opens.
// The upper-casing lets ".smi" and ".SMI" both match.
QString FindFirstSubtitleLink(const QString& keyword) {
  const QString page = FetchUrlText(BoardSearchUrl(keyword));
  for (const QString& link : FirstFileLinks(page))
    if (LinkExtension(link).toUpper() == u".SMI" && UrlExists(link)) return link;
  return QString();
}
