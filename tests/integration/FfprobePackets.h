#pragma once
// What ffprobe reads from a file: its streams (with time bases) and every packet in file order,
// from `ffprobe -show_streams -show_packets -of json`.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct TProbeStream {
  int index = 0;
  QString codecType;  // "video", "audio", "subtitle", ...
  QString codecName;
  std::int64_t timeBaseNum = 0, timeBaseDen = 1;
  int width = 0, height = 0;       // video only
  QString sampleAspect, frameRate;  // "12:11", "30000/1001" (video only)
  QString displayAspect;            // "16:9" (video only)
  int sampleRate = 0, channels = 0;  // audio only
  std::int64_t bitRate = 0;         // bits per second, when ffprobe gives one
};

struct TProbePacket {
  int stream = 0;
  std::optional<std::int64_t> pts, dts, duration;  // stream time-base units
  int size = 0;
  bool key = false;
  bool discard = false;  // ffprobe's "D": outside the edit list
};

struct TProbeResult {
  std::vector<TProbeStream> streams;
  std::vector<TProbePacket> packets;
  // The first stream of a codec type, or null.
  const TProbeStream* FirstOfType(const QString& codecType) const;
  std::vector<TProbePacket> PacketsOf(int stream) const;
  // Packets of the stream that play: all but those wholly outside the edit list (priming).
  std::int64_t PlayedPacketCount(int stream) const;
};

// Runs ffprobe on the file; nothing when the tool is missing, fails or prints no JSON.
// error (when given) says why.
std::optional<TProbeResult> ProbeFile(const QString& path, QString* error = nullptr);

// Parses ffprobe's JSON; nothing when it is not the expected shape.
std::optional<TProbeResult> ParseProbeJson(const QByteArray& json);

// Time-base units to 100 ns units, rounded to the nearest unit.
std::int64_t ProbeTicksToHns(std::int64_t ticks, const TProbeStream& s);
