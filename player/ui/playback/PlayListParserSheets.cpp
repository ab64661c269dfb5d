// CUE sheets (one clip-range entry per track) and the ASX family with ".URL" shortcuts: line
// scans, not XML parsers, so that broken lists still give what they name.
#include <QFileInfo>
#include <algorithm>
#include <iterator>
#include <limits>
#include "foundation/general/UrlHelpers.h"
#include "foundation/utils/ZuvUtils.h"
#include "platform/win32/Path.h"
#include "player/ui/playback/PlayListParser.h"
#include "player/ui/playback/PlayListParserRun.h"
#include "playlist/PlayListForm.h"

namespace {

constexpr qsizetype kMaxTitle = 254;

// A track time's whole seconds; a time no real sheet has (negative, or past what an int holds
// in seconds) is damage and counts as 0.
std::int32_t cueSeconds(const QString& time) {
  std::int32_t minutes = 0, seconds = 0, frames = 0;
  StrScanFormat(time, QStringLiteral("%d:%d:%d"), {&minutes, &seconds, &frames});
  const std::int64_t total = std::int64_t(minutes) * 60 + seconds;
  return minutes < 0 || seconds < 0 || total > std::numeric_limits<std::int32_t>::max() ? 0 : std::int32_t(total);
}

// The scans match their words from the line's first character: a line that starts otherwise is
// passed over without one.
QString quotedField(const QString& line, const QString& word) {
  QString value;
  if (line.startsWith(word) && StrScanFormat(line, word + QStringLiteral(" \"%s\""), {&value}) == 1) return value;
  return QString();
}

// The text between an opening and a closing marker (compared in upper case), with both cut out
// of the line; false when the line has no such element.
bool cutElement(QString& line, const QString& open, const QString& close, QString* inner) {
  const QString upper = line.toUpper();
  const qsizetype from = upper.indexOf(open);
  if (from < 0) return false;
  const qsizetype to = upper.indexOf(close, from + open.size());
  if (to < 0) return false;
  if (inner) *inner = line.mid(from + open.size(), to - from - open.size());
  line.remove(from, to + close.size() - from);
  return true;
}

// Lists written on one line (or a few long ones) are broken before every element the scan
// looks for, so that each line holds about one: the scan of a line is then short, and a list
// costs time in proportion to its length.
QStringList splitAtElements(const QStringList& lines) {
  static const QLatin1String markers[] = {QLatin1String("<ENTRY"),  QLatin1String("<TITLE>"),    QLatin1String("<REF"),
                                          QLatin1String("<MOREINFO"), QLatin1String("<BANNER"),   QLatin1String("<AUTHOR>"),
                                          QLatin1String("<COPYRIGHT>"), QLatin1String("<ABSTRACT>")};
  QStringList out;
  out.reserve(lines.size());
  for (const QString& line : lines) {
    qsizetype start = 0;
    for (qsizetype at = line.indexOf(u'<', 1); at >= 0; at = line.indexOf(u'<', at + 1)) {
      const QStringView tail = QStringView(line).mid(at);
      const bool element = std::any_of(std::begin(markers), std::end(markers), [&](QLatin1String m) {
        return tail.startsWith(m, Qt::CaseInsensitive);
      });
      if (!element) continue;
      out << line.mid(start, at - start);
      start = at;
    }
    out << (start == 0 ? line : line.mid(start));
  }
  return out;
}

}  // namespace

void TPlayListParser::parseCue(TRun& run, QStringList lines) {
  lines << QStringLiteral("TRACK xx AUDIO");
  const QString folder = QFileInfo(run.Base).absolutePath() + u'/';
  // A sheet from the network names its audio beside it there, never a local file.
  const auto fileOf = [&](const QString& name) {
    QString resolved;
    if (!run.Base.contains(QStringLiteral("://"))) return folder + QString(name).replace(u'\\', u'/');
    return ResolveName(run.Base, name, resolved) ? resolved : QString();
  };
  int state = 0;
  QString performer, title, file, trackFile, index1, index2;
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    QString first, second;
    const bool fileLine =
        line.startsWith(QLatin1String("FILE")) && StrScanFormat(line, QStringLiteral("FILE \"%s\" %s"), {&first, &second}) == 2;
    if (state == 0) {
      if (const QString p = quotedField(line, QStringLiteral("PERFORMER")); !p.isEmpty()) performer = p;
      if (fileLine) {
        file = fileOf(first);
        state = 1;
      }
      continue;
    }
    const bool track = line.startsWith(QStringLiteral("TRACK"));
    if (track && !index1.isEmpty()) {
      const QString start = index2.isEmpty() ? index1 : index2;
      const QString end = FindCueIndexTime(lines, i + 1);
      const QString name = (performer + QStringLiteral(" - ") + title).left(255);
      if (!trackFile.isEmpty())
        produce(run, QStringLiteral("<%1,%2>").arg(cueSeconds(start)).arg(end.isEmpty() ? 0 : cueSeconds(end)) + trackFile,
              name);
      index1.clear();
      index2.clear();
      title.clear();
    }
    // Each track plays the file in force at its TRACK line.
    if (track) trackFile = file;
    if (const QString p = quotedField(line, QStringLiteral("PERFORMER")); !p.isEmpty()) performer = p;
    if (const QString t = quotedField(line, QStringLiteral("TITLE")); !t.isEmpty()) title = t;
    QString number, time;
    if (line.startsWith(QLatin1String("INDEX")) && StrScanFormat(line, QStringLiteral("INDEX %s %s"), {&number, &time}) == 2) {
      if (index1.isEmpty()) index1 = time;
      else if (index2.isEmpty()) index2 = time;
    }
    if (fileLine) file = fileOf(first);
  }
}

namespace {
// ASX written as XML carries its "&", "<", ">" and quotes as entities.
QString XmlText(QString text) {
  if (!text.contains(u'&')) return text;
  return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
      .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
      .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
      .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
      .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}
}  // namespace

void TPlayListParser::parseAsx(TRun& run, const QStringList& fileLines) {
  const QStringList lines = splitAtElements(fileLines);
  QString title;
  bool firstEntry = true;
  const auto reference = [&](const QString& value) {
    QString entry;
    if (!ResolveName(run.Base, XmlText(value.trimmed()), entry)) return;
    if (firstEntry) {
      run.AsxOwnPosition = FForm->GetFileIndex(run.Old);
      firstEntry = false;
    }
    produce(run, entry, title);
    title.clear();
  };
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i].trimmed();
    while (!line.isEmpty()) {
      QString inner;
      if (cutElement(line, QStringLiteral("<TITLE>"), QStringLiteral("</TITLE>"), &inner)) {
        title = QStringView(inner).trimmed().toString();
        if (title.startsWith(u'"')) title.remove(0, 1);
        if (title.endsWith(u'"')) title.chop(1);
        title = XmlText(title).left(kMaxTitle);
        continue;
      }
      if (cutElement(line, QStringLiteral("<MOREINFO"), QStringLiteral(">"), nullptr) ||
          cutElement(line, QStringLiteral("<BANNER"), QStringLiteral(">"), nullptr) ||
          cutElement(line, QStringLiteral("<AUTHOR>"), QStringLiteral("</AUTHOR>"), nullptr) ||
          cutElement(line, QStringLiteral("<COPYRIGHT>"), QStringLiteral("</COPYRIGHT>"), nullptr) ||
          cutElement(line, QStringLiteral("<ABSTRACT>"), QStringLiteral("</ABSTRACT>"), nullptr))
        continue;

      const QString upper = line.toUpper();
      qsizetype direct = upper.indexOf(QStringLiteral("MMS://"));
      if (direct < 0) direct = upper.indexOf(QStringLiteral("MMST://"));
      const QString ext = ExtractFileExt(line).toUpper();
      const bool windowsMedia = IsWindowsMediaUrl(line);
      if (direct < 0 && (windowsMedia || IsExtensionlessHttpUrl(line) || ext == u".MP3" || ext == u".AVI" || ext == u".MPG"))
        direct = upper.indexOf(QStringLiteral("HTTP://"));
      if (direct >= 0) {
        line = line.mid(direct);
        const qsizetype quote = line.indexOf(u'"');
        if (quote >= 0) {
          reference(line.left(quote));
          line = line.mid(quote + 1).trimmed();
        } else {
          reference(line);
          line.clear();
        }
        continue;
      }
      qsizetype href = upper.indexOf(QStringLiteral("<REF HREF"));
      if (href < 0 && windowsMedia) href = upper.indexOf(QStringLiteral("HREF="));
      if (href >= 0) {
        // The value may stand on the next line: after the opening quote, up to the closing one.
        QString rest = line.mid(href);
        qsizetype quote = rest.indexOf(u'"');
        if (quote < 0 && i + 1 < lines.size()) {
          rest = lines[++i].trimmed();
          quote = rest.indexOf(u'"');
          if (quote < 0) rest.prepend(u'"'), quote = 0;  // an unquoted value on its own line
        }
        if (quote < 0) break;
        rest = rest.mid(quote + 1);
        while (rest.trimmed().isEmpty() && i + 1 < lines.size()) rest = lines[++i].trimmed();
        const qsizetype close = rest.indexOf(u'"');
        reference(close < 0 ? rest : rest.left(close));
        line = close < 0 ? QString() : rest.mid(close + 1).trimmed();
        continue;
      }
      const qsizetype eq = line.indexOf(u'=');
      if (eq > 0 && line.left(eq).trimmed().compare(QStringLiteral("URL"), Qt::CaseInsensitive) == 0) {
        const QString saved = title;
        title.clear();
        reference(line.mid(eq + 1));
        title = saved;
        line.clear();
        continue;
      }
      break;
    }
  }
}
