#pragma once
// The wrapper over the general codec library ("libcodec.dll").
#include "codecs/video/BaseVideoCodec.h"
#include "codecs/video/Mpeg2Fields.h"

class TLibAVCodec : public TBaseVideoCodec {
 public:
  ~TLibAVCodec() override;
  bool InitLib(const QString& dllName);
  bool Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy, std::uint32_t fcc,
            const std::uint8_t* leadbytes, std::int32_t leadbytescnt, const AM_MEDIA_TYPE* mt, HWND wnd) override;
  HRESULT Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t rtStart,
                 std::int64_t rtStop) override;
  bool OnSeek() override;
  HRESULT NewSegment(std::int64_t start, std::int64_t stop, double rate) override;
  HRESULT Drain(IVideoDelever* trans) override;

  // Decoding threads the library is given; 0: one and a half per processor.
  int FThreadCount = 0;
  void* FFilter = nullptr;
  TCodecDecodeParam FParam{};
  std::int32_t FAVDX = 0, FAVDY = 0;
  std::uint32_t FFCC = 0;
  std::uint32_t FCodecID = 0;
  std::int64_t FrtStart = 0, FrtStop = 0;
  TCodec_DecodeInit Codec_DecodeInit = nullptr;
  TCodec_DecodeAccel Codec_DecodeAccel = nullptr;
  TCodec_DecodeProcess Codec_DecodeProcess = nullptr;
  TCodec_DecodeSeek Codec_DecodeSeek = nullptr;
  TCodec_DecodeFlush Codec_DecodeFlush = nullptr;
  TCodec_DecodeFree Codec_DecodeFree = nullptr;

 protected:
  void ResetParam();
  // Process calls until the library has no picture ready, each picture sent on.
  void DeliverReady(IVideoDelever* trans);
  void SendPicture(IVideoDelever* trans);

 private:
  TMpeg2FieldPictures FFields;  // MPEG-1/2 only
};
