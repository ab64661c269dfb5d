#pragma once
// The desktop's default applications file (mimeapps.list): the "[Default Applications]" group
// changed one type at a time, every other line kept as it was.
#include <QMap>
#include <QString>

// The default application of a type ("" when the group names none).
QString MimeDefaultOf(const QString& text, const QString& mimeType);
// The file with each type's default replaced: an empty application removes the type's line.
// A missing group is added at the end.
QString SetMimeDefaults(const QString& text, const QMap<QString, QString>& defaults);
