/*
 * Writes PGS subtitle streams and takes them apart again. ShowSet and ClearSet turn a TSupPicture
 * into a run of segments that share one time stamp, closed by an End segment; BoxSup and
 * RectangleCues string such sets together. DisplaySets and Segments go the other way through
 * forEachSegment, which relies on the 13-byte header that segment writes. Composition, window,
 * palette and object refer to one another by id, and all those ids are 0.
 */
#include "tests/support/SupWriter.h"
#include <algorithm>

namespace sup_writer {
namespace {

enum : int { Palette = 0x14, Object = 0x15, Composition = 0x16, Window = 0x17, End = 0x80 };

// Appends the low bytes of v, highest first; bits above the given width are dropped.
void be(QByteArray& b, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xFF));
}

// "PG", presentation and decoding time, type, size, body.
QByteArray segment(int type, std::uint32_t pts, const QByteArray& payload) {
  QByteArray s("PG");
  be(s, pts, 4);
  be(s, 0, 4);
  be(s, std::uint32_t(type), 1);
  // Two bytes of size limit a body to 65535, so a picture whose run lengths come out longer does
  // not fit in its one object segment.
  be(s, std::uint32_t(payload.size()), 2);
  return s + payload;
}

// Runs of one palette index per line, each line closed by its end code.
QByteArray runLengths(const TSupPicture& p) {
  QByteArray out;
  for (int y = 0; y < p.height; ++y) {
    // Row 10 of the box has runs of 2, 28, 20, 100, 20, 28 and 2 pixels: 01 01, 00 9C 02, 00 14,
    // 00 C0 64 02, 00 14, 00 9C 02, 01 01. The length field has 14 bits, so a run must stay below
    // 16384.
    for (int x = 0; x < p.width;) {
      const int c = p.pixel(x, y);
      int n = 1;
      while (x + n < p.width && p.pixel(x + n, y) == c) ++n;
      if (c == 0) {
        if (n < 64) be(out, std::uint32_t(n), 2);
        else be(out, 0x4000u | std::uint32_t(n), 3);
      } else if (n < 3) {
        // One or two pixels are shorter as plain bytes than as a three-byte run. Index 0 cannot be
        // written so, since a zero byte introduces a run code.
        out.append(QByteArray(n, char(c)));
      } else if (n < 64) {
        be(out, 0x80u | std::uint32_t(n), 2), out.append(char(c));
      } else {
        be(out, 0xC000u | std::uint32_t(n), 3), out.append(char(c));
      }
      x += n;
    }
    // A zero run of length 0, which cannot be mistaken for pixels because n is at least 1.
    be(out, 0, 2);
  }
  return out;
}

QByteArray composition(const TSupPicture& p, int number, bool shows) {
  QByteArray c;
  be(c, std::uint32_t(p.frameWidth), 2), be(c, std::uint32_t(p.frameHeight), 2), be(c, 0x10, 1), be(c, std::uint32_t(number), 2);
  be(c, shows ? 0x80 : 0x00, 1), be(c, 0, 1), be(c, 0, 1), be(c, shows ? 1 : 0, 1);
  // Only a showing composition lists an object; ClearSet's has a count of 0 and ends before these
  // fields.
  if (shows) be(c, 0, 2), be(c, 0, 1), be(c, 0, 1), be(c, std::uint32_t(p.x), 2), be(c, std::uint32_t(p.y), 2);
  return c;
}

QByteArray window(const TSupPicture& p) {
  QByteArray w;
  be(w, 1, 1), be(w, 0, 1), be(w, std::uint32_t(p.x), 2), be(w, std::uint32_t(p.y), 2);
  be(w, std::uint32_t(p.width), 2), be(w, std::uint32_t(p.height), 2);
  return w;
}

// Splits a ".sup" at its segments: each segment's type, size and body (without "PG" and times).
template <typename Visit>
void forEachSegment(const QByteArray& sup, Visit&& visit) {
  // A tail shorter than a header is ignored, and mid() shortens a body that the data cuts off.
  for (qsizetype at = 0; at + 13 <= sup.size();) {
    const int size = (std::uint8_t(sup[at + 11]) << 8) | std::uint8_t(sup[at + 12]);
    visit(std::uint8_t(sup[at + 10]), sup.mid(at + 10, 3 + size));
    at += 13 + size;
  }
}

}  // namespace

QByteArray ShowSet(std::uint32_t pts, int number, const TSupPicture& p) {
  const QByteArray rle = runLengths(p);
  QByteArray object;
  // The object's length counts its width and height too.
  be(object, 0, 2), be(object, 0, 1), be(object, 0xC0, 1), be(object, std::uint32_t(rle.size() + 4), 3);
  be(object, std::uint32_t(p.width), 2), be(object, std::uint32_t(p.height), 2);
  object += rle;
  return segment(Composition, pts, composition(p, number, true)) + segment(Window, pts, window(p)) +
         segment(Palette, pts, QByteArray(2, '\0') + p.palette) + segment(Object, pts, object) + segment(End, pts, QByteArray());
}

QByteArray ClearSet(std::uint32_t pts, int number, const TSupPicture& p) {
  return segment(Composition, pts, composition(p, number, false)) + segment(Window, pts, window(p)) + segment(End, pts, QByteArray());
}

TSupPicture Box(int x, int y) {
  constexpr int kWidth = 200, kHeight = 60;
  // White, red and green.
  const unsigned char entries[] = {1, 235, 128, 128, 255, 2, 81, 240, 90, 255, 3, 145, 34, 54, 255};
  auto pixel = [](int px, int py) {
    // Index 0 has no entry in the palette above, which is what makes the two holes transparent.
    if ((px >= 30 && px < 50 && py >= 10 && py < 20) || (px >= 150 && px < 170 && py >= 10 && py < 20)) return 0;
    if (px < 2 || py < 2 || px >= kWidth - 2 || py >= kHeight - 2) return 1;
    if (py >= 25 && py < 35 && px >= 20 && px < 180) return 3;
    return 2;
  };
  return {720, 480, x, y, kWidth, kHeight, QByteArray(reinterpret_cast<const char*>(entries), sizeof entries), pixel};
}

QByteArray BoxSup() { return ShowSet(3 * 90000, 0) + ClearSet(5 * 90000 + 45000, 1); }

QByteArray RectangleCues(int width, int height, const std::vector<TSupCue>& cues) {
  // A 1920 x 1080 frame gets a 960 x 135 rectangle at (480, 806). The minimum of 8 x 4 keeps it
  // visible in tiny frames.
  const TSupPicture p{width, height, width / 4, height * 3 / 4 - 4, std::max(width / 2, 8), std::max(height / 8, 4),
                      QByteArray("\x01\xEB\x80\x80\xFF", 5), [](int, int) { return 1; }};
  QByteArray out;
  int number = 0;
  for (const TSupCue& c : cues) {
    // Milliseconds times 90 give 90 kHz ticks. Showing and clearing both use up a number, so the
    // second cue has 2 and 3.
    out += ShowSet(std::uint32_t(c.startMs) * 90, number++, p);
    out += ClearSet(std::uint32_t(c.endMs) * 90, number++, p);
  }
  return out;
}

std::vector<QByteArray> DisplaySets(const QByteArray& sup) {
  std::vector<QByteArray> sets(1);
  forEachSegment(sup, [&](std::uint8_t type, const QByteArray& body) {
    sets.back() += body;
    if (type == End) sets.emplace_back();
  });
  // Drops the empty set opened after the last End, or a final set that never reached its End.
  // Empty input thus gives no sets.
  sets.pop_back();
  return sets;
}

std::vector<QByteArray> Segments(const QByteArray& sup) {
  std::vector<QByteArray> segments;
  forEachSegment(sup, [&](std::uint8_t, const QByteArray& body) { segments.push_back(body); });
  return segments;
}

}  // namespace sup_writer
