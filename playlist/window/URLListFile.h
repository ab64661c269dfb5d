#pragma once
// The preset and user address lists: INI text in UTF-16 (or UTF-8), one section per group, each
// key an entry's name and its value the address.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

struct TURLListSection {
  QString Name;
  QList<QPair<QString, QString>> Entries;  // name, address
};

// The sections in file order; nothing for an empty or unreadable text.
QList<TURLListSection> ReadURLList(const QByteArray& bytes);
QList<TURLListSection> ReadURLListFile(const QString& path);
