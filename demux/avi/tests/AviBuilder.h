#pragma once
// AVI files built in memory, chunk by chunk, for the parser's unit tests.
#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include "demux/common/Demuxer.h"
#include "tests/support/PackedBytes.h"

QByteArray Chunk(const char* id, const QByteArray& body);
QByteArray List(const char* type, std::initializer_list<QByteArray> children, const char* list = "LIST");
// A stream header of a type and handler at rate / scale.
QByteArray Strh(const char* type, const char* handler, std::uint32_t scale, std::uint32_t rate, std::uint32_t length);
QByteArray VideoFormat(const char* compression, int width = 64, int height = 48);
QByteArray WaveFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t align, std::uint16_t bits);
// An idx1 entry.
QByteArray Idx1Entry(const char* id, std::uint32_t flags, std::uint32_t offset, std::uint32_t size);

struct TDemuxerFree {
  void operator()(Tdemuxer* d) const { FreeDemuxer(d); }
};
using TTestDemuxer = std::unique_ptr<Tdemuxer, TDemuxerFree>;
TTestDemuxer OpenAviBytes(const QByteArray& bytes, HWND window = nullptr);
