// The library's decode entry points, for video and audio alike.
#include <exception>
#include "codecs/video/CodecDecodeParam.h"
#include "outside/libcodec/AudioDecoder.h"
#include "outside/libcodec/AudioEncoder.h"
#include "outside/libcodec/CodecIds.h"
#include "outside/libcodec/VideoDecoder.h"
#include "outside/libcodec/VideoEncoder.h"

#define ZUV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
TLibDecoder* decoder(void* ctx) { return static_cast<TLibDecoder*>(ctx); }
}  // namespace

ZUV_EXPORT void* Codec_DecodeInit(std::uint32_t codecId, std::int32_t width, std::int32_t height, std::uint32_t fourcc,
                                  const std::uint8_t* header, std::int32_t headerLength, const AM_MEDIA_TYPE* mt,
                                  void*) {
  try {
    if (IsAudioCodecId(codecId)) return static_cast<TLibDecoder*>(TLibAudioDecoder::Open(codecId, mt));
    return static_cast<TLibDecoder*>(TLibVideoDecoder::Open(codecId, width, height, fourcc, header, headerLength, mt));
  } catch (const std::exception&) {
    return nullptr;
  }
}

// With the hardware flag an H.264 or VC-1 decoder turns on its parser for the accelerator and
// answers 2; other codecs answer 0 (software). Without the flag the parser goes. The thread count
// is taken in both cases.
ZUV_EXPORT std::int32_t Codec_DecodeAccel(void* ctx, std::int32_t threads, std::int32_t dxva, std::int32_t,
                                          std::int32_t, std::uint32_t, std::uint32_t) {
  if (!ctx) return -1;
  try {
    decoder(ctx)->SetThreadCount(threads);
    auto* video = dynamic_cast<TLibVideoDecoder*>(decoder(ctx));
    if (!video) return 0;
    if (!dxva) {
      video->SetAccel(false);
      return 0;
    }
    return video->SetAccel(true) ? 2 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

ZUV_EXPORT std::int32_t Codec_DecodeProcess(void* ctx, TCodecDecodeParam* param) {
  if (!ctx || !param || param->nSize != sizeof(TCodecDecodeParam)) return -1;
  try {
    return decoder(ctx)->Process(param);
  } catch (const std::exception&) {
    return -1;
  }
}

// Reopens an audio decoder for another codec id or input type (an open video decoder stays).
ZUV_EXPORT void Codec_DecodeReInit(void* ctx, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  if (!ctx) return;
  try {
    decoder(ctx)->ReInit(codecId, mt);
  } catch (const std::exception&) {
  }
}

ZUV_EXPORT void Codec_DecodeSeek(void* ctx) {
  if (ctx) decoder(ctx)->Flush();
}

ZUV_EXPORT void Codec_DecodeFlush(void* ctx, std::int64_t, std::int64_t, double) {
  if (ctx) decoder(ctx)->Flush();
}

ZUV_EXPORT void Codec_DecodeFree(void* ctx) { delete decoder(ctx); }

// The encoder block: 72 bytes of 32-bit fields, the codec id at 4; for audio the channel count
// at 56, the rate at 60 and the bit rate at 64; for pictures the fields of TVideoEncodeParams.
ZUV_EXPORT void* Codec_EncodeInit(const std::uint32_t* block) {
  if (!block || block[0] != 72) return nullptr;
  try {
    if (IsAudioCodecId(block[1]))
      return static_cast<TLibEncoder*>(TLibAudioEncoder::Open(block[1], int(block[14]), int(block[15]), int(block[16])));
    TVideoEncodeParams p;
    return TVideoEncodeParams::Read(block, p) ? static_cast<TLibEncoder*>(TLibVideoEncoder::Open(p)) : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// One call for both kinds, the arguments read by the encoder's kind:
//   sound:    (ctx, out, -, -, bytes of PCM, PCM, -, -): one frame of interleaved 16-bit PCM, into
//             the area an S/PDIF burst leaves behind its header (6136 bytes);
//   pictures: (ctx, Y, U, V, stride, out, out size, int* key): one picture, or none to drain.
// The encoded bytes.
ZUV_EXPORT std::int32_t Codec_EncodeProcess(void* ctx, std::uint8_t* a2, std::uintptr_t a3, std::uintptr_t a4,
                                            std::uintptr_t a5, std::uint8_t* a6, std::intptr_t a7, std::intptr_t a8) {
  auto* e = static_cast<TLibEncoder*>(ctx);
  if (!e) return 0;
  try {
    if (!e->IsVideo()) return static_cast<TLibAudioEncoder*>(e)->Encode(a6, std::uint32_t(a5), a2, 6144 - 8);
    bool key = false;
    const int n = static_cast<TLibVideoEncoder*>(e)->Encode(a2, reinterpret_cast<const std::uint8_t*>(a3),
                                                            reinterpret_cast<const std::uint8_t*>(a4), int(a5), a6,
                                                            int(a7), key);
    if (auto* flag = reinterpret_cast<std::int32_t*>(a8)) *flag = key ? 1 : 0;
    return n;
  } catch (const std::exception&) {
    return 0;
  }
}

ZUV_EXPORT void Codec_EncodeFree(void* ctx) { delete static_cast<TLibEncoder*>(ctx); }
