#pragma once
// Preview pictures of other positions of the playing video: a private decoder over the
// splitter's separate video-only reading position, never in a graph, the receiver of its own
// decoder's pictures.
#include <cstdint>
#include <memory>
#include "codecs/video/BaseVideoCodec.h"
#include "platform/dshow/BCTransform.h"
#include "video/picture/YV12Image.h"

class QImage;
class TFastDIB;
class TLibAVCodec;
class TPostProcessor;

// A preview as an opaque picture, without the conversion's spare last row.
QImage ThumbnailImage(const TFastDIB& picture);

class TFFThumbnail : public TBCTransformFilter, public IVideoDelever {
 public:
  TFFThumbnail(std::uint32_t codecId, std::int32_t AVIdx, std::int32_t AVIdy, std::uint32_t FCC, const std::uint8_t* leadbytes,
               std::int32_t leadbytescnt, const AM_MEDIA_TYPE* mt, HWND Wnd);
  ~TFFThumbnail() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // Forgets the picture (not the position asked) and resets the decoder; false without a decoder.
  bool ClearThumbnail();
  HRESULT Decode(const void* src, std::uint32_t srcLen, std::int64_t TimePerFrame, std::int64_t llStart, std::int64_t llStop);
  // Pictures still inside the decoder (one thread keeps few) come out.
  void Drain();
  TFastDIB* GetThumbnail();
  // The picture when it is of that position; the position is remembered either way.
  TFastDIB* GetPrevThumbnail(std::int64_t pp);
  // Payloads given to the decoder so far.
  int DecodeCount() const { return FDecodeCount; }

  // IVideoDelever
  HRESULT SendSample(TBaseVideoCodec* curr, PAVPicture pic, bool incTime, std::int32_t ww, std::int32_t hh,
                     std::int32_t arx, std::int32_t ary, std::int64_t stime, std::int64_t etime) override;
  HRESULT RepeatSample() override;
  IMediaSample* GetSample() override { return nullptr; }
  std::int64_t GetStartTime() override { return 0; }
  const AM_MEDIA_TYPE* GetInputMediaType() override { return nullptr; }

  // Never connected.
  HRESULT CheckInputType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT CheckTransform(const AM_MEDIA_TYPE*, const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
  HRESULT GetMediaType(int, TBCMediaType*) override { return S_OK; }

 private:
  std::unique_ptr<TFastDIB> FDibImage;
  TYV12Image FTmpImage;
  PYV12Image FBufImage = nullptr;
  std::unique_ptr<TLibAVCodec> FDecoder;
  std::unique_ptr<TPostProcessor> FPProcessor;
  std::int32_t FAviDx = 0, FAviDy = 0;
  std::int64_t FPosition = -1;
  int FDecodeCount = 0;
};
