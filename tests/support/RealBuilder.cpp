/*
 * Assembles RealMedia and RealAudio bytes from plain values, with multi-byte numbers big-endian.
 * The free functions make the parts a test puts into a TRealFile: codec headers for a stream's
 * type-specific data, and packets, whose payload may be video sub-packets. TRealFile::Build then
 * lays out the whole file and works out the offsets by which its chunks point at one another. On
 * the way it records packetOffsets and dataOffsets in the object, so those two are meaningful only
 * after Build.
 */
#include "tests/support/RealBuilder.h"
#include <algorithm>


namespace {
// The size counts the ten bytes before the body too (id, size, version): a 40-byte body announces
// 50.
QByteArray chunk(const char* id, const QByteArray& body) { return QByteArray(id, 4) + Be32(10 + body.size()) + Be16(0) + body; }
}  // namespace

QByteArray RealAudioHeader(const TRealAudioSpec& s, bool realMedia) {
  QByteArray h(".ra\xFD", 4);
  h += Be16(std::uint32_t(s.version));
  // Version 3 has a layout of its own without rate, frame or codec fields, so nothing else in the
  // spec is used.
  if (s.version == 3) {
    h += Be16(realMedia ? 0 : 0x30) + QByteArray(10, '\0') + Be32(0);
    for (int i = 0; i < (realMedia ? 3 : 4); ++i) h += Text8("x");
    return h + QByteArray(realMedia ? 2 : 1, '\0') + Text8("lpcJ");
  }
  h += Be16(0) + QByteArray(".ra4", 4) + Be32(0x10000) + Be16(std::uint32_t(s.version)) + Be32(0) + Be16(s.flavor) +
       Be32(s.coded_frame_size) + Be32(0) + Be32(s.bytes_per_minute) + Be32(0) + Be16(s.sub_packet_h) + Be16(s.frame_size) +
       Be16(s.sub_packet_size) + Be16(0);
  if (s.version == 5) h += QByteArray(6, '\0');
  h += Be16(s.rate) + Be16(0) + Be16(s.bits) + Be16(s.channels);
  // Version 5 stores both tags as four bare bytes; version 4 puts a length byte before each.
  if (s.version == 5)
    h += QByteArray(s.interleaver, 4) + QByteArray(s.codec, 4);
  else
    h += Text8(QByteArray(s.interleaver, 4)) + Text8(QByteArray(s.codec, 4));
  const QByteArray codec(s.codec, 4);
  const bool withData = codec == "cook" || codec == "atrc" || codec == "sipr" || codec == "dnet" || codec == "raac" ||
                        codec == "racp";
  // With any other codec, codec_data is left out of a RealMedia header without notice.
  if (realMedia && withData) h += QByteArray(s.version == 5 ? 4 : 3, '\0') + Be32(std::uint32_t(s.codec_data.size())) + s.codec_data;
  // A plain file: three bytes and four strings; codec data given there is read as those strings.
  if (!realMedia) h += s.codec_data.isEmpty() ? QByteArray(3, '\0') + QByteArray(4, '\0') : QByteArray(3, '\0') + Be32(std::uint32_t(s.codec_data.size())) + s.codec_data;
  return h;
}

QByteArray RealVideoHeader(const char* fourcc, int width, int height, int fps, const QByteArray& extra) {
  // The 26 is the fixed part, with the size field itself: 4 + 4 + 4 + 2 + 2 + 2 + 4 + 2 + 2.
  return Be32(26 + std::uint32_t(extra.size())) + QByteArray("VIDO") + QByteArray(fourcc, 4) + Be16(std::uint32_t(width)) +
         Be16(std::uint32_t(height)) + Be16(std::uint32_t(fps)) + Be32(0) + Be16(std::uint32_t(fps)) + Be16(0) + extra;
}

// The stream numbers come first as one array, then the offsets as another. An offset takes four
// bytes whatever its value, so a file can be built with placeholder offsets to learn dataOffsets,
// then built again with the real ones without anything moving.
QByteArray LogicalStreams(const std::vector<std::pair<int, std::uint32_t>>& streamOffsets) {
  QByteArray b = Be32(0) + Be32(std::uint32_t(streamOffsets.size()));
  for (const auto& s : streamOffsets) b += Be16(std::uint32_t(s.first));
  for (const auto& s : streamOffsets) b += Be32(s.second);
  return b;
}

// The 16-bit length includes the 12 header bytes, which leaves at most 65523 for the payload.
QByteArray RealPacket(int stream, std::uint32_t ms, int flags, const QByteArray& payload) {
  return Be16(0) + Be16(12 + std::uint32_t(payload.size())) + Be16(std::uint32_t(stream)) + Be32(ms) + QByteArray(1, '\0') +
         QByteArray(1, char(flags)) + payload;
}

QByteArray VideoSubPacket(int kind, int segments, std::uint32_t frameLength, std::uint32_t offset, int seq,
                          const QByteArray& bytes) {
  QByteArray b(1, char(kind | (segments & 0x3F)));
  if (kind != 0xC0) b += QByteArray(1, '\0');
  // Length and offset share their two bytes with the 0x4000 marker, so both must stay below
  // 0x4000: a length of 1000 (0x3E8) is written as 0x43E8.
  if (kind != 0x40) b += Be16(0x4000 | frameLength) + Be16(0x4000 | offset) + QByteArray(1, char(seq));
  return b + bytes;
}

QByteArray TRealFile::Build() {
  QByteArray headers;
  int count = 0;
  QByteArray mdprs;
  for (const TStream& s : streams) {
    const QByteArray body = Be16(std::uint32_t(s.number)) + Be32(s.avgBitRate) + Be32(s.avgBitRate) + QByteArray(20, '\0') +
                            Text8("name") + Text8(s.mime) + Be32(std::uint32_t(s.typeSpecific.size())) + s.typeSpecific;
    mdprs += chunk("MDPR", body);
    ++count;
  }
  const QByteArray rmf = QByteArray(".RMF", 4) + Be32(18) + Be16(0) + Be32(0) + Be32(std::uint32_t(count + 2));
  // PROP contains the index offset, known only once the data is laid out, yet the offsets below
  // depend on its size. The 40 must therefore match the body built at the end.
  const int propSize = 10 + 40;
  const std::uint32_t dataOffset = std::uint32_t(rmf.size() + propSize + mdprs.size());
  // A chunk number that no packet uses still gives an empty DATA chunk: {0, 2} makes three. When
  // chunkOf is not empty it needs an entry for each packet.
  const int chunks = chunkOf.empty() ? 1 : *std::max_element(chunkOf.begin(), chunkOf.end()) + 1;
  QByteArray dataChunk;
  packetOffsets.assign(packets.size(), 0);
  dataOffsets.clear();
  for (int c = 0; c < chunks; ++c) {
    const std::uint32_t start = dataOffset + std::uint32_t(dataChunk.size());
    QByteArray data;
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
      if (!chunkOf.empty() && chunkOf[i] != c) continue;
      // The 18 is the DATA header written below. With 100 bytes of MDPR chunks, the first DATA
      // starts at 18 + 50 + 100 = 168 and its first packet at 186.
      packetOffsets[i] = start + 18 + std::uint32_t(data.size());
      data += packets[i];
      ++count;
    }
    dataOffsets.push_back(start);
    dataChunk += QByteArray("DATA") + Be32(18 + std::uint32_t(data.size())) + Be16(0) + Be32(count) + Be32(0) + data;
  }
  const std::uint32_t indexOffset = indexes.empty() ? 0 : dataOffset + std::uint32_t(dataChunk.size());
  QByteArray index;
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const TIndex& x = indexes[i];
    QByteArray entries;
    for (const auto& e : x.entries) entries += Be16(0) + Be32(e.first) + Be32(packetOffsets[std::size_t(e.second)]) + Be32(0);
    const std::uint32_t size = 20 + std::uint32_t(entries.size());
    // Links to the INDX that follows, 0 ending the chain. An entry takes 14 bytes, so with one
    // entry the first chunk is 34 long and points to indexOffset + 34.
    const std::uint32_t next = i + 1 < indexes.size() ? indexOffset + std::uint32_t(index.size()) + size : 0;
    index += QByteArray("INDX") + Be32(size) + Be16(0) + Be32(x.count ? x.count : std::uint32_t(x.entries.size())) +
             Be16(std::uint32_t(x.stream)) + Be32(next) + entries;
  }
  const QByteArray prop = chunk("PROP", QByteArray(20, '\0') + Be32(duration) + Be32(0) + Be32(indexOffset) +
                                            Be32(dataOffset) + Be16(std::uint32_t(count)) + Be16(0));
  return rmf + prop + mdprs + dataChunk + index;
}
