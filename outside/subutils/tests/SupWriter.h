#pragma once
// Writes a Blu-ray ".sup" with one picture: a 200 x 60 box at (260, 380) of a 720 x 480 frame,
// a white two-pixel border, red inside, a green bar across and two transparent holes, shown from
// 3.0 s to 5.5 s. Display sets may put the box elsewhere.
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace sup_writer {

constexpr int kFrameW = 720, kFrameH = 480, kBoxW = 200, kBoxH = 60, kBoxX = 260, kBoxY = 380;

// Palette index of a box pixel: 0 hole, 1 border, 2 fill, 3 bar.
inline int BoxPixel(int x, int y) {
  if ((x >= 30 && x < 50 && y >= 10 && y < 20) || (x >= 150 && x < 170 && y >= 10 && y < 20)) return 0;
  if (x < 2 || y < 2 || x >= kBoxW - 2 || y >= kBoxH - 2) return 1;
  if (y >= 25 && y < 35 && x >= 20 && x < 180) return 3;
  return 2;
}

inline void be(QByteArray& b, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xFF));
}

inline QByteArray Segment(int type, std::uint32_t pts, const QByteArray& payload) {
  QByteArray s("PG");
  be(s, pts, 4);
  be(s, 0, 4);
  be(s, std::uint32_t(type), 1);
  be(s, std::uint32_t(payload.size()), 2);
  return s + payload;
}

inline QByteArray BoxRle() {
  QByteArray out;
  for (int y = 0; y < kBoxH; ++y) {
    for (int x = 0; x < kBoxW;) {
      const int c = BoxPixel(x, y);
      int n = 1;
      while (x + n < kBoxW && BoxPixel(x + n, y) == c) ++n;
      if (c == 0) {
        if (n < 64) be(out, std::uint32_t(n), 2);
        else be(out, 0x4000u | std::uint32_t(n), 3);
      } else if (n < 3) {
        out.append(QByteArray(n, char(c)));
      } else if (n < 64) {
        be(out, 0x80u | std::uint32_t(n), 2), out.append(char(c));
      } else {
        be(out, 0xC000u | std::uint32_t(n), 3), out.append(char(c));
      }
      x += n;
    }
    be(out, 0, 2);
  }
  return out;
}

inline QByteArray Composition(int number, bool shows, int x = kBoxX, int y = kBoxY) {
  QByteArray p;
  be(p, kFrameW, 2), be(p, kFrameH, 2), be(p, 0x10, 1), be(p, std::uint32_t(number), 2);
  be(p, shows ? 0x80 : 0x00, 1), be(p, 0, 1), be(p, 0, 1), be(p, shows ? 1 : 0, 1);
  if (shows) be(p, 0, 2), be(p, 0, 1), be(p, 0, 1), be(p, std::uint32_t(x), 2), be(p, std::uint32_t(y), 2);
  return p;
}

inline QByteArray Window(int x = kBoxX, int y = kBoxY) {
  QByteArray w;
  be(w, 1, 1), be(w, 0, 1), be(w, std::uint32_t(x), 2), be(w, std::uint32_t(y), 2), be(w, kBoxW, 2), be(w, kBoxH, 2);
  return w;
}

// The display set that shows the box at pts (90 kHz), with its top left corner at (x, y), and the
// one that clears it.
inline QByteArray ShowSet(std::uint32_t pts, int number, int x = kBoxX, int y = kBoxY) {
  // Y, Cr, Cb, alpha of white, red and green.
  QByteArray palette("\0\0", 2);
  const unsigned char entries[] = {1, 235, 128, 128, 255, 2, 81, 240, 90, 255, 3, 145, 34, 54, 255};
  palette.append(reinterpret_cast<const char*>(entries), sizeof entries);
  const QByteArray rle = BoxRle();
  QByteArray object;
  be(object, 0, 2), be(object, 0, 1), be(object, 0xC0, 1), be(object, std::uint32_t(rle.size() + 4), 3);
  be(object, kBoxW, 2), be(object, kBoxH, 2);
  object += rle;
  return Segment(0x16, pts, Composition(number, true, x, y)) + Segment(0x17, pts, Window(x, y)) + Segment(0x14, pts, palette) +
         Segment(0x15, pts, object) + Segment(0x80, pts, QByteArray());
}

inline QByteArray ClearSet(std::uint32_t pts, int number) {
  return Segment(0x16, pts, Composition(number, false)) + Segment(0x17, pts, Window()) + Segment(0x80, pts, QByteArray());
}

// The display sets of a ".sup" as a Blu-ray stream carries them: the segments without their
// 13-byte file headers, one sample per set.
inline std::vector<QByteArray> DisplaySets(const QByteArray& sup) {
  std::vector<QByteArray> sets(1);
  for (qsizetype at = 0; at + 13 <= sup.size();) {
    const int size = (std::uint8_t(sup[at + 11]) << 8) | std::uint8_t(sup[at + 12]);
    sets.back() += sup.mid(at + 10, 3 + size);
    if (std::uint8_t(sup[at + 10]) == 0x80) sets.emplace_back();
    at += 13 + size;
  }
  sets.pop_back();
  return sets;
}

// The same segments one sample each, as a muxer that writes a block per segment carries them.
inline std::vector<QByteArray> Segments(const QByteArray& sup) {
  std::vector<QByteArray> segments;
  for (qsizetype at = 0; at + 13 <= sup.size();) {
    const int size = (std::uint8_t(sup[at + 11]) << 8) | std::uint8_t(sup[at + 12]);
    segments.push_back(sup.mid(at + 10, 3 + size));
    at += 13 + size;
  }
  return segments;
}

inline QByteArray BoxSup() { return ShowSet(3 * 90000, 0) + ClearSet(5 * 90000 + 45000, 1); }

}  // namespace sup_writer
