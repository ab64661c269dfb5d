/*
 * Reads facts about a medium out of the text lines of its report, and the container code out of
 * the file itself. The report functions scan from top to bottom and keep no state between calls,
 * so the order of the lines matters: a heading opens a section and the lines below it belong to
 * it. Lines are trimmed and lowered before they are compared, so search texts must be lower case.
 * Values go through one number parser that gives 0 when no number is found.
 */
#include "player/session/MediaAnalysis.h"

#include <QRegularExpression>
#include <cmath>
#include "demux/sniffer/ContainerSniffer.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/MyWideFileStream.h"

namespace {

QString lower(const QString& line) { return line.trimmed().toLower(); }

// The value of a "name : value" line.
double valueOf(const QString& line) {
  const int colon = line.indexOf(u':');
  return ParseLeadingNumber(colon < 0 ? line : line.mid(colon + 1));
}

// Rounds to three decimals so that rates can be compared exactly: 23.97602 and 23.976 both become
// 23.976.
double round3(double v) { return std::round(v * 1000) / 1000; }

// Expects a lowered line. A heading is the bare kind or contains a numbered one such as "video
// #1"; the colon test keeps out value lines, for example a file name with "video #1" in it.
bool sectionHeader(const QString& l, const char* kind) {
  const QString k = QString::fromLatin1(kind);
  return (l.contains(k + QStringLiteral(" #")) || l == k) && !l.contains(u':') && !l.contains(QStringLiteral("complete name"));
}

}  // namespace

double ParseLeadingNumber(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+(?:\\.\\d+)?)"));
  const QRegularExpressionMatch m = number.match(text);
  return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

bool ReportShowsVariableFrameRate(const QStringList& report) {
  bool variable = false, secondVideo = false;
  const int n = int(report.size());
  for (int i = 0; i < n; ++i) {
    const QString l = lower(report[i]);
    if (l.contains(QStringLiteral("audio #"))) break;
    if (!l.contains(QStringLiteral("video #"))) continue;
    bool decided = false;
    // Looks for the bit rate mode of this section; meeting another numbered video heading first
    // already settles the answer as variable.
    for (int j = i + 1; j < n && !decided && !secondVideo; ++j) {
      const QString m = lower(report[j]);
      if (m.contains(QStringLiteral("video #"))) secondVideo = true;
      else if (m.contains(QStringLiteral("audio #"))) break;
      else if (m.contains(QStringLiteral("bit rate mode :"))) {
        decided = true;
        if (!m.contains(QStringLiteral("constant")) && !m.contains(QStringLiteral("variable"))) {
          variable = true;
          break;
        }
        variable = false;
        double nominal = 0, actual = 0;
        for (int k = j + 1; k < n; ++k) {
          const QString q = lower(report[k]);
          if (q.contains(QStringLiteral("video #"))) {
            secondVideo = true;
            break;
          }
          if (q.contains(QStringLiteral("audio #"))) break;
          // Tested before the plain rate, whose text it contains. A nominal rate alone counts as
          // variable until the actual one is known: 25 against 23.976 stays variable, 25 against
          // 25 does not.
          if (q.contains(QStringLiteral("nominal frame rate :"))) {
            variable = true;
            nominal = round3(valueOf(q));
          } else if (q.contains(QStringLiteral("frame rate :"))) {
            actual = round3(valueOf(q));
          }
          if (nominal > 0 && actual > 0) {
            variable = actual != nominal;
            break;
          }
        }
      }
    }
    if (decided || secondVideo) break;
  }
  return variable || secondVideo;
}

double ReportFrameRate(const QStringList& report) {
  // The first pass takes plain rates only and the second nominal ones, so a nominal rate is used
  // only when no positive plain rate was found, wherever the two lines stand.
  for (const bool nominal : {false, true}) {
    bool inVideo = false;
    for (const QString& line : report) {
      const QString l = lower(line);
      if (sectionHeader(l, "video")) {
        inVideo = true;
        continue;
      }
      if (!inVideo) continue;
      if (sectionHeader(l, "audio") || sectionHeader(l, "image")) break;
      const bool isNominal = l.contains(QStringLiteral("nominal frame rate :"));
      if (nominal ? isNominal : (!isNominal && l.contains(QStringLiteral("frame rate :")))) {
        const double rate = valueOf(l);
        if (rate > 0) return rate;
      }
    }
  }
  return 0;
}

int SniffContainer(const QString& file) {
  try {
    TBufferedStreamReader stream(new TMyWideFileStream(file, fmOpenRead | fmShareDenyNone), 0x10000);
    QString fourcc;
    return DetectMediaFormat(&stream, fourcc);
  } catch (...) {
    // Any exception, such as from a file that cannot be opened, ends as code 0.
    return 0;
  }
}

bool ReportShowsAStream(const QStringList& report) {
  bool format = false;
  for (const QString& line : report) {
    const QString l = lower(line);
    // A heading counts only after an accepted format line, so the general section has to come
    // first.
    if (format && (sectionHeader(l, "video") || sectionHeader(l, "audio") || sectionHeader(l, "image"))) return true;
    if (l.contains(QStringLiteral("format :")) && !l.contains(QStringLiteral("format : mz"))) format = true;
  }
  return false;
}
