/*
 * Turns the bytes of an address list into sections of name and address pairs, with ReadURLListFile
 * doing the file access in front of the parser.
 */
#include "playlist/window/URLListFile.h"

#include <QFile>
#include <QStringList>
#include "platform/vcl/IniFiles.h"

QList<TURLListSection> ReadURLList(const QByteArray& bytes) {
  QList<TURLListSection> out;
  if (bytes.isEmpty()) return out;
  TMemIniFile ini{QString()};
  ini.SetBytes(bytes, 65001, true);
  QStringList sections;
  ini.ReadSections(sections);
  for (const QString& s : sections) {
    TURLListSection section{s, {}};
    QStringList keys;
    ini.ReadSection(s, keys);
    for (const QString& k : keys) section.Entries.append({k, ini.ReadString(s, k, QString())});
    out.append(section);
  }
  return out;
}

QList<TURLListSection> ReadURLListFile(const QString& path) {
  QFile f(path);
  // A list file is a few kilobytes; a huge one is not read.
  if (!f.open(QIODevice::ReadOnly) || f.size() > (16 << 20)) return {};
  // A file of exactly 16 MiB is still read; a missing one gives an empty list, like an empty file.
  return ReadURLList(f.readAll());
}
