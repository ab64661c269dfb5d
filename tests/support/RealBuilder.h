#pragma once
// RealMedia and RealAudio files built in memory for tests.
#include <QByteArray>
#include "tests/support/PackedBytes.h"
#include <cstdint>
#include <utility>
#include <vector>


struct TRealAudioSpec {
  const char* codec = "cook";
  const char* interleaver = "genr";
  int version = 4;
  std::uint32_t flavor = 0, coded_frame_size = 0, sub_packet_h = 1, frame_size = 0, sub_packet_size = 0;
  std::uint32_t rate = 44100, channels = 2, bits = 16;
  std::uint32_t bytes_per_minute = 0;
  QByteArray codec_data;  // behind the header (versions 4 and 5)
};
// The RealAudio header of a stream description (realMedia) or of a plain file.
QByteArray RealAudioHeader(const TRealAudioSpec& spec, bool realMedia = true);
// RealVideo type-specific data.
QByteArray RealVideoHeader(const char* fourcc, int width, int height, int fps, const QByteArray& extra = {});
// Logical stream data naming the DATA chunks of streams.
QByteArray LogicalStreams(const std::vector<std::pair<int, std::uint32_t>>& streamOffsets);

// A data packet (version 0).
QByteArray RealPacket(int stream, std::uint32_t ms, int flags, const QByteArray& payload);
// A RealVideo sub-packet: kind 0x00 (fragment), 0x40 (whole), 0x80 (last), 0xC0 (one of several).
QByteArray VideoSubPacket(int kind, int segments, std::uint32_t frameLength, std::uint32_t offset, int seq,
                          const QByteArray& bytes);

struct TRealFile {
  struct TStream {
    int number;
    std::uint32_t avgBitRate;
    QByteArray mime, typeSpecific;
  };
  std::vector<TStream> streams;
  std::vector<QByteArray> packets;
  // Multirate files: the DATA chunk each packet goes to (none: all in one).
  std::vector<int> chunkOf;
  // File offsets of the DATA chunks, once built.
  std::vector<std::uint32_t> dataOffsets;
  std::uint32_t duration = 0;  // PROP, ms
  // INDX chunks behind the data: stream, entries (ms, packet number), and whether the chain
  // goes on to the next one.
  struct TIndex {
    int stream;
    std::vector<std::pair<std::uint32_t, int>> entries;
    std::uint32_t count = 0;  // 0: the number of entries
  };
  std::vector<TIndex> indexes;
  // Offset of packet n in the file, once built.
  std::vector<std::uint32_t> packetOffsets;
  QByteArray Build();
};
