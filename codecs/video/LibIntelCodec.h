/*
 * Declares a decoder object that owns its library handle, the decoder made from it and three
 * aligned planes, and that keeps the times of recent packets so it can reorder them.
 */
#pragma once
// MPEG-2, H.264 and VC-1 through "LibIntelCodec.dll": NV12 surfaces split into planar pictures,
// with the decoder's times put back in presentation order once they arrive in decode order.
#include <cstdint>
#include <vector>
#include "codecs/video/BaseVideoCodec.h"
#include "outside/videolibs/IntelSurface.h"

class TLibIntelCodec : public TBaseVideoCodec {
 public:
  ~TLibIntelCodec() override;
  bool Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy, std::uint32_t fcc,
            const std::uint8_t* leadbytes, std::int32_t leadbytescnt, const AM_MEDIA_TYPE* mt, HWND wnd) override;
  HRESULT Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t rtStart,
                 std::int64_t rtStop) override;
  bool OnSeek() override;
  HRESULT Drain(IVideoDelever* trans) override;
  bool InitLib(const QString& dllName);

 private:
  // Changes both times in place, and leaves them alone while the packets' start times keep rising.
  void reorderTimes(std::int64_t& start, std::int64_t& stop);
  HRESULT sendSurface(IVideoDelever* trans, const TIntelSurface& s);
  void freePlanes();

  bool FOpened = false;
  std::uint8_t* F_Y = nullptr;
  std::uint8_t* F_U = nullptr;
  std::uint8_t* F_V = nullptr;
  // Bytes held by each of the three planes; 0 when there are none.
  std::size_t FPlaneSize = 0;
  std::int32_t FAVDX = 0, FAVDY = 0;
  TIntelDecoder* FCodec = nullptr;
  std::uint32_t FCodecID = 0;
  std::uint32_t FFCC = 0;
  // Set by the library on each decode call; the object never frees it.
  TIntelSurface* FSurface = nullptr;
  std::int32_t UsingTimeRevert = 0;
  // Start and stop times in matching slots; F_BFramePos is the slot the next packet overwrites.
  std::int64_t F_BFrames1[3]{}, F_BFrames2[3]{};
  std::int32_t F_BFramePos = 0;
  std::int64_t FrtStart = 0, FrtStop = 0;
  TIntel_Init Intel_Init = nullptr;
  TIntel_Decode Intel_Decode = nullptr;
  TIntel_UnInit Intel_UnInit = nullptr;
};
