// Random payloads to the codec library's decoders, one codec per input: packets split by a
// length byte, then the end-of-stream drain; every picture handed out lies in its planes.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include "codecs/video/CodecDecodeParam.h"
#include "outside/libcodec/VideoDecoder.h"

namespace {
// The first input byte, taken modulo the table's length, picks one of these ids, so each byte
// value selects an entry.
const std::uint32_t kIds[] = {1, 2, 5, 8, 13, 17, 18, 19, 22, 28, 31, 72, 73, 92, 93, 142, 0x48323635, 0x30395056};

void touch(const TCodecDecodeParam& p) {
  volatile std::uint8_t sink = 0;
  // Reads the last visible pixel of the first plane: at 64x48 with a line size of 64 that is
  // offset 47 * 64 + 63 = 3071.
  if (p.data[0] && p.nWidth > 0 && p.nHeight > 0 && p.linesize[0] > 0)
    sink = sink ^ p.data[0][std::ptrdiff_t(p.nHeight - 1) * p.linesize[0] + p.nWidth - 1];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t id = kIds[data[0] % (sizeof kIds / sizeof kIds[0])];
  TLibVideoDecoder* d = TLibVideoDecoder::Open(id, 64, 48, 0, nullptr, 0, nullptr);
  if (!d) return 0;
  std::size_t pos = 1;
  int packets = 0;
  while (pos < size && packets < 64) {
    // A length byte of 3 asks for 25 bytes, cut to what is left; one in the last position gives an
    // empty packet.
    const std::size_t n = std::min<std::size_t>(size - pos - 1, data[pos] * 8u + 1);
    if (pos + 1 + n > size) break;
    TCodecDecodeParam p{};
    p.nSize = sizeof p;
    p.pSource = data + pos + 1;
    p.cSource = std::uint32_t(n);
    p.rtStart = packets * 400000;
    p.rtStop = kNoTime;
    // Clearing the source after a picture makes further calls fetch more output without feeding
    // the same packet twice.
    while (d->Process(&p) == 0) {
      touch(p);
      p.pSource = nullptr;
      p.cSource = 0;
    }
    pos += 1 + n;
    ++packets;
  }
  TCodecDecodeParam drain{};
  drain.nSize = sizeof drain;
  drain.vReserved[0] = kCodecDecodeDrain;
  for (int i = 0; i < 64 && d->Process(&drain) == 0; ++i) touch(drain);
  delete d;
  return 0;
}
