/*
 * Packs an album item into one string of star-separated fields and unpacks it again, and makes the
 * value name that carries its title. Numbers are written plainly; only the text fields are
 * escaped, so splitting at stars finds the same six fields again.
 */
#include "playlist/AlbumValues.h"

#include <QStringList>

namespace {
constexpr QChar kStar = u'*';
constexpr QChar kMark = u'\x01';

QString Escaped(const QString& field) {
  QString f = field;
  return f.replace(kStar, kMark);
}
QString Unescaped(const QString& field) {
  QString f = field;
  return f.replace(kMark, kStar);
}
}  // namespace

QString AlbumItemData(const TAlbumItem& item) {
  return QStringList{Escaped(item.FileName), QString::number(item.RunTime), QString::number(item.Played),
                     QString::number(item.FileSize), Escaped(item.ImageURL), Escaped(item.ExtedAPI)}
      .join(kStar);
}

void ReadAlbumItemData(const QString& data, TAlbumItem& item) {
  // The fields as the scan "%s*%s*%d*%s*%s*%s" reads them: numbers that do not parse are 0,
  // the last field takes the rest.
  const QStringList parts = data.split(kStar);
  auto part = [&](int i) { return i < parts.size() ? parts[i] : QString(); };
  item.FileName = Unescaped(parts.value(0));
  item.RunTime = part(1).trimmed().toInt();
  item.Played = part(2).trimmed().toInt();
  item.FileSize = part(3).trimmed().toLongLong();
  item.ImageURL = Unescaped(part(4));
  // Stars past the fifth belong to this field: "f*0*0*0**x*y" gives "x*y" here.
  item.ExtedAPI = Unescaped(parts.size() > 5 ? parts.mid(5).join(kStar) : QString());
}

// A second "Intro" at index 7 becomes "Intro", U+0001, "7". The same suffix keeps a title equal to
// AlbumPlayModeValue from being read back as the play mode.
QString AlbumValueName(const TAlbumItem& item, int index, const std::function<bool(const QString&)>& taken) {
  QString name = item.Title.isEmpty() ? QString::number(index) : item.Title.left(255);
  if (name == AlbumPlayModeValue || (taken && taken(name))) name += kMark + QString::number(index);
  return name;
}

QString AlbumTitleOfValueName(const QString& name) {
  const qsizetype mark = name.lastIndexOf(kMark);
  return mark >= 0 ? name.left(mark) : name;
}
