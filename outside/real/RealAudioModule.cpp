// The RealAudio codec libraries ("14_4.dll", "28_8.dll", "cook.dll", "sipr.dll", "atrc.dll",
// "raac.dll") over the general codec library's audio decoder: each block the caller hands over
// is cut into the packets the decoder takes and comes back as interleaved PCM at the caller's
// sample size.
#include <QString>
#include <algorithm>
#include <string>
#include <cstring>
#include <memory>
#include <vector>
#include "codecs/video/CodecDecodeParam.h"
#include "outside/libcodec/AudioDecoder.h"
#include "outside/real/RealAudioRecords.h"
#include "outside/real/RealModules.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/win32/Library.h"

namespace {

// Six modules share one set of entry points, and only the opening call differs, because it stamps
// the codec's subtype on the instance. Initialisation checks and stores the caller's parameters
// and works out the packet size, which the flavor call may then replace for Sipr. The library's
// decoder opens lazily inside the first decode, so both calls belong before it, in that order.
// Each decode then cuts the block, decodes the packets into a 16-bit buffer kept in the instance,
// and converts them into the caller's area.
constexpr std::int32_t kOk = 0, kFail = -1;
// The codec library's id for RealAudio; the subtype picks the codec.
constexpr std::uint32_t kRealAudioCodecId = 0x25000A;

struct TRADecoder {
  const char* subtype = "";
  TRADecoderParams params{};
  std::vector<std::uint8_t> extra;
  std::uint32_t blockAlign = 0;  // bytes per packet; 0: a block is one packet
  std::unique_ptr<TLibAudioDecoder> decoder;
  std::vector<std::uint8_t> pcm;  // one packet's 16-bit output
};

// The caller passes no codec name, so each subtype gets its own instantiation with its own address
// to export. The instance is the caller's until closeCodec deletes it.
template <const char* Subtype>
std::int32_t openCodec2(void** instance, const char*) {
  if (!instance) return kFail;
  auto* d = new TRADecoder;
  d->subtype = Subtype;
  *instance = d;
  return kOk;
}

std::int32_t initDecoder(void* instance, const TRADecoderParams* params) {
  auto* d = static_cast<TRADecoder*>(instance);
  if (!d || !params || params->channels == 0 || params->channels > 8 || params->sampleRate == 0) return kFail;
  // Only these sizes pass, so putSamples can rely on whole bytes and on a shift of 0, 8 or 16
  // bits.
  if (params->bitsPerSample != 8 && params->bitsPerSample != 16 && params->bitsPerSample != 24 &&
      params->bitsPerSample != 32)
    return kFail;
  d->params = *params;
  // With a null pointer the stated length is ignored and the codec data stays empty.
  d->extra.assign(params->extra, params->extra + (params->extra ? params->extraLength : 0));
  const std::string s(d->subtype);
  // RealAudio's AAC codec data begins with a type byte before the decoder configuration.
  if (s == "RAAC" && !d->extra.empty()) d->extra.erase(d->extra.begin());
  // RAAC matches no branch and keeps 0, so its whole block is one packet.
  if (s == "14_4") d->blockAlign = 20;
  else if (s == "28_8") d->blockAlign = params->codedFrameSize;
  else if (s == "COOK" || s == "ATRC") d->blockAlign = params->subPacketSize ? params->subPacketSize : params->codedFrameSize;
  // Sipr's packet size comes with its flavor; without one the caller's block size stands.
  else if (s == "SIPR") d->blockAlign = params->subPacketSize;
  return s == "28_8" && d->blockAlign == 0 ? kFail : kOk;
}

// Only Sipr heeds the flavor; the others accept any value. It must follow initDecoder, which
// overwrites the packet size. A flavor above 3 is refused and leaves the size as it was.
std::int32_t setFlavor(void* instance, std::uint16_t flavor) {
  auto* d = static_cast<TRADecoder*>(instance);
  if (!d) return kFail;
  if (std::strcmp(d->subtype, "SIPR") == 0) {
    static const std::uint32_t kSiprBlocks[] = {29, 19, 37, 20};
    if (flavor > 3) return kFail;
    d->blockAlign = kSiprBlocks[flavor];
  }
  return kOk;
}

// Opened at the first block, once the flavor is known.
bool open(TRADecoder* d) {
  if (d->decoder) return true;
  WAVEFORMATEX wf{};
  wf.nChannels = d->params.channels;
  wf.nSamplesPerSec = d->params.sampleRate;
  // The decoder is asked for 16 bits whatever the caller wants; putSamples makes up the
  // difference.
  wf.wBitsPerSample = 16;
  wf.nBlockAlign = WORD(d->blockAlign);
  // Every registered subtype has four characters, so all four indexes are valid.
  const std::uint32_t subtype = MAKEFOURCC(d->subtype[0], d->subtype[1], d->subtype[2], d->subtype[3]);
  d->decoder.reset(TLibAudioDecoder::Open(kRealAudioCodecId, subtype, wf, d->extra.data(), d->extra.size()));
  return d->decoder != nullptr;
}

// 16-bit samples widened or narrowed to the caller's size.
std::size_t putSamples(const std::int16_t* s, std::size_t count, int bits, std::uint8_t* out) {
  for (std::size_t i = 0; i < count; ++i) {
    // 8-bit output is unsigned with silence at 128: -32768 gives 0, and 0 gives 128. Wider output
    // is signed, low byte first: at 24 bits a sample of 1 becomes 256, written as 0, 1, 0.
    const std::int32_t v = bits == 8 ? (s[i] >> 8) + 128 : std::int32_t(s[i]) << (bits - 16);
    for (int b = 0; b < bits / 8; ++b) *out++ = std::uint8_t(std::uint32_t(v) >> (8 * b));
  }
  return count * std::size_t(bits / 8);
}

std::int32_t decode(void* instance, const std::uint8_t* block, std::uint32_t length, std::uint8_t* out,
                    std::uint32_t* outBytes, std::int32_t) {
  auto* d = static_cast<TRADecoder*>(instance);
  if (!d || !out || !outBytes || (!block && length)) return kFail;
  *outBytes = 0;
  if (!open(d)) return kFail;
  const std::uint32_t piece = d->blockAlign > 0 ? d->blockAlign : length;
  const int bits = d->params.bitsPerSample;
  d->pcm.resize(kRAMaxDecodeOutput);
  bool took = false;
  // A 60-byte block with 20-byte packets is decoded at 0, 20 and 40; a tail shorter than a packet
  // is left out. A piece of 0, from an empty block, skips the loop, which would otherwise never
  // advance.
  for (std::uint32_t at = 0; piece && at + piece <= length; at += piece) {
    TCodecDecodeParam p{};
    p.nSize = sizeof p;
    p.pSource = block + at;
    p.cSource = piece;
    p.rtStart = p.rtStop = kNoTime;
    p.pDecode = d->pcm.data();
    p.cDecode = std::int32_t(d->pcm.size());
    took |= d->decoder->Process(&p) == 0;
    // A negative byte count is taken as 0 before the unsigned conversion, where it would become a
    // huge sample count.
    const std::size_t samples = std::size_t(std::max(p.used_bytes, 0)) / 2;
    // A packet with another channel count, or one that would overrun the caller's area, is dropped
    // whole and the loop goes on.
    if (p.Channel != d->params.channels || *outBytes + samples * std::size_t(bits / 8) > kRAMaxDecodeOutput) continue;
    *outBytes += std::uint32_t(putSamples(reinterpret_cast<const std::int16_t*>(d->pcm.data()), samples, bits, out + *outBytes));
  }
  // One accepted packet is enough for success, even if it gave no sound yet.
  return took || *outBytes ? kOk : kFail;
}

std::int32_t flush(void* instance) {
  auto* d = static_cast<TRADecoder*>(instance);
  if (d && d->decoder) d->decoder->Flush();
  return d ? kOk : kFail;
}

// Drops only the decoder. The parameters and codec data stay, so a later decode opens a new one
// from them.
std::int32_t freeDecoder(void* instance) {
  auto* d = static_cast<TRADecoder*>(instance);
  if (d) d->decoder.reset();
  return kOk;
}

std::int32_t closeCodec(void* instance) {
  delete static_cast<TRADecoder*>(instance);
  return kOk;
}

// Reports every property as absent: length 0 and no data.
void* flavorProperty(void*, std::uint16_t, std::uint16_t, std::uint16_t* length) {
  if (length) *length = 0;
  return nullptr;
}

std::int32_t setAccessPath(const char*) { return kOk; }

template <const char* Subtype>
void registerCodec(const char* name) {
  RegisterVirtualModule(QString::fromLatin1(name), {{"RAOpenCodec2", ExportAddress(&openCodec2<Subtype>)},
                                                    {"RAInitDecoder", ExportAddress(&initDecoder)},
                                                    {"RASetFlavor", ExportAddress(&setFlavor)},
                                                    {"RADecode", ExportAddress(&decode)},
                                                    {"RAFlush", ExportAddress(&flush)},
                                                    {"RAFreeDecoder", ExportAddress(&freeDecoder)},
                                                    {"RACloseCodec", ExportAddress(&closeCodec)},
                                                    {"RAGetFlavorProperty", ExportAddress(&flavorProperty)},
                                                    {"RASetDLLAccessPath", ExportAddress(&setAccessPath)}});
}

// Named arrays because a string literal cannot be a template argument. They live as long as the
// program, so instances keep just the pointer.
constexpr char k144[] = "14_4", k288[] = "28_8", kCook[] = "COOK", kSipr[] = "SIPR", kAtrac[] = "ATRC", kAac[] = "RAAC";

}  // namespace

void RegisterRealAudioModules() {
  // The static's initialiser runs once, so repeated calls register nothing again.
  static const bool done = [] {
    registerCodec<k144>("14_4.dll");
    registerCodec<k288>("28_8.dll");
    registerCodec<kCook>("cook.dll");
    registerCodec<kSipr>("sipr.dll");
    registerCodec<kAtrac>("atrc.dll");
    registerCodec<kAac>("raac.dll");
    return true;
  }();
  (void)done;
}
