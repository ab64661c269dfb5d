#pragma once
// Text forms shared by the tag readers: trimming as the run time does, 8-bit text in the reader's
// own code page, UTF-16 of either byte order and decimal numbers.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include "platform/vcl/SysUtils.h"
#include "platform/win32/WinTypes.h"

// Blanks and control characters (up to U+0020) removed at the end (Trim of the run time takes
// both ends).
QString TrimTagTextRight(QStringView text);
QByteArray TrimTagBytes(const QByteArray& bytes);

QString AnsiToTagText(UINT codePage, const QByteArray& bytes);
QByteArray TagTextToAnsi(UINT codePage, QStringView text);
// The bytes before the first zero byte.
QByteArray UpToZero(const QByteArray& bytes);

// UTF-16 units from bytes, ending at the first zero unit or the end.
QString Utf16LittleEndian(const QByteArray& bytes, int offset);
QString Utf16BigEndian(const QByteArray& bytes, int offset);
QByteArray TagTextToUtf16LE(QStringView text);

// The part before the first "/" as a number, 0 when it is none ("7/12" gives 7).
int TrackNumberOf(QStringView text);
