/*
 * Encodes whole 8-bit pictures into FLI and FLC sub-chunk payloads and wraps such payloads into a
 * complete animation in memory. The encoders return the payload alone; FlcFile adds sizes and
 * headers, and the caller pairs each payload with its chunk type. Both delta encoders walk two
 * pictures by the later one's dimensions, so the two must have the same size.
 */
#include "tests/support/FlcBuilder.h"

namespace {

// Low byte first. Negative values come out in two's complement, so -3 is stored as FD FF, which
// the line skips of FlcDeltaFlcChunk rely on.
void le16(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
void le32(QByteArray& b, std::uint32_t v) {
  le16(b, int(v & 0xFFFF));
  le16(b, int(v >> 16));
}
void put16(QByteArray& b, int at, int v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char((v >> 8) & 0xFF);
}

const std::uint8_t* row(const TFlcTestPicture& p, int r) { return p.pixels.data() + std::size_t(r) * p.x; }

}  // namespace

QByteArray FlcColorChunk(int first, const std::vector<std::uint8_t>& rgb) {
  QByteArray b;
  // One packet; its first byte counts the palette entries to skip, which from entry 0 equals the
  // index of the first one written.
  le16(b, 1);
  b.append(char(first));
  const int count = int(rgb.size() / 3);
  b.append(char(count == 256 ? 0 : count));
  b.append(reinterpret_cast<const char*>(rgb.data()), qsizetype(count * 3));
  return b;
}

QByteArray FlcByteRunChunk(const TFlcTestPicture& pic) {
  QByteArray b;
  for (int r = 0; r < pic.y; ++r) {
    const std::uint8_t* line = row(pic, r);
    // The packet count stays 0: a row ends when its packets have filled the width.
    b.append(char(0));
    int c = 0;
    while (c < pic.x) {
      int same = 1;
      while (c + same < pic.x && same < 127 && line[c + same] == line[c]) ++same;
      // Here a positive count repeats one byte and a negative one copies literals, the reverse of
      // the delta chunks. The row 5 5 5 7 8 becomes 3, 5, then -2, 7, 8.
      if (same >= 3) {
        b.append(char(same));
        b.append(char(line[c]));
        c += same;
        continue;
      }
      int literal = 0;
      // Literals stop just before three equal pixels, so that the next pass packs those as a run.
      while (c + literal < pic.x && literal < 127 &&
             !(c + literal + 2 < pic.x && line[c + literal] == line[c + literal + 1] &&
               line[c + literal] == line[c + literal + 2]))
        ++literal;
      if (literal == 0) literal = 1;
      b.append(char(-literal));
      b.append(reinterpret_cast<const char*>(line + c), literal);
      c += literal;
    }
  }
  return b;
}

QByteArray FlcDeltaFlcChunk(const TFlcTestPicture& before, const TFlcTestPicture& after) {
  QByteArray b;
  // Holds the place of the line count, which put16 fills in once all rows are done.
  le16(b, 0);
  int lines = 0, skipped = 0;
  const int pairs = after.x / 2;
  for (int r = 0; r < after.y; ++r) {
    const std::uint8_t *o = row(before, r), *n = row(after, r);
    bool changed = false;
    for (int c = 0; c < after.x; ++c) changed |= o[c] != n[c];
    if (!changed) {
      ++skipped;
      continue;
    }
    // A negative word skips rows and does not add to the line count. Unchanged rows at the bottom
    // get no word at all.
    if (skipped) le16(b, -skipped);
    skipped = 0;
    // Pairs cannot reach the last pixel of an odd width, so a word with top bits 10 carries it; a
    // skip word has 11 there.
    if (after.x % 2) le16(b, 0x8000 | n[after.x - 1]);
    QByteArray packets;
    int count = 0, p = 0, last = 0;
    while (p < pairs) {
      if (o[2 * p] == n[2 * p] && o[2 * p + 1] == n[2 * p + 1]) {
        ++p;
        continue;
      }
      // Counted in pixels from the end of the previous packet. A gap of 600 gives two empty
      // packets of 255 and a real one with 90, and all three count.
      int skip = 2 * p - last;
      while (skip > 255) {  // a long unchanged stretch: empty packets carry the skip
        packets.append(char(255));
        packets.append(char(0));
        skip -= 255;
        ++count;
      }
      packets.append(char(skip));
      int same = 1;
      // Only the new picture is compared, so a run may cover unchanged pairs: they are rewritten
      // with the value they already have.
      while (p + same < pairs && same < 127 && n[2 * (p + same)] == n[2 * p] && n[2 * (p + same) + 1] == n[2 * p + 1])
        ++same;
      if (same >= 2) {
        packets.append(char(-same));
        packets.append(char(n[2 * p]));
        packets.append(char(n[2 * p + 1]));
      } else {
        int literal = 1;
        while (p + literal < pairs && literal < 127 &&
               (o[2 * (p + literal)] != n[2 * (p + literal)] || o[2 * (p + literal) + 1] != n[2 * (p + literal) + 1]))
          ++literal;
        same = literal;
        packets.append(char(literal));
        packets.append(reinterpret_cast<const char*>(n + 2 * p), 2 * literal);
      }
      p += same;
      last = 2 * p;
      ++count;
    }
    le16(b, count);
    b.append(packets);
    ++lines;
  }
  put16(b, 0, lines);
  return b;
}

QByteArray FlcDeltaFliChunk(const TFlcTestPicture& before, const TFlcTestPicture& after) {
  int first = -1, last = -1;
  for (int r = 0; r < after.y; ++r)
    for (int c = 0; c < after.x; ++c)
      if (row(before, r)[c] != row(after, r)[c]) {
        if (first < 0) first = r;
        last = r;
      }
  QByteArray b;
  // Equal pictures still give a chunk: start at row 0, one line, no packets.
  if (first < 0) first = last = 0;
  le16(b, first);
  le16(b, last - first + 1);
  for (int r = first; r <= last; ++r) {
    const std::uint8_t *o = row(before, r), *n = row(after, r);
    QByteArray packets;
    int count = 0, c = 0, at = 0;
    while (c < after.x) {
      if (o[c] == n[c]) {
        ++c;
        continue;
      }
      int skip = c - at;
      while (skip > 255) {
        packets.append(char(255));
        packets.append(char(0));  // copies nothing
        skip -= 255;
        at += 255;
        ++count;
      }
      packets.append(char(skip));
      int same = 1;
      while (c + same < after.x && same < 127 && n[c + same] == n[c]) ++same;
      if (same >= 3) {
        packets.append(char(-same));
        packets.append(char(n[c]));
      } else {
        same = 1;
        while (c + same < after.x && same < 127 && o[c + same] != n[c + same]) ++same;
        packets.append(char(same));
        packets.append(reinterpret_cast<const char*>(n + c), same);
      }
      c += same;
      at = c;
      ++count;
    }
    b.append(char(count));
    b.append(packets);
  }
  return b;
}

QByteArray FlcCopyChunk(const TFlcTestPicture& pic) {
  return QByteArray(reinterpret_cast<const char*>(pic.pixels.data()), qsizetype(pic.pixels.size()));
}

QByteArray FlcBlackChunk() { return {}; }

QByteArray FlcFile(bool fli, int x, int y, int speed, const std::vector<TFlcTestFrame>& frames, bool prefix) {
  QByteArray body;
  if (prefix) {
    QByteArray p;
    le32(p, 16);
    le16(p, 0xF100);
    p.append(QByteArray(10, 0));
    body.append(p);
  }
  for (const TFlcTestFrame& f : frames) {
    QByteArray chunks;
    for (const TFlcTestChunk& c : f) {
      QByteArray payload = c.payload;
      if (payload.size() % 2) payload.append(char(0));  // sub-chunks keep even sizes
      // The size includes this 6-byte header: a 5-byte payload is padded to 6 and recorded as 12.
      le32(chunks, std::uint32_t(payload.size() + 6));
      le16(chunks, c.type);
      chunks.append(payload);
    }
    le32(body, std::uint32_t(chunks.size() + 16));
    le16(body, 0xF1FA);
    le16(body, int(f.size()));
    body.append(QByteArray(8, 0));
    body.append(chunks);
  }
  QByteArray h;
  le32(h, std::uint32_t(128 + body.size()));
  le16(h, fli ? 0xAF11 : 0xAF12);
  // The prefix chunk is not counted as a frame, though its bytes are in the file size.
  le16(h, int(frames.size()));
  le16(h, x);
  le16(h, y);
  le16(h, 8);
  le16(h, 3);
  le32(h, std::uint32_t(speed));
  // The fields above take 20 bytes; zeros fill the header up to the 128 already counted in the
  // size.
  h.append(QByteArray(128 - h.size(), 0));
  return h + body;
}
