// Random bytes, cut anywhere, to libmad, libdca and the IMA4 decoder through their wrappers,
// and walked with the frame headers: no read or write leaves the buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "audio/decoder/AudioFrameHeaders.h"
#include "codecs/audio/LibDTSCodecAudio.h"
#include "codecs/audio/LibMadCodecAudio.h"
#include "codecs/audio/SpeechAudioCodecs.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "outside/audiolibs/AudioLibraryModules.h"

// The same bytes are used twice: the AC-3 and DTS header parsers try each offset, then three
// decoder wrappers in turn get the whole input in chunks, followed by a drain. A wrapper whose
// init fails is skipped. Input is read from an exactly sized copy, and a negative length or an
// output count beyond the buffer aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (RegisterAudioLibraryModules(), true);
  (void)registered;
  std::vector<std::uint8_t> exact(data, data + size);
  // Both parsers get at least 14 readable bytes: 20 bytes of input allow offsets 0 to 6. Adding to
  // pos avoids the wrap that size - 14 would have on short input.
  for (size_t pos = 0; pos + 14 <= exact.size(); ++pos) {
    const TAudioFrameInfo a = ParseAC3Header(exact.data() + pos), d = ParseDTSHeader(exact.data() + pos);
    if (a.length < 0 || d.length < 0) std::abort();
  }
  std::vector<std::uint8_t> out(65536);
  WAVEFORMATEX wf{};
  wf.wFormatTag = 0x6D69;
  wf.nChannels = WORD(1 + size % 2);
  wf.nSamplesPerSec = 44100;
  AM_MEDIA_TYPE ima{};
  ima.majortype = MEDIATYPE_Audio;
  ima.formattype = FORMAT_WaveFormatEx;
  ima.pbFormat = reinterpret_cast<BYTE*>(&wf);
  ima.cbFormat = sizeof wf;
  // All three are built afresh each round, though one is used, so no decoder state passes between
  // rounds.
  for (int which = 0; which < 3; ++which) {
    TLibMadCodecAudio mad;
    TLibDTSCodecAudio dts;
    TADPCMAudioCodec adpcm;
    TBaseAudioCodec* wrappers[3] = {&mad, &dts, &adpcm};
    TBaseAudioCodec& w = *wrappers[which];
    static const char* kLibraries[3] = {"libmad.dll", "LibDTS.dll", "BuiltIn"};
    static const std::uint32_t kIds[3] = {0x15001, 0x15004, 0x11000};
    if (!w.init(QString::fromLatin1(kLibraries[which]), kIds[which], which == 2 ? &ima : nullptr)) continue;
    for (size_t at = 0; at < size;) {
      // Chunks run from 1 to 200 bytes and include their size byte: 250 gives 51.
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
