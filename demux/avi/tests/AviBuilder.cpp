/*
 * Builds RIFF files in memory from the leaves up: the field helpers return finished chunks, List
 * wraps them, and OpenAviBytes feeds the whole file to the real demuxer. Every size is taken from
 * the body passed in, so children must be complete before they are wrapped. Ids and types are
 * copied as exactly four bytes, zeros included.
 */
#include "AviBuilder.h"
#include "demux/avi/AviDemuxer.h"
#include "platform/vcl/MemoryStream.h"
#include <cstring>


QByteArray Chunk(const char* id, const QByteArray& body) {
  QByteArray b = QByteArray(id, 4) + Le32(std::uint32_t(body.size())) + body;
  // The pad byte keeps the next chunk on an even offset but is not counted in the size: a 5-byte
  // body gives size 5 and 14 bytes in all.
  if (body.size() & 1) b.append('\0');
  return b;
}
QByteArray List(const char* type, std::initializer_list<QByteArray> children, const char* list) {
  QByteArray body(type, 4);
  for (const QByteArray& c : children) body += c;
  return QByteArray(list, 4) + Le32(std::uint32_t(body.size())) + body;
}
QByteArray Strh(const char* type, const char* handler, std::uint32_t scale, std::uint32_t rate, std::uint32_t length) {
  QByteArray b = QByteArray(type, 4) + QByteArray(handler, 4) + Le32(0) + Le16(0) + Le16(0) + Le32(0) + Le32(scale) +
                 Le32(rate) + Le32(0) + Le32(length) + Le32(0) + Le32(0) + Le32(0) + QByteArray(8, 0);
  return Chunk("strh", b);
}
QByteArray VideoFormat(const char* compression, int width, int height) {
  QByteArray b = Le32(40) + Le32(std::uint32_t(width)) + Le32(std::uint32_t(height)) + Le16(1) + Le16(24) +
                 QByteArray(compression, 4) + Le32(std::uint32_t(width * height * 3)) + QByteArray(16, 0);
  return Chunk("strf", b);
}
QByteArray WaveFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t align, std::uint16_t bits) {
  return Chunk("strf", Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits) + Le16(0));
}
QByteArray Idx1Entry(const char* id, std::uint32_t flags, std::uint32_t offset, std::uint32_t size) {
  return QByteArray(id, 4) + Le32(flags) + Le32(offset) + Le32(size);
}

TTestDemuxer OpenAviBytes(const QByteArray& bytes, HWND window) {
  auto* s = new TMemoryStream();
  s->Write(bytes.constData(), std::int32_t(bytes.size()));
  // Writing leaves the position at the end, so the stream is rewound before the parser reads it.
  s->Seek(0, soBeginning);
  TTestDemuxer d(NewDemuxer(s, 0, -1, -1, -1));
  d->mainwnd = window;
  if (OpenAviDemuxer(d.get(), false) != 1 || d->read_header(d.get()) != 1) return nullptr;
  return d;
}
