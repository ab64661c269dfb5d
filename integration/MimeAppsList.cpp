/*
 * Works on the text of the file alone; reading and saving are left to the caller. Both functions
 * go line by line and track whether they are inside the defaults group, so the same type named in
 * another group is neither read nor changed.
 */
#include "integration/MimeAppsList.h"
#include <QStringList>

namespace {

const QString DefaultGroup = QStringLiteral("[Default Applications]");

bool IsGroupHeader(const QString& line) {
  const QString t = line.trimmed();
  return t.startsWith(u'[') && t.endsWith(u']');
}

// The key of a "key=value" line, or an empty text for comments and other lines.
QString KeyOf(const QString& line) {
  const QString t = line.trimmed();
  if (t.isEmpty() || t.startsWith(u'#')) return QString();
  const qsizetype eq = t.indexOf(u'=');
  // A line that starts with "=" has no key. Blanks around the key are dropped, so "video/mp4 = a;"
  // gives "video/mp4".
  return eq <= 0 ? QString() : t.left(eq).trimmed();
}

}  // namespace

QString MimeDefaultOf(const QString& text, const QString& mimeType) {
  bool inGroup = false;
  for (const QString& line : text.split(u'\n')) {
    if (IsGroupHeader(line)) {
      inGroup = line.trimmed() == DefaultGroup;
      continue;
    }
    // The first line of the type decides, even when its value is empty.
    if (!inGroup || KeyOf(line) != mimeType) continue;
    const QString value = line.mid(line.indexOf(u'=') + 1).trimmed();
    return value.section(u';', 0, 0).trimmed();  // the first of a list is the default
  }
  return QString();
}

QString SetMimeDefaults(const QString& text, const QMap<QString, QString>& defaults) {
  // Splitting an empty text would give one empty line, and a final newline gives an empty last
  // piece; both are kept out so that no blank line is added.
  QStringList lines = text.isEmpty() ? QStringList() : text.split(u'\n');
  const bool endedWithNewline = text.endsWith(u'\n');
  if (endedWithNewline) lines.removeLast();
  // Shrinks as types are written, while defaults stays whole so that later duplicates are still
  // recognised and dropped.
  QMap<QString, QString> pending = defaults;
  QStringList out;
  bool inGroup = false, sawGroup = false;
  auto flushPending = [&] {
    // Types that had no line of their own; an empty application means removal, so it writes
    // nothing.
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
      if (!it.value().isEmpty()) out << it.key() + u'=' + it.value() + u';';
    pending.clear();
  };
  for (const QString& line : lines) {
    if (IsGroupHeader(line)) {
      if (inGroup) flushPending();
      inGroup = line.trimmed() == DefaultGroup;
      sawGroup = sawGroup || inGroup;
      out << line;
      continue;
    }
    const QString key = inGroup ? KeyOf(line) : QString();
    if (!key.isEmpty() && defaults.contains(key)) {
      // Every line of the type goes; the new one takes the first one's place.
      if (pending.contains(key)) {
        if (!pending.value(key).isEmpty()) out << key + u'=' + pending.value(key) + u';';
        pending.remove(key);
      }
      continue;
    }
    out << line;
  }
  if (inGroup) flushPending();
  // Reached only when the file has no defaults group, since leaving the group empties the map.
  // Removals alone do not add a header.
  if (!pending.isEmpty()) {
    bool any = false;
    for (const QString& app : pending) any = any || !app.isEmpty();
    if (any) {
      if (!sawGroup) {
        if (!out.isEmpty() && !out.last().trimmed().isEmpty()) out << QString();
        out << DefaultGroup;
      }
      flushPending();
    }
  }
  QString result = out.join(u'\n');
  if (!out.isEmpty()) result += u'\n';
  return result;
}
