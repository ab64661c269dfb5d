// Random payloads to the codec library's audio decoders, one codec per input, in packets cut by
// length bytes, then the drain; the output never passes the area it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "outside/libcodec/AudioDecoder.h"
#include "platform/dshow/DShowTypes.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {
// Four leading bytes pick a codec id from this table and shape a wave format for Open; a null
// decoder ends the run. The remaining bytes go to Process as length-prefixed packets, at most 64,
// and a final drain call follows before the decoder is deleted.
const std::uint32_t kIds[] = {0x15000, 0x15001, 0x15002, 0x15003, 0x15004, 0x15005, 0x15007, 0x15008, 0x1500C,
                              0x15010, 0x15029, 0x1502D, 0x1501D, 0x11001, 0x11006, 0x12000, 0x15014, 0x10006};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  WAVEFORMATEX wf{};
  wf.wFormatTag = 0xFF;
  wf.nChannels = WORD(1 + data[1] % 8);
  wf.nSamplesPerSec = 8000u * (1 + data[2] % 12);
  wf.nBlockAlign = WORD(1 + data[3] * 4);
  wf.wBitsPerSample = 16;
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Audio;
  mt.formattype = FORMAT_WaveFormatEx;
  mt.cbFormat = sizeof wf;
  mt.pbFormat = reinterpret_cast<BYTE*>(&wf);
  TLibAudioDecoder* d = TLibAudioDecoder::Open(kIds[data[0] % (sizeof kIds / sizeof kIds[0])], &mt);
  if (!d) return 0;
  std::vector<std::uint8_t> out(4096 + 7);
  size_t pos = 4;
  for (int packets = 0; pos < size && packets < 64; ++packets) {
    // The subtraction can't wrap because pos < size. A length byte of 10 asks for 41 bytes, cut to
    // what is left; a length byte at the very end gives an empty packet.
    const size_t n = std::min<size_t>(size - pos - 1, data[pos] * 4u + 1);
    if (pos + 1 + n > size) break;
    TCodecDecodeParam p{};
    p.nSize = sizeof p;
    p.pSource = data + pos + 1;
    p.cSource = std::uint32_t(n);
    p.pDecode = out.data();
    p.cDecode = std::int32_t(out.size() - 7);  // an odd area
    d->Process(&p);
    if (p.used_bytes < 0 || p.used_bytes > p.cDecode) std::abort();
    pos += 1 + n;
  }
  TCodecDecodeParam drain{};
  drain.nSize = sizeof drain;
  drain.vReserved[0] = kCodecDecodeDrain;
  drain.pDecode = out.data();
  // The drain is offered far less than the buffer holds, so the check below measures against this
  // stated limit, not the real size.
  drain.cDecode = 100;
  d->Process(&drain);
  if (drain.used_bytes > 100) std::abort();
  delete d;
  return 0;
}
