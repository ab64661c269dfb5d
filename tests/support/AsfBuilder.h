#pragma once
// ASF files built in memory for tests: a header of the objects a test names, data packets of one
// fixed size, an optional simple index.
#include <QByteArray>
#include "tests/support/PackedBytes.h"
#include <cstdint>
#include <vector>

// An object: its GUID (text form), size and body.
QByteArray AsfObject(const char* guid, const QByteArray& body);
QByteArray AsfGuidBytes(const char* guid);

struct TAsfPayload {
  int stream = 1;
  bool key = true;
  std::uint32_t object = 0;  // media object number
  std::uint32_t offset = 0;  // into the media object; the time for grouped payloads
  std::uint32_t time = 0;  // ms, in the replicated data
  std::uint32_t objectSize = 0;  // 0: the payload's size
  QByteArray data;
  bool grouped = false;  // data holds sub-payloads (a length byte each)
};

struct TAsfFile {
  std::uint32_t packetSize = 512;
  std::uint32_t preroll = 0;  // ms
  std::uint64_t sendDuration = 50000000;  // 100 ns
  std::uint32_t maxBitrate = 512000;
  std::vector<QByteArray> headerObjects;  // behind the file properties
  std::vector<std::vector<TAsfPayload>> packets;  // each packet's payloads (one: a single-payload packet)
  bool simpleIndex = false;
  std::uint64_t indexInterval = 10000000;
  std::vector<std::uint32_t> indexPackets;
};

// Stream properties of an audio stream (a wave format, optionally the audio spread) or a video
// stream (a bitmap header of the fourcc).
QByteArray AsfAudioStream(int number, std::uint16_t tag, int channels, int rate, const QByteArray& extra = {},
                          int span = 1, int packetLen = 0, int chunkLen = 0);
QByteArray AsfVideoStream(int number, const char* fourcc, int width, int height, const QByteArray& extra = {});
QByteArray AsfMarkers(const std::vector<std::pair<std::uint64_t, QString>>& markers);
// One packet of the file: its payloads padded to the packet size.
QByteArray AsfPacket(const std::vector<TAsfPayload>& payloads, std::uint32_t packetSize);
QByteArray AsfBuild(const TAsfFile& file);
