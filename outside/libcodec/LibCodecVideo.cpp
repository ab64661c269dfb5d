// The library's video decode entry points.
#include <exception>
#include "codecs/video/CodecDecodeParam.h"
#include "outside/libcodec/VideoDecoder.h"

#define ZUV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Valid only for a pointer Codec_DecodeInit returned: void* keeps just the address, so both sides
// must use TLibVideoDecoder*.
TLibVideoDecoder* decoder(void* ctx) { return static_cast<TLibVideoDecoder*>(ctx); }
}  // namespace

ZUV_EXPORT void* Codec_DecodeInit(std::uint32_t codecId, std::int32_t width, std::int32_t height, std::uint32_t fourcc,
                                  const std::uint8_t* header, std::int32_t headerLength, const AM_MEDIA_TYPE* mt,
                                  void*) {
  try {
    // Open gives null for a codec it cannot open, and an exception becomes the same null, so the
    // caller has one failure to test.
    return TLibVideoDecoder::Open(codecId, width, height, fourcc, header, headerLength, mt);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Hardware decoding is not offered: a request for it is answered with software mode 0.
ZUV_EXPORT std::int32_t Codec_DecodeAccel(void* ctx, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          std::uint32_t, std::uint32_t) {
  return ctx ? 0 : -1;
}

// Passes on the answer of Process, 0 with a picture and 1 without one; -1 means a null argument, a
// record of another size or an exception.
ZUV_EXPORT std::int32_t Codec_DecodeProcess(void* ctx, TCodecDecodeParam* param) {
  if (!ctx || !param || param->nSize != sizeof(TCodecDecodeParam)) return -1;
  try {
    return decoder(ctx)->Process(param);
  } catch (const std::exception&) {
    return -1;
  }
}

ZUV_EXPORT void Codec_DecodeSeek(void* ctx) {
  if (ctx) decoder(ctx)->Flush();
}

// The same reset as for a seek; the other arguments are not used.
ZUV_EXPORT void Codec_DecodeFlush(void* ctx, std::int64_t, std::int64_t, double) {
  if (ctx) decoder(ctx)->Flush();
}

// A null context is allowed, as delete ignores it.
ZUV_EXPORT void Codec_DecodeFree(void* ctx) { delete decoder(ctx); }
