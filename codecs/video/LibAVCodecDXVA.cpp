#include "codecs/video/LibAVCodecDXVA.h"

#include <cmath>
#include <thread>

namespace {
int processors() { return int(std::thread::hardware_concurrency()); }
}  // namespace

bool TLibAVCodecDXVA::Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy,
                           std::uint32_t fcc, const std::uint8_t* leadbytes, std::int32_t leadbytescnt,
                           const AM_MEDIA_TYPE* mt, HWND wnd) {
  FFilter = nullptr;
  m_rtLastStart = 0;
  m_nDXVAMode = 0;
  if (!InitLib(dllName)) return false;
  try {
    FFilter = Codec_DecodeInit(codecId, std::int32_t(avIdx), std::int32_t(avIdy), fcc, leadbytes, leadbytescnt, mt,
                               reinterpret_cast<void*>(wnd));
  } catch (...) {
    FFilter = nullptr;
  }
  if (!FFilter) return false;
  ResetParam();
  FCodecID = codecId;
  FFCC = fcc;
  FWnd = wnd;
  FAVDX = std::int32_t(avIdx);
  FAVDY = std::int32_t(avIdy);
  FReadOnly = true;
  // No display adapter is known: vendor, device and driver are 0.
  m_nDXVAMode = Codec_DecodeAccel(FFilter, processors() + 1, 1, 0, 0, 0, 0);
  // A mode above 0 would need the hardware mode tables and their entry points; the library
  // answers 0, software only.
  return true;
}

bool TLibAVCodecDXVA::CheckDXVAMode(IPin*, bool) { return false; }

HRESULT TLibAVCodecDXVA::Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans,
                                std::int64_t rtStart, std::int64_t rtStop) {
  if (m_nDXVAMode >= 2 && FFilter) {
    Codec_DecodeAccel(FFilter, processors() + 1, 0, 0, 0, 0, 0);
    m_nDXVAMode = 0;
  }
  return TLibAVCodec::Decode(src, srcLen, trans, rtStart, rtStop);
}

HRESULT TLibAVCodecDXVA::NewSegment(std::int64_t start, std::int64_t stop, double rate) {
  m_rtLastStart = 0;
  m_nCountEstimated = 0;
  m_dRate = rate;
  return TLibAVCodec::NewSegment(start, stop, rate);
}

void TLibAVCodecDXVA::UpdateFrameTime(std::int64_t& rtStart, std::int64_t& rtStop) {
  // Before the first new segment the rate is 0; the duration is then taken at rate 1.
  const double rate = m_dRate != 0 ? m_dRate : 1.0;
  const std::int64_t d = std::int64_t(std::trunc(double(FBaseAvgRate) / rate));
  if (rtStart != kNoTime) {
    m_rtLastStart = rtStart;
    m_nCountEstimated = 1;
  } else {
    rtStart = m_rtLastStart + d * m_nCountEstimated;
    ++m_nCountEstimated;
  }
  if (m_dRate != 0) rtStop = rtStart + d;
}
