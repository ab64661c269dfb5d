#pragma once
// A small file of named byte streams, where a compound document would hold them: a header,
// then per stream its UTF-16 name and its bytes, each with its length. Written whole through a
// temporary file; a broken or foreign file reads as empty.
#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

using TNamedStreams = std::vector<std::pair<QString, QByteArray>>;

bool WriteNamedStreams(const QString& fileName, const TNamedStreams& streams);
// Every stream, or nothing when the file is missing, foreign or cut short.
std::optional<TNamedStreams> ReadNamedStreams(const QString& fileName);
// The stream of that name (names compare exactly).
std::optional<QByteArray> ReadNamedStream(const QString& fileName, const QString& name);
