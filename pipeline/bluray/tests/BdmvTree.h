/*
 * Assembles playlist bytes in memory from plain item and mark structs, with every number
 * big-endian, and saves byte arrays to disk, creating missing folders on the way. MakePlaylist
 * builds the item list and the mark section before the header, because the header holds their
 * offsets.
 */
#pragma once
// Writes BDMV playlists and clip-information files in the layout the reader takes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <vector>

struct TTestPlayItem {
  QByteArray clip = "00001";
  QByteArray codec = "M2TS";
  std::uint32_t in = 0, out = 0;  // 45 kHz ticks
};
struct TTestMark {
  std::uint8_t type = 1;
  std::uint16_t item = 0;
  std::uint32_t time = 0;
  std::uint16_t pid = 0xFFFF;
  std::uint32_t duration = 0;
};

inline void be16(QByteArray& b, std::uint16_t v) {
  b.append(char(v >> 8));
  b.append(char(v));
}
inline void be32(QByteArray& b, std::uint32_t v) {
  be16(b, std::uint16_t(v >> 16));
  be16(b, std::uint16_t(v));
}

inline QByteArray MakePlaylist(const std::vector<TTestPlayItem>& items, const std::vector<TTestMark>& marks = {},
                               const QByteArray& version = "0200") {
  QByteArray list;
  be32(list, 0);
  be16(list, 0);
  be16(list, std::uint16_t(items.size()));
  be16(list, 0);
  for (const TTestPlayItem& it : items) {
    // With a five-letter clip and a four-letter codec an item takes 5 + 4 + 3 + 4 + 4 + 8 = 28
    // bytes; that size is written in front of it.
    QByteArray item = it.clip.left(5) + it.codec.left(4) + QByteArray(3, '\0');
    be32(item, it.in);
    be32(item, it.out);
    item += QByteArray(8, '\x55');  // the rest of the item, not read
    be16(list, std::uint16_t(item.size()));
    list += item;
  }
  QByteArray markSection;
  be32(markSection, 0);
  be16(markSection, std::uint16_t(marks.size()));
  for (const TTestMark& m : marks) {
    markSection.append('\0');
    markSection.append(char(m.type));
    be16(markSection, m.item);
    be32(markSection, m.time);
    be16(markSection, m.pid);
    be32(markSection, m.duration);
  }
  QByteArray file = "MPLS" + version;
  be32(file, 40);
  // The list starts at 40. One item makes it 10 + 2 + 28 = 40 bytes long, so the marks then start
  // at 80.
  be32(file, std::uint32_t(40 + list.size()));
  file += QByteArray(40 - file.size(), '\0');
  return file + list + markSection;
}

inline bool WriteFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
