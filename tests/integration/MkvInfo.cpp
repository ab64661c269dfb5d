/*
 * Turns the text that mkvinfo prints into tracks, blocks and frame sizes. ReadMkvInfo runs the
 * tool once and walks its output line by line as a small state machine: the last track, the last
 * block and whether a block group is open decide where a value belongs. The result therefore
 * depends on the order of the lines. Times go through one helper that yields nanoseconds.
 */
#include "tests/integration/MkvInfo.h"
#include <QRegularExpression>
#include <QStringList>
#include "tests/support/TestChildProcess.h"

namespace {
// Takes "h:m:s" with an optional fraction; text without exactly three fields gives 0. "00:01:02.5"
// becomes 62 s plus "5" padded to "500000000", so 62500000000.
std::int64_t nanoseconds(const QString& hms) {
  const QStringList parts = hms.split(QLatin1Char(':'));
  if (parts.size() != 3) return 0;
  const QStringList secs = parts[2].split(QLatin1Char('.'));
  std::int64_t ns = (parts[0].toLongLong() * 3600 + parts[1].toLongLong() * 60 + secs[0].toLongLong()) * 1000000000;
  if (secs.size() > 1) ns += secs[1].leftJustified(9, QLatin1Char('0')).left(9).toLongLong();
  return ns;
}
}  // namespace

const TMkvInfoTrack* TMkvInfo::FirstOfType(const QString& type) const {
  for (const TMkvInfoTrack& t : tracks)
    if (t.type == type) return &t;
  return nullptr;
}

bool MkvToolsAvailable() {
  // Both tools are started at the first call only; the static keeps the answer for the rest of the
  // program.
  static const bool available =
      RunTestProgram(QStringLiteral("mkvinfo"), {QStringLiteral("--version")}, nullptr, 20000, nullptr) == 0 &&
      RunTestProgram(QStringLiteral("mkvmerge"), {QStringLiteral("--version")}, nullptr, 20000, nullptr) == 0;
  return available;
}

std::optional<TMkvInfo> ReadMkvInfo(const QString& path, QString* error) {
  QByteArray out, errors;
  if (RunTestProgram(QStringLiteral("mkvinfo"), {QStringLiteral("-v"), QStringLiteral("-p"), path}, &out, 60000, &errors) != 0) {
    if (error) *error = QStringLiteral("mkvinfo failed: %1").arg(QString::fromLocal8Bit(errors + out));
    return std::nullopt;
  }
  static const QRegularExpression block(
      QStringLiteral(R"(^\|\s*\+ (Simple block|Block): (key, )?track number (\d+), \d+ frame\(s\), timestamp ([\d:.]+)(?: at (0x[0-9a-fA-F]+|\d+))?)"));
  static const QRegularExpression frame(QStringLiteral(R"(^\|\s*\+ Frame with size (\d+))"));
  // The lazy second group leaves a trailing " at <position>" out of the value.
  static const QRegularExpression value(QStringLiteral(R"(^\|\s*\+ ([^:]+): (.*?)(?: at (?:0x[0-9a-fA-F]+|\d+))?$)"));
  TMkvInfo info;
  TMkvInfoTrack* track = nullptr;
  TMkvInfoBlock* current = nullptr;
  bool inGroup = false;
  for (const QByteArray& raw : out.split('\n')) {
    const QString line = QString::fromUtf8(raw);
    if (line.startsWith(QLatin1String("|+ Cluster"))) {
      ++info.clusters;
      inGroup = false;
      current = nullptr;
      continue;
    }
    if (line.contains(QLatin1String("+ Block group"))) {
      inGroup = true;
      current = nullptr;
      continue;
    }
    // Tested before the general "name: value" pattern, which would match a block line too.
    if (const auto m = block.match(line); m.hasMatch()) {
      TMkvInfoBlock b;
      b.simple = m.captured(1) == QLatin1String("Simple block");
      // A plain block starts as key and loses that when a "Reference block" line follows in its
      // group.
      b.key = b.simple ? !m.captured(2).isEmpty() : true;
      b.track = m.captured(3).toInt();
      b.timestampNs = nanoseconds(m.captured(4));
      // Base 0 accepts both spellings the pattern allows: "0x1f" gives 31, "31" the same.
      b.position = m.captured(5).isEmpty() ? -1 : m.captured(5).toLongLong(nullptr, 0);
      info.blocks.push_back(b);
      // Points into the vector, so it is set anew after each push_back, which may move the
      // elements.
      current = &info.blocks.back();
      if (b.simple) inGroup = false;
      continue;
    }
    if (const auto m = frame.match(line); m.hasMatch()) {
      if (current) current->frames.push_back(m.captured(1).toInt());
      continue;
    }
    const auto m = value.match(line);
    if (!m.hasMatch()) continue;
    const QString key = m.captured(1).trimmed(), text = m.captured(2).trimmed();
    if (key == QLatin1String("Track number")) {
      info.tracks.push_back({});
      // The later track lines fill this entry until the next "Track number" line.
      track = &info.tracks.back();
      track->number = text.section(QLatin1Char(' '), 0, 0).toInt();
    } else if (key == QLatin1String("Cluster timestamp")) {
      // Only the first cluster's time is kept.
      if (!info.firstClusterNs) info.firstClusterNs = nanoseconds(text);
    } else if (track && key == QLatin1String("Track type")) {
      track->type = text;
    } else if (track && key == QLatin1String("Codec ID")) {
      track->codecId = text;
    } else if (track && key == QLatin1String("Default duration")) {
      track->defaultDurationNs = nanoseconds(text.section(QLatin1Char(' '), 0, 0));
    } else if (track && key == QLatin1String("\"Default track\" flag")) {
      track->defaultFlag = text.toInt() != 0;
    } else if (inGroup && current && !current->simple && key == QLatin1String("Reference block")) {
      current->key = false;
    } else if (inGroup && current && !current->simple && key == QLatin1String("Block duration")) {
      current->durationNs = nanoseconds(text);
    }
  }
  return info;
}
