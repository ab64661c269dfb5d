#pragma once
// The subtitle board site: its search and list addresses, the keywords made from a medium's file
// name, the scraping of its result pages, and the fetches the search makes. The hosts are
// settings ("TavrelSearchHost", "TavrelMirrorHost": scheme, host and port); every fetch is
// https only, with verified certificates and same-origin redirects, and capped in size.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <vector>

constexpr const char* BoardSearchPath = "/zboard/search10.php?kw=";
constexpr const char* BoardListPath = "/bbs/board.php?bo_table=psd_caption&mv_no=&sca=&sfl=wr_subject||wr_subject&sop=and&stx=";
// Fetches stop there: a board page, a subtitle file or an archive.
constexpr qsizetype MaxBoardPageBytes = 8 << 20;
constexpr qsizetype MaxDownloadBytes = 32 << 20;

QString BoardSearchHost();
QString BoardMirrorHost();
// The keyword UTF-8 and percent-encoded after the path.
QString BoardSearchUrl(const QString& keyword);
QString BoardListUrl(const QString& keyword);

// The background search's keyword: the first part of the name (split at , - . _) longer than
// four characters that is not THE or LA, upper-cased, else the whole name; six characters.
QString MakeSearchKeyword(const QString& fileName);
// The search window's keyword: the name without folder and extension, lower case, separators
// as blanks and release tags removed, trimmed.
QString CleanSearchKeyword(const QString& mediaFile);

struct TBoardRow {
  QString caption;  // the post's title and " [File n]"
  QString link;
  bool operator==(const TBoardRow&) const = default;
};
// The rows of a search result page, in page order; stop is checked before each line. Links on
// the mirror host point to the board host instead.
std::vector<TBoardRow> ParseBoardRows(const QString& page, const QString& boardHost, const QString& mirrorHost,
                                      const std::atomic<bool>* stop = nullptr);
// The "파일1" links of a search page, in page order.
QStringList FirstFileLinks(const QString& page);
// The extension of a link's file part, with its dot ("" without).
QString LinkExtension(const QString& link);
QString LinkFileName(const QString& link);

// The body as text (UTF-8 when it is valid UTF-8, else the default code page); empty when it
// cannot be fetched.
QString FetchUrlText(const QString& url);
// The raw body appended to out; true when any byte arrived.
bool DownloadUrlToStream(const QString& url, QByteArray& out);
// False when the address cannot be opened or its server answers an error status.
bool UrlExists(const QString& url);
// The first "파일1" link of the keyword's search page that names a ".smi" file that exists.
QString FindFirstSubtitleLink(const QString& keyword);
