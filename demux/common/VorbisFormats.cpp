/*
 * Lays out a Vorbis stream's parameters and header packets as two format blocks owned by the audio
 * header, and can queue the same packets as stream data. Both blocks come from makeBlock and
 * differ in their fixed fields. They are built completely before the old ones are released, so a
 * failed allocation leaves the audio header unchanged.
 */
#include "demux/common/VorbisFormats.h"
#include <cstdlib>
#include <cstring>

namespace {
// Six 32-bit values: the five of head and last.
constexpr std::int32_t kFixedPart = 24;

std::uint8_t* makeBlock(const std::uint32_t (&head)[5], std::uint32_t last, const TVorbisHeaderPackets& h,
                        std::int32_t& len) {
  len = kFixedPart + h.size[0] + h.size[1] + h.size[2];
  auto* p = static_cast<std::uint8_t*>(std::calloc(1, std::size_t(len)));
  if (!p) return nullptr;
  std::memcpy(p, head, sizeof head);
  std::memcpy(p + 20, &last, 4);
  std::int32_t at = kFixedPart;
  for (int i = 0; i < 3; ++i) {
    if (h.size[i] > 0) std::memcpy(p + at, h.packet[i], std::size_t(h.size[i]));
    // Packets lie back to back without padding: sizes 30, 60 and 4000 put them at 24, 54 and 114,
    // 4114 bytes in all.
    at += h.size[i];
  }
  return p;
}
}  // namespace

bool SetVorbisFormats(Tdemux_audio_header* sh, std::uint32_t channels, std::uint32_t rate, std::uint32_t bitRate,
                      const TVorbisHeaderPackets& h) {
  return SetVorbisFormats(sh, channels, rate, {bitRate, bitRate, bitRate}, h);
}

bool SetVorbisFormats(Tdemux_audio_header* sh, std::uint32_t channels, std::uint32_t rate, const std::uint32_t (&bitRates)[3],
                      const TVorbisHeaderPackets& h) {
  const float quality = -1.0f;
  std::uint32_t qualityBits;
  // The slot is a 32-bit integer, so the float's bit pattern is copied, not its value converted.
  std::memcpy(&qualityBits, &quality, 4);
  std::int32_t len = 0, len2 = 0;
  std::uint8_t* first = makeBlock({channels, rate, bitRates[0], bitRates[1], bitRates[2]}, qualityBits, h, len);
  std::uint8_t* second = makeBlock({channels, rate, 0, std::uint32_t(h.size[0]), std::uint32_t(h.size[1])},
                                   std::uint32_t(h.size[2]), h, len2);
  if (!first || !second) {
    std::free(first);
    std::free(second);
    return false;
  }
  std::free(sh->wf);
  std::free(sh->extra_format);
  sh->wf = reinterpret_cast<WAVEFORMATEX*>(first);
  sh->wf_len = len;
  sh->extra_format = second;
  sh->extra_format_len = len2;
  return true;
}

void QueueVorbisHeaders(Tdemux_stream* ds, const TVorbisHeaderPackets& h) {
  for (int i = 0; i < 3; ++i) {
    Tdemux_packet* dp = NewDemuxPacket(h.size[i]);
    // A packet that cannot be allocated is left out; the others still follow in order.
    if (!dp) continue;
    if (h.size[i] > 0) std::memcpy(dp->buffer, h.packet[i], std::size_t(h.size[i]));
    AddStreamPacket(ds, dp);
  }
}
