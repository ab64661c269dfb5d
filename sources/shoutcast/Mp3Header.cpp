#include "sources/shoutcast/Mp3Header.h"
#include <sys/socket.h>
#include "sources/url/MiniTCPIPClient.h"

namespace {
// Layer III bit rates in kbit/s; index 0 (free format) counts as 1.
constexpr std::uint32_t kMpeg1Rates[16] = {1, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::uint32_t kMpeg2Rates[16] = {1, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr std::uint32_t kFrequencies[4][4] = {
    {11025, 12000, 8000, 0}, {0, 0, 0, 0}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};
}  // namespace

bool TMP3Hdr::Decode(const std::uint8_t* b) {
  sync = std::uint16_t(((b[0] << 4) | (b[1] >> 4) | 1) & 0xFFF);
  version = (b[1] >> 3) & 3;
  layer = std::uint8_t(4 - ((b[1] >> 1) & 3));
  bitrate = 1000 * ((version & 1) ? kMpeg1Rates : kMpeg2Rates)[b[2] >> 4];
  freq = kFrequencies[version][(b[2] >> 2) & 3];
  channels = (b[3] >> 6) == 3 ? 1 : 2;
  framesize = freq ? ((version & 1) ? 144 : 72) * bitrate / freq + ((b[2] >> 1) & 1) : 0;
  return sync == 0xFFF && layer == 3 && bitrate != 0 && freq != 0;
}

bool TMP3Hdr::ExtractHeader(TMiniTCPIPClient& Socket) {
  std::uint8_t b[4] = {};
  // Waits for all four: a header split over two packets is still one header.
  return Socket.Read(b, 4, MSG_PEEK | MSG_WAITALL) == 4 && Decode(b);
}
