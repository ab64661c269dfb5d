#pragma once
// Windows Media Video 7/8/9, VC-1 and the screen codecs through a Windows Media video decoder
// media object of the library the selection names.
#include <vector>
#include "codecs/video/BaseVideoCodec.h"
#include "foundation/baseutils/BaseUtils.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/DmoInterfaces.h"

class TMediaBuffer;

class TWMV9VideoCodec : public TBaseVideoCodec {
 public:
  ~TWMV9VideoCodec() override;
  bool Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy, std::uint32_t fcc,
            const std::uint8_t* leadbytes, std::int32_t leadbytescnt, const AM_MEDIA_TYPE* mt, HWND wnd) override;
  HRESULT Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t rtStart,
                 std::int64_t rtStop) override;
  bool OnSeek() override { return true; }
  // The end of the stream: the pictures the object still holds.
  HRESULT Drain(IVideoDelever* trans) override;

 private:
  HRESULT collect(IVideoDelever* trans);

  ComPtr<IMediaObject> FDMO;
  PDllModuleRecord FDMOHan = nullptr;
  std::int32_t FImageSize = 0;
  std::int32_t FWidth = 0, FHeight = 0;
  TMediaBuffer* FInputBuffer = nullptr;
  TMediaBuffer* FOutputBuffer = nullptr;
  std::vector<std::uint8_t> FCsvBuffer;
  bool FIsDecoded = false;
  std::uint32_t FInType = 0;
};
