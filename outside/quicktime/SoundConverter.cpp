// The sound converter over the general codec library's audio decoder: one conversion is one
// packet of the compressed stream (the converter asks for whole input samples by counting frames
// of one byte), decoded to interleaved 16-bit PCM.
#include <QString>
#include <cstring>
#include <memory>
#include <vector>
#include "codecs/video/CodecDecodeParam.h"
#include "outside/libcodec/AudioDecoder.h"
#include "outside/quicktime/QuickTimeModules.h"
#include "outside/quicktime/QuickTimeRecords.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/win32/Library.h"

namespace {

constexpr std::int32_t kNoErr = 0, kBadFormat = -206, kParamErr = -50;
constexpr std::size_t kMaxAtoms = 64 * 1024;

// The codec library's ids: QuickTime's codecs (the subtype picks one) and QCELP.
constexpr std::uint32_t kQuickTimeCodecId = 0x250007, kQcelpCodecId = 0x250008;

struct TConverter {
  TSoundComponentData in{}, out{};
  const char* subtype = nullptr;
  std::vector<std::uint8_t> extra;
  std::unique_ptr<TLibAudioDecoder> decoder;
};

// The subtype the codec library knows the format by; nil for one it does not take.
const char* subtypeOf(std::uint32_t format) {
  switch (format) {
    case QTFourCC("QDM2"): return "QDM2";
    case QTFourCC("QDMC"): return "QDMC";
    case QTFourCC("Qclp"): return "Qclp";
    case QTFourCC("ALAC"):
    case QTFourCC("alac"): return "ALAC";
    default: return nullptr;
  }
}

std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

std::int32_t initializeQTML(std::int32_t) { return kNoErr; }
void terminateQTML() {}

std::int32_t converterOpen(const TSoundComponentData* in, const TSoundComponentData* out, TSoundConverter* converter) {
  if (!in || !out || !converter || out->format != QTFourCC("NONE") || out->sampleSize != 16) return kParamErr;
  const char* subtype = subtypeOf(in->format);
  if (!subtype || !in->numChannels || in->numChannels > 8 || !in->sampleRate) return kBadFormat;
  auto* c = new TConverter;
  c->in = *in, c->out = *out, c->subtype = subtype;
  *converter = c;
  return kNoErr;
}

std::int32_t converterClose(TSoundConverter converter) {
  delete static_cast<TConverter*>(converter);
  return kNoErr;
}

// The atoms up to the empty one that ends them; for Apple Lossless only its own 'alac' atom,
// which is what the decoder reads.
std::int32_t setInfo(TSoundConverter converter, std::uint32_t selector, const void* info) {
  auto* c = static_cast<TConverter*>(converter);
  if (!c || !info) return kParamErr;
  if (selector != QTFourCC("wave")) return kNoErr;
  const auto* p = static_cast<const std::uint8_t*>(info);
  std::size_t at = 0;
  c->extra.clear();
  for (;;) {
    if (at + 8 > kMaxAtoms) break;
    const std::uint32_t size = be32(p + at);
    if (size < 8 || at + size > kMaxAtoms) break;
    if (std::strcmp(c->subtype, "ALAC") == 0 && std::memcmp(p + at + 4, "alac", 4) == 0) {
      c->extra.assign(p + at, p + at + size);
      return kNoErr;
    }
    at += size;
  }
  if (std::strcmp(c->subtype, "ALAC") != 0) c->extra.assign(p, p + at);
  return kNoErr;
}

bool openDecoder(TConverter* c) {
  if (c->decoder) return true;
  WAVEFORMATEX wf{};
  wf.nChannels = c->in.numChannels;
  wf.nSamplesPerSec = c->in.sampleRate;
  wf.wBitsPerSample = c->in.sampleSize;
  const std::uint32_t subtype = MAKEFOURCC(c->subtype[0], c->subtype[1], c->subtype[2], c->subtype[3]);
  const bool qcelp = std::strcmp(c->subtype, "Qclp") == 0;
  c->decoder.reset(TLibAudioDecoder::Open(qcelp ? kQcelpCodecId : kQuickTimeCodecId, subtype, wf, c->extra.data(), c->extra.size()));
  return c->decoder != nullptr;
}

std::int32_t beginConversion(TSoundConverter converter) {
  auto* c = static_cast<TConverter*>(converter);
  return c && openDecoder(c) ? kNoErr : kBadFormat;
}

// Frames of one byte: the caller converts what it holds, one input sample, at once.
std::int32_t getBufferSizes(TSoundConverter converter, std::uint32_t target, std::uint32_t* frames,
                            std::uint32_t* inBytes, std::uint32_t* outBytes) {
  auto* c = static_cast<TConverter*>(converter);
  if (!c || !frames || !inBytes || !outBytes) return kParamErr;
  *frames = *inBytes = target ? target : 1;
  *outBytes = *frames * 2u * c->in.numChannels;
  return kNoErr;
}

// What does not fit the caller's area comes out with the next conversion.
std::int32_t convertBuffer(TSoundConverter converter, const void* input, std::uint32_t inputFrames, void* output,
                           std::uint32_t* outputFrames, std::uint32_t* outputBytes) {
  auto* c = static_cast<TConverter*>(converter);
  if (!c || !output || !outputFrames || !outputBytes || (!input && inputFrames)) return kParamErr;
  *outputFrames = *outputBytes = 0;
  if (!openDecoder(c)) return kBadFormat;
  TCodecDecodeParam p{};
  p.nSize = sizeof p;
  p.pSource = static_cast<const std::uint8_t*>(input);
  p.cSource = inputFrames;
  p.rtStart = p.rtStop = kNoTime;
  p.pDecode = static_cast<std::uint8_t*>(output);
  p.cDecode = std::int32_t(kQTMaxConvertOutput);
  c->decoder->Process(&p);  // a damaged packet gives no sound
  if (p.used_bytes <= 0 || p.Channel != c->in.numChannels) return kNoErr;
  *outputBytes = std::uint32_t(p.used_bytes);
  *outputFrames = *outputBytes / (2u * c->in.numChannels);
  return kNoErr;
}

std::int32_t endConversion(TSoundConverter converter, void*, std::uint32_t* frames, std::uint32_t* bytes) {
  if (frames) *frames = 0;
  if (bytes) *bytes = 0;
  return converter ? kNoErr : kParamErr;
}

}  // namespace

void RegisterQuickTimeModules() {
  static const bool done = [] {
    RegisterVirtualModule(QStringLiteral("QuickTime.qts"), {});
    RegisterVirtualModule(QStringLiteral("qtmlClient.dll"),
                          {{"InitializeQTML", ExportAddress(&initializeQTML)},
                           {"TerminateQTML", ExportAddress(&terminateQTML)},
                           {"SoundConverterOpen", ExportAddress(&converterOpen)},
                           {"SoundConverterClose", ExportAddress(&converterClose)},
                           {"SoundConverterSetInfo", ExportAddress(&setInfo)},
                           {"SoundConverterGetBufferSizes", ExportAddress(&getBufferSizes)},
                           {"SoundConverterConvertBuffer", ExportAddress(&convertBuffer)},
                           {"SoundConverterEndConversion", ExportAddress(&endConversion)},
                           {"SoundConverterBeginConversion", ExportAddress(&beginConversion)}});
    return true;
  }();
  (void)done;
}
