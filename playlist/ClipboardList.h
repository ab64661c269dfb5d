#pragma once
// The playlist's clipboard text: the line "_ZUV_LIST", then one line per item made of its file
// name, the character U+0001 and its title, each line ending in CR LF.
#include <QList>
#include <QPair>
#include <QString>

using TZuvListItem = QPair<QString, QString>;  // file name, title

QString ZuvListText(const QList<TZuvListItem>& items);
// The items of such a text: nothing when it has one line only or another first line; lines
// without U+0001 are skipped.
QList<TZuvListItem> ParseZuvListText(const QString& text);
