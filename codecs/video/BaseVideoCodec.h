#pragma once
// The contract between the video decoder filters and the decoder wrappers: the wrapper base
// class, the picture record and the interface through which pictures come back.
#include <QString>
#include <cstdint>
#include "codecs/video/CodecDecodeParam.h"
#include "platform/dshow/Interfaces.h"

struct TAVPicture {
  std::uint8_t* data[8];
  std::int32_t linesize[8];
  std::int32_t pix_fmt;  // the library's numbering; 0 is planar 4:2:0
  std::int32_t frame_type;
  std::int32_t field_type;
};
using PAVPicture = TAVPicture*;

// The picture format of planar pictures by their chroma planes: 5 for full width and height
// (4:4:4), 4 for one of them (4:2:2), 0 otherwise (4:2:0).
inline std::int32_t PlanarPixFmt(bool fullWidth, bool fullHeight) {
  return fullWidth && fullHeight ? 5 : (fullWidth || fullHeight) ? 4 : 0;
}

struct TAVPaletteControl {
  std::int32_t palette_changed;
  std::uint32_t palette[256];
};

class TBaseVideoCodec;

struct IVideoDelever : IUnknown {
  static constexpr GUID iid = "{C576FC27-972E-4FEC-ACB7-507E55A09C09}"_guid;
  // One decoded picture; its planes need live only for the call. curr nil: the filter repeats.
  virtual HRESULT SendSample(TBaseVideoCodec* curr, PAVPicture pic, bool incTime, std::int32_t ww, std::int32_t hh,
                             std::int32_t arx, std::int32_t ary, std::int64_t stime, std::int64_t etime) = 0;
  virtual HRESULT RepeatSample() = 0;
  virtual IMediaSample* GetSample() = 0;
  virtual std::int64_t GetStartTime() = 0;
  virtual const AM_MEDIA_TYPE* GetInputMediaType() = 0;
};

class TBaseVideoCodec {
 public:
  TBaseVideoCodec();
  virtual ~TBaseVideoCodec() = default;
  TBaseVideoCodec(const TBaseVideoCodec&) = delete;
  TBaseVideoCodec& operator=(const TBaseVideoCodec&) = delete;

  // False: this wrapper cannot decode the stream (the caller frees it).
  virtual bool Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy,
                    std::uint32_t fcc, const std::uint8_t* leadbytes, std::int32_t leadbytescnt,
                    const AM_MEDIA_TYPE* mt, HWND wnd) = 0;
  // Decodes one payload and delivers every picture that becomes ready before returning.
  virtual HRESULT Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t rtStart,
                         std::int64_t rtStop) = 0;
  virtual bool OnSeek() = 0;
  virtual HRESULT NewSegment(std::int64_t start, std::int64_t stop, double rate) { return S_OK; }
  // At the end of a stream: delivers the pictures the decoder still holds.
  virtual HRESULT Drain(IVideoDelever* trans) { return S_OK; }

  HMODULE FHan = nullptr;
  HWND FWnd = 0;
  TAVPicture FPic{};
  QString FDLLName;
  std::uint32_t FquantsDx = 0, FquantsDy = 0;
  void* Fquants = nullptr;
  std::int32_t FCurAvgRate = 0;
  std::int64_t FBaseAvgRate = 1;
  std::int64_t FFrameTime = 0;
  std::int32_t FquantsStride = 0;
  std::int32_t FquantType = 0;
  TAVPaletteControl Fpal{};
  bool FReadOnly = false;
  // The input's times are decode times (AVI, ASF): the decoder hands them out in picture order.
  bool FDecodeOrderTimes = false;
  // The taker brings 10-bit pictures (kPixFmtYUV420P10) to 8 bits itself; a wrapper that
  // cannot hand them out ignores it.
  bool FTakesDeep = false;
};
