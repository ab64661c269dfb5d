// Random format blocks, Ogg pages and bare packets to the Vorbis wrapper: its header search,
// page pump and channel mapping stay inside the buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "codecs/audio/VorbisCodecAudio.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (RegisterAudioLibraryModules(), true);
  (void)registered;
  if (size < 4) return 0;
  // Byte 0: the format tag's family; byte 1: how much of the rest is the format block's extra.
  static const WORD kTags[] = {0x566F, 0x674F, 0x6750, 0x6751, 0x6770};
  const size_t extra = std::min<size_t>(size - 2, data[1] * 4u);
  std::vector<std::uint8_t> block(sizeof(WAVEFORMATEX) + extra);
  WAVEFORMATEX wf{};
  wf.wFormatTag = kTags[data[0] % 5];
  wf.nChannels = WORD(1 + (data[0] >> 4) % 2);
  wf.nSamplesPerSec = 44100;
  wf.nAvgBytesPerSec = 16000;
  wf.cbSize = WORD(extra);
  std::memcpy(block.data(), &wf, sizeof wf);
  std::memcpy(block.data() + sizeof wf, data + 2, extra);
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Audio;
  mt.formattype = FORMAT_WaveFormatEx;
  mt.pbFormat = block.data();
  mt.cbFormat = ULONG(block.size());
  TVorbisCodecAudio w;
  w.init(QStringLiteral("OggVorbis.dll"), 0x15005, &mt);
  std::vector<std::uint8_t> out(4096);
  const std::uint8_t* p = data + 2 + extra;
  const size_t left = size - 2 - extra;
  for (size_t at = 0; at < left;) {
    const size_t n = std::min<size_t>(left - at, 1 + p[at] * 8u);
    std::vector<std::uint8_t> exact(p + at, p + at + n);
    std::int32_t got = 0;
    w.decode(nullptr, exact.data(), std::uint32_t(n), out.data(), std::uint32_t(out.size()), got);
    if (got < 0 || size_t(got) > out.size()) std::abort();
    at += n;
  }
  std::int32_t got = 0;
  w.drain(out.data(), std::uint32_t(out.size()), got);
  if (got < 0 || size_t(got) > out.size()) std::abort();
  return 0;
}
