#include "foundation/files/NamedStreamFile.h"
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include "platform/vcl/AtomicFile.h"

namespace {
constexpr char Magic[8] = {'Z', 'U', 'V', 'S', 'T', 'G', '1', 0};
// Bounds that keep a damaged file from asking for huge allocations.
constexpr quint32 MaxStreams = 1024, MaxNameChars = 1024, MaxStreamBytes = 64u << 20;
}  // namespace

bool WriteNamedStreams(const QString& fileName, const TNamedStreams& streams) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData(Magic, sizeof Magic);
  out << quint32(streams.size());
  for (const auto& [name, data] : streams) {
    if (quint32(name.size()) > MaxNameChars || quint32(data.size()) > MaxStreamBytes) return false;
    out << quint32(name.size());
    for (QChar c : name) out << quint16(c.unicode());
    out << quint32(data.size());
    out.writeRawData(data.constData(), int(data.size()));
  }
  return SaveFileAtomically(fileName, bytes);
}

std::optional<TNamedStreams> ReadNamedStreams(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QDataStream in(&file);
  in.setByteOrder(QDataStream::LittleEndian);
  char magic[sizeof Magic];
  if (in.readRawData(magic, sizeof magic) != int(sizeof magic) || !std::equal(magic, magic + sizeof magic, Magic))
    return std::nullopt;
  quint32 count = 0;
  in >> count;
  if (in.status() != QDataStream::Ok || count > MaxStreams) return std::nullopt;
  TNamedStreams streams;
  for (quint32 i = 0; i < count; ++i) {
    quint32 chars = 0;
    in >> chars;
    if (in.status() != QDataStream::Ok || chars > MaxNameChars) return std::nullopt;
    QString name;
    name.reserve(int(chars));
    for (quint32 k = 0; k < chars; ++k) {
      quint16 c = 0;
      in >> c;
      name.append(QChar(c));
    }
    quint32 size = 0;
    in >> size;
    if (in.status() != QDataStream::Ok || size > MaxStreamBytes || size > quint64(file.size())) return std::nullopt;
    QByteArray data(int(size), Qt::Uninitialized);
    if (in.readRawData(data.data(), int(size)) != int(size)) return std::nullopt;
    streams.emplace_back(std::move(name), std::move(data));
  }
  return streams;
}

std::optional<QByteArray> ReadNamedStream(const QString& fileName, const QString& name) {
  const auto streams = ReadNamedStreams(fileName);
  if (!streams) return std::nullopt;
  for (const auto& [n, data] : *streams)
    if (n == name) return data;
  return std::nullopt;
}
