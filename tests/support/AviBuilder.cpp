/*
 * Builds an AVI file in memory, from the innermost chunks outwards. AviTestFile first makes the
 * stream headers, leaving zeroed room for super index entries, then writes the RIFFs one after
 * another and notes where each standard index lands. Once all RIFFs are placed it goes back and
 * fills in the super indexes, since those positions are file offsets unknown earlier. The format
 * functions make the 'strf' data that a test stream carries, and AviTestFile reads some header
 * fields back out of it.
 */
#include <algorithm>
#include "tests/support/AviBuilder.h"

#include <cstring>

namespace {

// These helpers copy the value as it lies in memory, which gives the little-endian order of RIFF
// on a little-endian host.
void put32(QByteArray& b, std::uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void put16(QByteArray& b, std::uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }
void put64(QByteArray& b, std::uint64_t v) { b.append(reinterpret_cast<const char*>(&v), 8); }
// Overwrites bytes in place without growing the array, so the whole field must exist already.
void set32(QByteArray& b, qsizetype at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void set64(QByteArray& b, qsizetype at, std::uint64_t v) { std::memcpy(b.data() + at, &v, 8); }

// The size leaves out the pad byte that keeps chunks on even offsets: 3 bytes of data give size 3
// but 12 bytes in all.
QByteArray chunk(const char* id, const QByteArray& data) {
  QByteArray b(id, 4);
  put32(b, std::uint32_t(data.size()));
  b.append(data);
  if (data.size() & 1) b.append('\0');
  return b;
}
QByteArray list(const char* type, const QByteArray& body) { return chunk("LIST", QByteArray(type, 4) + body); }

// Stream 1 gives "01wb" for sound, "01dc" for video and "ix01" for its index. Numbers must stay
// below 100, or the code outgrows four characters.
QByteArray chunkId(int stream, bool video, bool index = false) {
  const QByteArray n = QByteArray::number(stream).rightJustified(2, '0');
  return index ? "ix" + n : n + (video ? "dc" : "wb");
}

}  // namespace

// The fourcc lands at byte 16, where AviTestFile picks it up for the stream header.
QByteArray AviVideoFormat(const char* fourcc, int width, int height) {
  QByteArray b;
  put32(b, 40);
  put32(b, std::uint32_t(width));
  put32(b, std::uint32_t(height));
  put16(b, 1);
  put16(b, 24);
  b.append(fourcc, 4);
  put32(b, std::uint32_t(width * height * 3));
  b.append(QByteArray(16, '\0'));
  return b;
}

// The block size lands at bytes 12 and 13, which AviTestFile reads back. For 48000 Hz, 2 channels
// and 16 bits it is 4, and the byte rate is 192000.
QByteArray AviPcmFormat(int channels, int rate, int bits) {
  QByteArray b;
  put16(b, 1);
  put16(b, std::uint16_t(channels));
  put32(b, std::uint32_t(rate));
  put32(b, std::uint32_t(rate * channels * bits / 8));
  put16(b, std::uint16_t(channels * bits / 8));
  put16(b, std::uint16_t(bits));
  put16(b, 0);
  return b;
}

QByteArray AviTestFile(const TAviTestFile& f) {
  const int n = int(f.streams.size());
  const int riffs = std::max(1, f.riffs);
  // Headers, with super indexes to patch once the standard indexes are placed.
  QByteArray avih;
  put32(avih, 40000);
  for (int i = 0; i < 5; ++i) put32(avih, 0);
  put32(avih, std::uint32_t(n));
  for (int i = 0; i < 7; ++i) put32(avih, 0);
  QByteArray hdrlBody = chunk("avih", avih);
  // Offsets count from the first byte after the 'hdrl' code; they stay -1 without super indexes.
  std::vector<qsizetype> superAt(std::size_t(n), -1);
  for (int k = 0; k < n; ++k) {
    const TAviTestStream& s = f.streams[std::size_t(k)];
    QByteArray strh(s.video ? "vids" : "auds", 4);
    strh.append(s.video ? s.format.mid(16, 4) : QByteArray(4, '\0'));
    // The length: pictures, or blocks of sound.
    std::uint32_t length = 0;
    // The block size of a sound format, low byte first. It counts only for sound: 400 bytes at 4
    // per block add 100 to the length, and a block size of 0 is treated as 1.
    const std::uint32_t align = s.format.size() > 13 ? std::uint8_t(s.format[12]) | std::uint8_t(s.format[13]) << 8 : 1;
    for (const TAviTestChunk& c : f.chunks)
      if (c.stream == k) length += s.video ? 1 : std::uint32_t(c.data.size()) / std::max(align, 1u);
    // The last value is the sample size: 0 for video, where each chunk is one picture.
    for (std::uint32_t v : {0u, 0u, 0u, s.scale, s.rate, 0u, length, 0u, 0u, s.video ? 0u : std::uint32_t(s.format.size() > 12 ? s.format[12] : 1)})
      put32(strh, v);
    QByteArray strl = chunk("strh", strh) + chunk("strf", s.format);
    if (!s.name.isEmpty()) strl += chunk("strn", s.name + '\0');
    if (f.superIndex) {
      QByteArray indx;
      put16(indx, 4);
      indx.append('\0');
      indx.append('\0');
      put32(indx, std::uint32_t(riffs));
      indx.append(chunkId(k, s.video));
      indx.append(QByteArray(12, '\0'));
      // One 16-byte entry per RIFF, zero for now. The fields before them take 24 bytes, which the
      // patching at the end relies on.
      indx.append(QByteArray(16 * riffs, '\0'));
      // Where its data lies within the hdrl list's body: behind the 'LIST' header and type, and
      // the chunk's own header.
      superAt[std::size_t(k)] = hdrlBody.size() + 12 + strl.size() + 8;
      strl += chunk("indx", indx);
    }
    hdrlBody += list("strl", strl);
  }
  QByteArray file;
  // Chunks spread evenly over the RIFFs.
  const std::size_t perRiff = (f.chunks.size() + std::size_t(riffs) - 1) / std::size_t(riffs);
  std::vector<std::vector<std::uint64_t>> superEntries(static_cast<std::size_t>(n));  // per stream: each RIFF's standard index
  std::vector<std::vector<std::uint32_t>> superSizes(static_cast<std::size_t>(n)), superCounts(static_cast<std::size_t>(n));
  const qsizetype hdrlBodyAt = 24;  // "RIFF", size, "AVI ", "LIST", size, "hdrl"
  for (int r = 0; r < riffs; ++r) {
    QByteArray riff("RIFF", 4);
    put32(riff, 0);
    riff.append(r == 0 ? "AVI " : "AVIX", 4);
    if (r == 0) riff += list("hdrl", hdrlBody);
    // The RIFF under construction is not in file yet, so both sizes are needed for a file offset.
    const qsizetype moviAt = file.size() + riff.size() + 8;  // of the 'movi' code
    QByteArray movi("movi", 4);
    struct TPlaced {
      int stream;
      qsizetype at;  // of the chunk header, in the file
      qsizetype size;
      bool key;
    };
    std::vector<TPlaced> placed;
    // perRiff is rounded up, so late RIFFs may get fewer chunks or none: 4 chunks over 3 RIFFs go
    // 2, 2, 0. Each chunk's stream must be a valid index into f.streams.
    for (std::size_t i = std::size_t(r) * perRiff; i < std::min(f.chunks.size(), std::size_t(r + 1) * perRiff); ++i) {
      const TAviTestChunk& c = f.chunks[i];
      placed.push_back({c.stream, moviAt + movi.size(), c.data.size(), c.key});
      movi += chunk(chunkId(c.stream, f.streams[std::size_t(c.stream)].video).constData(), c.data);
    }
    // A stream without chunks in this RIFF still gets an index with count 0, so the super index
    // lists hold one entry for every RIFF.
    for (int k = 0; k < n; ++k) {
      QByteArray ix;
      std::uint32_t count = 0;
      QByteArray entries;
      for (const TPlaced& p : placed)
        if (p.stream == k) {
          // Points at the data, past the 8-byte chunk header, relative to the base offset moviAt:
          // the RIFF's first chunk gives 12. The top bit of the size marks a chunk that is no key
          // frame.
          put32(entries, std::uint32_t(p.at + 8 - moviAt));
          put32(entries, std::uint32_t(p.size) | (p.key ? 0 : 0x80000000u));
          ++count;
        }
      put16(ix, 2);
      ix.append('\0');
      ix.append('\1');
      put32(ix, count);
      ix.append(chunkId(k, f.streams[std::size_t(k)].video));
      put64(ix, std::uint64_t(moviAt));
      put32(ix, 0);
      ix.append(entries);
      // Must be taken before the index is appended, while the end of movi is still where the index
      // will start.
      superEntries[std::size_t(k)].push_back(std::uint64_t(moviAt + movi.size()));
      superSizes[std::size_t(k)].push_back(std::uint32_t(ix.size() + 8));
      superCounts[std::size_t(k)].push_back(count);
      movi += chunk(chunkId(k, false, true).constData(), ix);
    }
    // movi already begins with its type code, so list() would add a second one.
    riff += chunk("LIST", movi);
    if (r == 0 && f.idx1) {
      QByteArray idx;
      for (const TPlaced& p : placed) {
        idx.append(chunkId(p.stream, f.streams[std::size_t(p.stream)].video));
        put32(idx, p.key ? 0x10 : 0);
        // Unlike the standard index, this offset points at the chunk header: the first chunk gives
        // 4.
        put32(idx, std::uint32_t(p.at - moviAt));
        put32(idx, std::uint32_t(p.size));
      }
      riff += chunk("idx1", idx);
    }
    // Replaces the 0 written at the start, now that the length is known; the code and the size
    // field itself do not count.
    set32(riff, 4, std::uint32_t(riff.size() - 8));
    file += riff;
  }
  // The super indexes point at each RIFF's standard index.
  for (int k = 0; k < n && f.superIndex; ++k) {
    const qsizetype at = hdrlBodyAt + superAt[std::size_t(k)];
    for (int r = 0; r < riffs; ++r) {
      // Each entry is an 8-byte offset, a 4-byte size and a 4-byte chunk count, so the second
      // RIFF's fields lie at 40, 48 and 52.
      set64(file, at + 24 + 16 * r, superEntries[std::size_t(k)][std::size_t(r)]);
      set32(file, at + 32 + 16 * r, superSizes[std::size_t(k)][std::size_t(r)]);
      set32(file, at + 36 + 16 * r, superCounts[std::size_t(k)][std::size_t(r)]);
    }
  }
  return file;
}
