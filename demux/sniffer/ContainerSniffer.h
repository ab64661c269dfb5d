#pragma once
// Classifies a source by its first bytes before a splitter or demuxer is chosen. The tens
// digit of a code names the container family; callers compare the code or the code / 10.
#include <QByteArray>
#include <QString>
#include <cstdint>

class TStream;

enum TContainerCode : std::int32_t {
  ContainerUnknown = 0,  // also for WAV, FLAC, NSV and FLV, which other probes handle
  ContainerASF = 10,
  ContainerMatroska = 20,
  ContainerRealMedia = 30,
  ContainerMP4 = 40,
  ContainerMP4Late = 41,  // "ftyp" found behind a small prefix
  ContainerOgg = 50,
  ContainerAVI = 60,
  ContainerCDXA = 70,
  ContainerMPEGTS = 71,
  ContainerMPEGVideo = 72,
  ContainerMPEGPS = 73,
  ContainerAMV = 80,
};

// Reads from the stream's current position (and leaves it where reading stopped; callers
// rewind). fourcc is cleared, and set to the upper-cased AVI handler for ContainerAVI.
// Read errors of the stream propagate.
std::int32_t DetectMediaFormat(TStream* stream, QString& fourcc);

// The first four characters of s as a 32-bit value in memory order (missing ones are 0).
std::uint32_t StrToFourCC(const QByteArray& s);
