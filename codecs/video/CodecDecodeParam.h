#pragma once
// The parameter block of the codec library's decode calls, shared by the video and audio
// wrappers and by the library itself. Both sides are built here, so the size is our own:
// nSize is sizeof(TCodecDecodeParam).
#include <cstdint>

// The no-time value of every decoder time field.
inline constexpr std::int64_t kNoTime = INT64_MIN;

// Flags in TCodecDecodeParam::vReserved[0].
inline constexpr std::uint32_t kCodecDecodeDrain = 1;  // no data: hand out what the decoder holds
inline constexpr std::uint32_t kCodecDecodeTimeIsDts = 2;  // rtStart is the payload's decode time
// The caller takes 10-bit 4:2:0 pictures as they are (kPixFmtYUV420P10) and brings them to 8 bits
// itself, where it copies them anyway.
inline constexpr std::uint32_t kCodecDecodeTakesDeep = 4;

struct TCodecDecodeParam {
  std::uint32_t nSize;
  const std::uint8_t* pSource;
  std::uint32_t cSource;
  std::int32_t IsSyncPoint;
  std::int64_t rtAvrTimePerFrame;
  std::int64_t rtStart, rtStop;
  void* qscale_table;
  std::int32_t qstride;
  std::int32_t qscale_type;
  std::int32_t got_picture, used_bytes;
  std::int32_t nWidth, nHeight;
  std::int32_t num, den;
  std::int32_t pix_fmt, frame_type, field_type;
  std::uint8_t* data[8];
  std::int32_t linesize[8];
  std::uint32_t vReserved[64];
  std::int32_t Channel, SampleRate, FrameByte;
  std::uint8_t* pDecode;
  std::int32_t cDecode;
  std::uint32_t aReserved[65];
};

// Picture formats the library reports (its numbering; 0 is the only one used unconverted).
enum TCodecPixFmt : std::int32_t {
  kPixFmtYUV420P = 0,
  kPixFmtYUV422P = 4,
  kPixFmtYUV444P = 5,
  kPixFmtYUV410P = 6,
  kPixFmtYUV411P = 7,
  kPixFmtGray8 = 8,
  kPixFmtYUV420P10 = 62,  // little-endian, two bytes a sample; only with kCodecDecodeTakesDeep
};

struct AM_MEDIA_TYPE;

// The library's video decode entry points (plain C calls).
extern "C" {
using TCodec_DecodeInit = void* (*)(std::uint32_t codecId, std::int32_t width, std::int32_t height,
                                    std::uint32_t fourcc, const std::uint8_t* header, std::int32_t headerLength,
                                    const AM_MEDIA_TYPE* mt, void* reserved);
using TCodec_DecodeAccel = std::int32_t (*)(void* ctx, std::int32_t threads, std::int32_t dxva, std::int32_t vendor,
                                            std::int32_t device, std::uint32_t driverLow, std::uint32_t driverHigh);
using TCodec_DecodeProcess = std::int32_t (*)(void* ctx, TCodecDecodeParam* param);
using TCodec_DecodeSeek = void (*)(void* ctx);
using TCodec_DecodeFlush = void (*)(void* ctx, std::int64_t start, std::int64_t stop, double rate);
using TCodec_DecodeFree = void (*)(void* ctx);
}
