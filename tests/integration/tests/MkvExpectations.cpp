/*
 * Builds the packets expected of one Matroska track from two sources: mkvinfo's blocks give the
 * frames and their times, ffprobe the final sizes and key flags.
 */
#include "MkvExpectations.h"
#include <cmath>

TMkvExpected MkvExpectedPackets(const TMkvInfo& info, const TProbeResult& probe, const QString& type,
                                std::vector<std::string>& problems) {
  TMkvExpected result;
  std::vector<TExpectedPacket>& out = result.packets;
  const TMkvInfoTrack* track = info.FirstOfType(type);
  const TProbeStream* stream = probe.FirstOfType(type == QLatin1String("subtitles") ? QStringLiteral("subtitle") : type);
  if (!track || !stream) return result;
  const std::int64_t firstMs = info.firstClusterNs.value_or(0) / 1000000;
  for (std::size_t k = 0; k < info.blocks.size(); ++k) {
    const TMkvInfoBlock& b = info.blocks[k];
    if (b.track != track->number) continue;
    // Times count from the first cluster, and earlier blocks are clamped to 0. With that cluster
    // at 2000 ms, a block at 2040 ms and 20 ms per frame, the third frame gets (0.04 + 2 * 0.02) *
    // 1e7 = 800000.
    const std::int64_t ms = std::max<std::int64_t>(b.timestampNs / 1000000 - firstMs, 0);
    const double D = track->defaultDurationNs > 0 ? double(track->defaultDurationNs) / 1e9 : double(b.durationNs) / 1e9;
    for (std::size_t i = 0; i < b.frames.size(); ++i) {
      out.push_back({b.frames[i], b.key, std::int64_t(std::nearbyint((double(ms) / 1000.0 + double(i) * D) * 1e7))});
      // Kept in step with packets: entry j is the index in info.blocks of the block that held
      // packet j.
      result.blocks.push_back(k);
    }
  }
  const std::vector<TProbePacket> packets = probe.PacketsOf(stream->index);
  // The two lists are paired by position, so with differing counts the mkvinfo sizes and keys are
  // returned as they are and the problem is noted.
  if (packets.size() != out.size()) {
    problems.push_back(type.toStdString() + ": mkvinfo " + std::to_string(out.size()) + " frames, ffprobe " +
                       std::to_string(packets.size()));
    return result;
  }
  // ffprobe's sizes are those of the frames with their content encodings undone.
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].size = packets[i].size;
    out[i].key = packets[i].key;
  }
  return result;
}

