#pragma once
// Linux file names are bytes, not always UTF-8. A name is held as a QString whose valid UTF-8
// decodes as usual and whose other bytes become the lone surrogates U+DC80..U+DCFF (no valid
// text holds those), so every name survives the round trip to the same bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QUrl;

QString DecodeFileName(QByteArrayView bytes);
QByteArray EncodeFileName(const QString& name);
// The local name a file: URL names (as QUrl::toLocalFile gives it), by its bytes: the percent
// escapes of a name that is no UTF-8, as file managers drop them, become byte escapes where
// toLocalFile gives U+FFFD.
QString LocalFileOfUrl(const QUrl& url);
