#pragma once
// RealVideo 1-4 through the RealVideo decoder libraries (RV20toYUV420* / RV40toYUV420* entry
// points), with pictures of a smaller coded size scaled up to the stream's.
#include <vector>
#include "codecs/video/BaseVideoCodec.h"
#include "outside/real/RealVideoRecords.h"

// The stream description the libraries are opened with, from the format block.
struct TRealVideoHeader {
  std::uint32_t fourcc = 0;
  std::uint32_t width = 0, height = 0;
  std::uint32_t flags = 0, version = 0;
  std::vector<std::uint8_t> extraSizes;  // (width, height) pairs in units of 4 pixels
};

// The header behind the type's VIDEOINFOHEADER (or VIDEOINFOHEADER2): the whole 48-byte header
// of the RealMedia stream description, or, as the RealMedia splitter gives it, only its codec
// data from the sub-format flags on. False when the block is too short for what it announces.
bool ReadRealVideoHeader(const AM_MEDIA_TYPE* mt, TRealVideoHeader& header);

// Scales a w x h plane into a dw x dh one by 16.16 linear interpolation: rows first when the
// source is narrower (or both are larger), columns first when it is only lower.
void ScaleRealVideoPlane(const std::uint8_t* src, std::uint32_t w, std::uint32_t h, std::uint8_t* dst,
                         std::uint32_t dw, std::uint32_t dh, std::vector<std::uint8_t>& scratch);

class TRealVideoCodec : public TBaseVideoCodec {
 public:
  ~TRealVideoCodec() override;
  bool Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy, std::uint32_t fcc,
            const std::uint8_t* leadbytes, std::int32_t leadbytescnt, const AM_MEDIA_TYPE* mt, HWND wnd) override;
  HRESULT Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t rtStart,
                 std::int64_t rtStop) override;
  bool OnSeek() override;

 private:
  bool openDecoder(const AM_MEDIA_TYPE* mt);
  void closeDecoder();

  void* FReal = nullptr;
  std::vector<std::uint8_t> FYUV, FYUV2, FScratch;
  std::uint32_t Fw = 0, Fh = 0;
  TRVInit RVInit = nullptr;
  TRVCustomMessageProc RVCustomMessage = nullptr;
  TRVHiveMessageProc RVHiveMessage = nullptr;
  TRVTransform RVTransform = nullptr;
  TRVFree RVFree = nullptr;
};
