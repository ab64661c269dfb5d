// Random bytes, cut anywhere, to libmad and libdca through their wrappers, and walked with the
// frame headers: no read or write leaves the buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "audio/decoder/AudioFrameHeaders.h"
#include "codecs/audio/LibDTSCodecAudio.h"
#include "codecs/audio/LibMadCodecAudio.h"
#include "outside/audiolibs/AudioLibraryModules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (RegisterAudioLibraryModules(), true);
  (void)registered;
  std::vector<std::uint8_t> exact(data, data + size);
  for (size_t pos = 0; pos + 14 <= exact.size(); ++pos) {
    const TAudioFrameInfo a = ParseAC3Header(exact.data() + pos), d = ParseDTSHeader(exact.data() + pos);
    if (a.length < 0 || d.length < 0) std::abort();
  }
  std::vector<std::uint8_t> out(65536);
  for (int which = 0; which < 2; ++which) {
    TLibMadCodecAudio mad;
    TLibDTSCodecAudio dts;
    TBaseAudioCodec& w = which ? static_cast<TBaseAudioCodec&>(dts) : mad;
    if (!w.init(which ? QStringLiteral("LibDTS.dll") : QStringLiteral("libmad.dll"), which ? 0x15004 : 0x15001, nullptr))
      continue;
    for (size_t at = 0; at < size;) {
      const size_t n = std::min<size_t>(size - at, 1 + data[at] % 200);
      std::int32_t got = 0;
      w.decode(nullptr, exact.data() + at, std::uint32_t(n), out.data(), std::uint32_t(out.size()), got);
      if (got < 0 || size_t(got) > out.size()) std::abort();
      at += n;
    }
    std::int32_t got = 0;
    w.drain(out.data(), std::uint32_t(out.size()), got);
  }
  return 0;
}
