#pragma once
// The general codec library's wrapper as every selection ends with it: hardware decoding is
// asked for and, where the library offers none (always here), it decodes in software.
#include "codecs/video/LibAVCodec.h"

class TLibAVCodecDXVA : public TLibAVCodec {
 public:
  bool Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy, std::uint32_t fcc,
            const std::uint8_t* leadbytes, std::int32_t leadbytescnt, const AM_MEDIA_TYPE* mt, HWND wnd) override;
  HRESULT Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t rtStart,
                 std::int64_t rtStop) override;
  HRESULT NewSegment(std::int64_t start, std::int64_t stop, double rate) override;

  // Hardware decoding needs the enhanced renderer and an accelerating library: never here.
  bool CheckDXVAMode(IPin* receivePin, bool isEVR);
  int GetPicEntryNumber() const { return 1; }
  // Start times counted on from the last valid one in steps of the frame duration over the rate.
  void UpdateFrameTime(std::int64_t& rtStart, std::int64_t& rtStop);

  std::int64_t m_rtLastStart = 0;
  std::int32_t m_nCountEstimated = 0;
  double m_dRate = 0;
  std::int32_t m_nDXVAMode = 0;
};
