/*
 * Writes and reads the playlist's clipboard text. The reader also takes lines that end in LF
 * alone.
 */
#include "playlist/ClipboardList.h"

#include <QStringList>

namespace {
constexpr QChar kSeparator(0x0001);
const QString kHeader = QStringLiteral("_ZUV_LIST");
}  // namespace

QString ZuvListText(const QList<TZuvListItem>& items) {
  QString text = kHeader + QStringLiteral("\r\n");
  for (const TZuvListItem& item : items) text += item.first + kSeparator + item.second + QStringLiteral("\r\n");
  return text;
}

QList<TZuvListItem> ParseZuvListText(const QString& text) {
  QList<TZuvListItem> items;
  const QStringList lines = text.split(u'\n');
  auto line = [&](qsizetype i) {
    QString l = lines[i];
    if (l.endsWith(u'\r')) l.chop(1);
    return l;
  };
  if (lines.size() < 2 || line(0) != kHeader) return items;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString l = line(i);
    const qsizetype cut = l.indexOf(kSeparator);
    if (cut < 0) continue;
    // For "a.mp3", U+0001, "Song" the cut is 5, giving "a.mp3" and "Song". The empty piece after
    // the last line end has no separator and never gets here.
    items.append({l.left(cut), l.mid(cut + 1)});
  }
  return items;
}
