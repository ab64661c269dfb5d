#pragma once
// A ZIP archive's local entry whose data is deflated, made a block at a time: `head` followed
// by zeros up to `size` bytes, so that a package of a few megabytes unpacks to hundreds (a
// "bomb"). Put it before the other entries: the readers walk the local headers.
#include <QByteArray>
#include <cstdint>
#include <zlib.h>

inline QByteArray DeflatedZipEntry(const QByteArray& name, const QByteArray& head, qint64 size) {
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  QByteArray data, zeros(1 << 20, '\0'), out(1 << 16, Qt::Uninitialized);
  uLong crc = crc32(0, nullptr, 0);
  const auto feed = [&](const QByteArray& bytes, int flush) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      data.append(out.constData(), out.size() - qsizetype(z.avail_out));
    } while (z.avail_out == 0);
  };
  feed(head, Z_NO_FLUSH);
  for (qint64 left = size - head.size(); left > 0; left -= zeros.size()) {
    if (left < zeros.size()) zeros.truncate(qsizetype(left));
    feed(zeros, Z_NO_FLUSH);
  }
  feed(QByteArray(), Z_FINISH);
  deflateEnd(&z);
  QByteArray entry;
  const auto put = [&entry](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) entry.append(char((v >> (8 * i)) & 0xFF));
  };
  put(0x04034B50, 4);
  put(20, 2);
  put(0, 2);
  put(8, 2);  // deflated
  put(0, 4);
  put(std::uint32_t(crc), 4);
  put(std::uint32_t(data.size()), 4);
  put(std::uint32_t(size), 4);
  put(std::uint32_t(name.size()), 2);
  put(0, 2);
  return entry + name + data;
}
