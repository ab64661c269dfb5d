#pragma once
// One-shot network reads: a byte range of an http resource into memory, and a whole http, https
// or ftp resource into a new file of the user's download folder.
#include <QString>
#include <cstdint>
#include <functional>
#include <QByteArray>

// Bytes read (at most maxBytes), or with a nil buffer the length a read would give; totalSize is
// the resource's size (Content-Range total, else Content-Length). 0 on any failure.
std::int64_t HttpReadRange(const QString& host, const QString& path, int port, std::int64_t rangeStart,
                           std::int64_t rangeEnd, std::int64_t maxBytes, void* buffer, std::int64_t& totalSize,
                           const QString& acceptTypes);
// The first headBytes of an http resource; when more accepts them, the rest up to maxBytes in
// all, on the same request. Empty on any failure.
QByteArray HttpReadHead(const QString& host, const QString& path, int port, qsizetype headBytes, qsizetype maxBytes,
                        const QString& acceptTypes, const std::function<bool(const QByteArray& head)>& more);
// fileName is the new file ("~VYXDATS" + random + the address's extension), empty on failure.
void DownloadURLToTempFile(const QString& url, QString& fileName);
