#pragma once
// Matroska files built in memory, element by element, for the parser's unit tests.
#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include "demux/common/Demuxer.h"

// An element: id bytes as written, an 8-byte size, the body.
QByteArray El(std::uint32_t id, const QByteArray& body);
QByteArray El(std::uint32_t id, std::initializer_list<QByteArray> children);
QByteArray Uint(std::uint32_t id, std::uint64_t value);
QByteArray Str(std::uint32_t id, const char* text);
QByteArray Float(std::uint32_t id, double value);
// The EBML header of a document type and read version.
QByteArray EbmlHeader(const char* docType = "matroska", int readVersion = 2);
// A Segment of unknown size holding the children.
QByteArray Segment(std::initializer_list<QByteArray> children);
// A TrackEntry.
QByteArray Track(int number, int type, const char* codec, std::initializer_list<QByteArray> more = {});
// A SimpleBlock (or Block, simple false) of a track: timecode, flags and payload.
QByteArray Block(int track, std::int16_t timecode, std::uint8_t flags, const QByteArray& payload, bool simple = true);
QByteArray Cluster(std::uint64_t timecode, std::initializer_list<QByteArray> children);

struct TDemuxerFree {
  void operator()(Tdemuxer* d) const { FreeDemuxer(d); }
};
using TTestDemuxer = std::unique_ptr<Tdemuxer, TDemuxerFree>;
// A demuxer over the bytes with the header read (null when the open fails); aid picks the
// sound track among the file's (-1: the parser's choice).
TTestDemuxer OpenMkvBytes(const QByteArray& bytes, std::int32_t aid = -1);
// Every packet the parser queues for the stream until its end.
struct TPacketSeen {
  QByteArray bytes;
  double pts;
  std::int32_t flags;
};
std::vector<TPacketSeen> Drain(Tdemux_stream* ds);
