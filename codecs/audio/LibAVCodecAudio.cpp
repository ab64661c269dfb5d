/*
 * Binds a codec library's entry points by name and uses them as a decoder when init gets a media
 * type, or as an encoder when it gets none. A decoder is open once init succeeds, while an encoder
 * has no handle until InitEnc is called after init. FMode says which kind FFilter is, and the
 * calls that use the handle check both. Decoding and draining share one path, run, which passes
 * the buffers through FParam and copies the channel count and sample rate back. Exceptions from
 * the codec calls are caught here and become failures or empty results.
 */
#include "codecs/audio/LibAVCodecAudio.h"

#include <cstring>
#include "foundation/baseutils/BaseUtils.h"
#include "platform/win32/Library.h"

// The handle is released before the library, because the free functions are code inside that
// module.
TLibAVCodecAudio::~TLibAVCodecAudio() {
  try {
    if (FHan && FFilter) {
      if (FMode == 1 && Codec_DecodeFree) Codec_DecodeFree(FFilter);
      if (FMode == 2 && Codec_EncodeFree) Codec_EncodeFree(FFilter);
    }
  } catch (...) {
  }
  if (FHan) FreeLibrary(FHan);
}

bool TLibAVCodecAudio::BindLibrary(const QString& dllName) {
  FDLLName = dllName;
  FHan = LoadAppLibraryKept(dllName);
  if (!FHan) return false;
  BindProc(FHan, Codec_DecodeInit, "Codec_DecodeInit");
  BindProc(FHan, Codec_DecodeReInit, "Codec_DecodeReInit");
  BindProc(FHan, Codec_DecodeProcess, "Codec_DecodeProcess");
  BindProc(FHan, Codec_DecodeSeek, "Codec_DecodeSeek");
  BindProc(FHan, Codec_DecodeFlush, "Codec_DecodeFlush");
  BindProc(FHan, Codec_DecodeFree, "Codec_DecodeFree");
  BindProc(FHan, Codec_EncodeInit, "Codec_EncodeInit");
  BindProc(FHan, Codec_EncodeProcess, "Codec_EncodeProcess");
  BindProc(FHan, Codec_EncodeFree, "Codec_EncodeFree");
  return true;
}

bool TLibAVCodecAudio::init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  FFilter = nullptr;
  FMode = 0;
  if (!BindLibrary(dllName)) return false;
  FCodecID = std::int32_t(codecId);
  FParam = TCodecDecodeParam{};
  FParam.nSize = sizeof(TCodecDecodeParam);
  // Without a media type the wrapper stops here with no handle: the encoder's rate, channels and
  // bitrate arrive later, in InitEnc.
  if (!mt) {
    FMode = 2;
    return true;
  }
  if (!Codec_DecodeInit) return false;
  try {
    FFilter = Codec_DecodeInit(codecId, 0, 0, 0, nullptr, 0, mt, nullptr);
  } catch (...) {
    FFilter = nullptr;
  }
  // The mode is set even if the open failed; the other methods test FFilter as well, so they leave
  // such a decoder alone.
  FMode = 1;
  return FFilter != nullptr;
}

bool TLibAVCodecAudio::run(std::uint32_t flags, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                           std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  // Without an open decoder the call succeeds with zero bytes.
  if (!FFilter || FMode != 1 || !Codec_DecodeProcess) return true;
  FParam.nSize = sizeof(TCodecDecodeParam);
  FParam.pSource = src;
  FParam.cSource = srcLength;
  FParam.pDecode = dst;
  FParam.cDecode = std::int32_t(dstLength);
  // The first reserved slot carries the request: 0 from decode, kCodecDecodeDrain from drain.
  FParam.vReserved[0] = flags;
  // Cleared so that a count left from the previous call cannot be taken for this one's output.
  FParam.used_bytes = 0;
  std::int32_t r;
  try {
    r = Codec_DecodeProcess(FFilter, &FParam);
  } catch (...) {
    return false;
  }
  FChannel = FParam.Channel;
  FSampleRate = FParam.SampleRate;
  // A count is passed on only if it is positive and within the caller's area: with room for 102400
  // bytes, 102400 is accepted, while 102401 or -1 becomes 0.
  actualDstLength = FParam.used_bytes > 0 && std::uint32_t(FParam.used_bytes) <= dstLength ? FParam.used_bytes : 0;
  return r == 0;
}

bool TLibAVCodecAudio::decode(IAudioDelever*, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                              std::uint32_t dstLength, std::int32_t& actualDstLength) {
  return run(0, src, srcLength, dst, dstLength, actualDstLength);
}

bool TLibAVCodecAudio::drain(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) {
  return run(kCodecDecodeDrain, nullptr, 0, dst, dstLength, actualDstLength);
}

void TLibAVCodecAudio::ReInit(const AM_MEDIA_TYPE* mt) {
  if (!FFilter || FMode != 1 || !Codec_DecodeReInit) return;
  try {
    Codec_DecodeReInit(FFilter, std::uint32_t(FCodecID), mt);
  } catch (...) {
  }
}

bool TLibAVCodecAudio::OnSeek() {
  if (FFilter && FMode == 1 && Codec_DecodeSeek) try {
      Codec_DecodeSeek(FFilter);
    } catch (...) {
    }
  return true;
}

// Works only after init without a media type, which sets mode 2 and stores the codec id used here.
bool TLibAVCodecAudio::InitEnc(int sample, int ch, int bitrate) {
  if (FMode != 2 || !Codec_EncodeInit) return false;
  // The parameter block is 18 words of 32 bits whose first word is its own size, 18 * 4 = 72;
  // words not set below stay zero.
  std::uint32_t block[18] = {};
  block[0] = 72;
  block[1] = std::uint32_t(FCodecID);
  block[3] = 1;
  block[14] = std::uint32_t(ch);
  block[15] = std::uint32_t(sample);
  block[16] = std::uint32_t(bitrate);
  try {
    FFilter = Codec_EncodeInit(block);
  } catch (...) {
    FFilter = nullptr;
  }
  return FFilter != nullptr;
}

int TLibAVCodecAudio::encode(std::uint8_t* frame, std::uint32_t bytes, const std::uint8_t* pcm) {
  // Zero answers both a missing encoder and an exception; otherwise the library's own result is
  // passed on.
  if (FMode != 2 || !FFilter || !Codec_EncodeProcess) return 0;
  try {
    return Codec_EncodeProcess(FFilter, frame, 0, 0, bytes, pcm, 0, 0);
  } catch (...) {
    return 0;
  }
}
