/*
 * Builds small Matroska files in memory and runs the demuxer over them. El frames a body with its
 * id and size, and the element builders other than Segment go through it, so a file is composed by
 * passing the bytes of children to their parent. OpenMkvBytes opens the result and Drain collects
 * the packets of one stream.
 */
#include "MkvBuilder.h"
#include "demux/mkv/MkvDemuxer.h"
#include "platform/vcl/MemoryStream.h"
#include <cstring>

namespace {
QByteArray idBytes(std::uint32_t id) {
  QByteArray b;
  // Leading zero bytes are dropped, as an id's length is part of it: 0xD7 gives one byte, 0x4286
  // gives 42 86.
  for (int shift = 24; shift >= 0; shift -= 8)
    if ((id >> shift) || !b.isEmpty() || shift == 0) b.append(char(id >> shift));
  return b;
}
QByteArray size8(std::uint64_t size) {
  QByteArray b(8, 0);
  // The leading 01 announces an eight-byte size, leaving seven for the value: 5 becomes 01 00 00
  // 00 00 00 00 05.
  b[0] = 0x01;
  for (int i = 7; i >= 1; --i, size >>= 8) b[i] = char(size & 0xFF);
  return b;
}
}  // namespace

QByteArray El(std::uint32_t id, const QByteArray& body) { return idBytes(id) + size8(std::uint64_t(body.size())) + body; }
QByteArray El(std::uint32_t id, std::initializer_list<QByteArray> children) {
  QByteArray body;
  for (const QByteArray& c : children) body += c;
  return El(id, body);
}
QByteArray Uint(std::uint32_t id, std::uint64_t value) {
  QByteArray b;
  // Runs at least once, so 0 still gets a byte; 300 becomes 01 2C.
  do {
    b.prepend(char(value & 0xFF));
    value >>= 8;
  } while (value);
  return El(id, b);
}
QByteArray Str(std::uint32_t id, const char* text) { return El(id, QByteArray(text)); }
QByteArray Float(std::uint32_t id, double value) {
  std::uint64_t u;
  std::memcpy(&u, &value, 8);
  QByteArray b(8, 0);
  for (int i = 7; i >= 0; --i, u >>= 8) b[i] = char(u & 0xFF);
  return El(id, b);
}
QByteArray EbmlHeader(const char* docType, int readVersion) {
  return El(0x1A45DFA3, {Uint(0x4286, 1), Uint(0x42F7, 1), Uint(0x42F2, 4), Uint(0x42F3, 8), Str(0x4282, docType),
                         Uint(0x4287, 4), Uint(0x4285, std::uint64_t(readVersion))});
}
QByteArray Segment(std::initializer_list<QByteArray> children) {
  // The size with all its bits set means "unknown", so the Segment runs on to the end of the data.
  QByteArray b = QByteArray("\x18\x53\x80\x67\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12);
  for (const QByteArray& c : children) b += c;
  return b;
}
QByteArray Track(int number, int type, const char* codec, std::initializer_list<QByteArray> more) {
  QByteArray body = Uint(0xD7, std::uint64_t(number)) + Uint(0x83, std::uint64_t(type)) + Str(0x86, codec);
  for (const QByteArray& m : more) body += m;
  return El(0xAE, body);
}
QByteArray Block(int track, std::int16_t timecode, std::uint8_t flags, const QByteArray& payload, bool simple) {
  QByteArray b;
  // The track number is a one-byte variable-length integer, so it must stay below 127.
  b.append(char(0x80 | track));
  // Signed and relative to the Cluster, high byte first: -2 becomes FF FE.
  b.append(char(std::uint16_t(timecode) >> 8));
  b.append(char(timecode & 0xFF));
  b.append(char(flags));
  return El(simple ? 0xA3 : 0xA1, b + payload);
}
QByteArray Cluster(std::uint64_t timecode, std::initializer_list<QByteArray> children) {
  QByteArray body = Uint(0xE7, timecode);
  for (const QByteArray& c : children) body += c;
  return El(0x1F43B675, body);
}

TTestDemuxer OpenMkvBytes(const QByteArray& bytes, std::int32_t aid) {
  auto* s = new TMemoryStream();
  s->Write(bytes.constData(), std::int32_t(bytes.size()));
  TTestDemuxer d(NewDemuxer(s, 0, aid, -1, -1));
  // Null tells the test that the opening or the header reading failed.
  if (!OpenMkvDemuxer(d.get()) || mkv_read_header(d.get()) != 1) return nullptr;
  return d;
}

std::vector<TPacketSeen> Drain(Tdemux_stream* ds) {
  std::vector<TPacketSeen> out;
  while (FillStreamBuffer(ds)) {
    const Tdemux_packet* dp = ds->current;
    // The payload is copied, as the next FillStreamBuffer may replace the current packet.
    out.push_back({QByteArray(reinterpret_cast<const char*>(dp->buffer), dp->len), dp->pts, dp->flags});
  }
  return out;
}
