#pragma once
#include <QJsonObject>
#include <QStringList>
#include "platform/win32/WinTypes.h"

QJsonObject CoverJson(const QByteArray& bytes, const QString& mime);
// Each reader run alone on the file, with its own properties.
QJsonObject ReaderJson(const QString& fileName, UINT codePage);
// The writers; 0 on success, else a process exit code with the message on stderr.
int WriteTags(const QString& kind, const QString& fileName, const QStringList& assignments, UINT codePage);
int ListFrames(const QString& fileName, UINT codePage);
int AlbumScan(const QString& folder);
int RemoveTags(const QString& kind, const QString& fileName, UINT codePage);
