// An ACM codec for the tests: G.711 mu-law to 16-bit PCM. Like frame-based codecs it converts
// whole blocks only (64 bytes) and leaves the rest of a buffer unconsumed.
#include <cstring>
#include "platform/dshow/InstallableDriver.h"

namespace {
constexpr WORD kMuLaw = 7;
constexpr DWORD kBlock = 64;

// Mu-law bytes are stored inverted, so all bits are flipped first. 0xFF becomes 0 and gives (0 +
// 0x84) - 0x84 = 0. 0x00 becomes 0xFF, with sign set, exponent 7 and mantissa 15: (120 + 132) << 7
// = 32256, less 132 is 32124, returned as -32124.
std::int16_t decode(std::uint8_t u) {
  u = ~u;
  const int sign = u & 0x80, exponent = (u >> 4) & 7, mantissa = u & 0x0F;
  int sample = ((mantissa << 3) + 0x84) << exponent;
  sample -= 0x84;
  return std::int16_t(sign ? -sample : sample);
}

// Channels and rate must agree because the conversion works sample by sample and neither mixes nor
// resamples. A missing format on either side counts as not convertible.
bool convertible(const WAVEFORMATEX* src, const WAVEFORMATEX* dst) {
  return src && dst && src->wFormatTag == kMuLaw && dst->wFormatTag == 1 && dst->wBitsPerSample == 16 &&
         src->nChannels == dst->nChannels && src->nSamplesPerSec == dst->nSamplesPerSec;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) LRESULT DriverProc(DWORD_PTR, HDRVR, UINT msg, LPARAM p1, LPARAM p2) {
  switch (msg) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_CLOSE:
      return 1;
    case DRV_OPEN: {
      const auto* open = reinterpret_cast<const ACMDRVOPENDESCW*>(p2);
      // Any nonzero value means the driver opened. One fixed value is enough, since no state is
      // kept per instance.
      return open && open->fccType == ACMDRIVERDETAILS_FCCTYPE_AUDIOCODEC ? 7 : 0;
    }
    case ACMDM_DRIVER_DETAILS: {
      auto* d = reinterpret_cast<ACMDRIVERDETAILSW*>(p1);
      d->fdwSupport = ACMDRIVERDETAILS_SUPPORTF_CODEC;
      d->cFormatTags = 2;
      return 0;
    }
    case ACMDM_FORMATTAG_DETAILS: {
      auto* t = reinterpret_cast<ACMFORMATTAGDETAILSW*>(p1);
      // Valid indexes are 0 (PCM) and 1 (mu-law), in step with the cFormatTags of 2 reported
      // above.
      if (t->dwFormatTagIndex > 1) return 1;
      t->dwFormatTag = t->dwFormatTagIndex == 0 ? 1 : kMuLaw;
      t->fdwSupport = ACMDRIVERDETAILS_SUPPORTF_CODEC;
      return 0;
    }
    case ACMDM_STREAM_OPEN: {
      const auto* s = reinterpret_cast<const ACMDRVSTREAMINSTANCE*>(p1);
      return convertible(s->pwfxSrc, s->pwfxDst) ? 0 : 512;  // ACMERR_NOTPOSSIBLE
    }
    case ACMDM_STREAM_PREPARE:
    case ACMDM_STREAM_UNPREPARE:
    case ACMDM_STREAM_CLOSE:
      return 0;
    case ACMDM_STREAM_CONVERT: {
      auto* h = reinterpret_cast<ACMDRVSTREAMHEADER*>(p2);
      // Each source byte needs two output bytes. With 200 bytes of input and room for 300, n is
      // min(200, 150) = 150 and is then cut to 128.
      DWORD n = std::min(h->cbSrcLength, h->cbDstLength / 2);
      n -= n % kBlock;
      auto* out = reinterpret_cast<std::int16_t*>(h->pbDst);
      for (DWORD i = 0; i < n; ++i) out[i] = decode(h->pbSrc[i]);
      // Reports what was really used, 128 in and 256 out in that example; the caller has to offer
      // the other 72 bytes again.
      h->cbSrcLengthUsed = n;
      h->cbDstLengthUsed = n * 2;
      return 0;
    }
    default:
      return 0;
  }
}
