#pragma once
// Linux file names are bytes, not always UTF-8. A name is held as a QString whose valid UTF-8
// decodes as usual and whose other bytes become the lone surrogates U+DC80..U+DCFF (no valid
// text holds those), so every name survives the round trip to the same bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

QString DecodeFileName(QByteArrayView bytes);
QByteArray EncodeFileName(const QString& name);
