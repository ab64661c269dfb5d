#include "tests/integration/PgsSubtitleStream.h"
#include <algorithm>
#include <cstdint>

namespace {
enum : std::uint8_t { Palette = 0x14, Object = 0x15, Composition = 0x16, Window = 0x17, End = 0x80 };

void put16(QByteArray& b, int v) {
  b.append(char(v >> 8));
  b.append(char(v));
}

// "PG", presentation and decoding time (90 kHz), type, size, body.
void segment(QByteArray& out, int ms, std::uint8_t type, const QByteArray& body) {
  out.append("PG");
  const std::uint32_t pts = std::uint32_t(ms) * 90;
  for (int shift = 24; shift >= 0; shift -= 8) out.append(char(pts >> shift));
  out.append(4, '\0');
  out.append(char(type));
  put16(out, int(body.size()));
  out.append(body);
}

struct TRect {
  int x, y, w, h;
};

// Composition (epoch start when it shows the object), and the window the object lies in.
void composition(QByteArray& out, int ms, int number, int width, int height, const TRect& r, bool shows) {
  QByteArray pcs;
  put16(pcs, width);
  put16(pcs, height);
  pcs.append(char(0x10));  // frame rate code
  put16(pcs, number);
  pcs.append(char(shows ? 0x80 : 0x00));
  pcs.append(2, '\0');  // no palette update, palette 0
  pcs.append(char(shows ? 1 : 0));
  if (shows) {
    put16(pcs, 0);        // object 0
    pcs.append(2, '\0');  // window 0, not cropped
    put16(pcs, r.x);
    put16(pcs, r.y);
  }
  segment(out, ms, Composition, pcs);
  QByteArray wds(1, char(1));
  wds.append('\0');
  for (int v : {r.x, r.y, r.w, r.h}) put16(wds, v);
  segment(out, ms, Window, wds);
}

// Every line one run of colour 1 (the long form of the run-length code), then the line's end.
QByteArray filledObject(const TRect& r) {
  QByteArray data;
  put16(data, r.w);
  put16(data, r.h);
  for (int y = 0; y < r.h; ++y) {
    data.append(char(0x00));
    data.append(char(0xC0 | (r.w >> 8)));
    data.append(char(r.w));
    data.append(char(1));
    data.append(2, '\0');
  }
  QByteArray ods;
  put16(ods, 0);                       // object 0
  ods.append('\0');                    // version
  ods.append(char(0xC0));              // first and last fragment
  ods.append(char(data.size() >> 16));  // the length counts the width and height too
  put16(ods, int(data.size()));
  return ods + data;
}
}  // namespace

QByteArray PgsSubtitleStream(int width, int height, const std::vector<TPgsCue>& cues) {
  const TRect r{width / 4, height * 3 / 4 - 4, std::max(width / 2, 8), std::max(height / 8, 4)};
  // Palette 0, version 0: entry 1 opaque white (Y, Cr, Cb, alpha).
  const QByteArray palette("\x00\x00\x01\xEB\x80\x80\xFF", 7);
  QByteArray out;
  int number = 0;
  for (const TPgsCue& c : cues) {
    composition(out, c.startMs, number++, width, height, r, true);
    segment(out, c.startMs, Palette, palette);
    segment(out, c.startMs, Object, filledObject(r));
    segment(out, c.startMs, End, {});
    composition(out, c.endMs, number++, width, height, r, false);
    segment(out, c.endMs, End, {});
  }
  return out;
}
