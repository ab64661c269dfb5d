#pragma once
// Walks the NAL units of one buffer in place, cut by length prefixes or by start codes.
#include <cstdint>

class TH264Nalu {
 public:
  // nNALSize: bytes of each length prefix; 0 for start codes.
  void SetBuffer(const std::uint8_t* pBuffer, int nSize, int nNALSize);
  bool ReadNext();
  int GetType() const { return nal_unit_type; }
  const std::uint8_t* GetDataBuffer() const { return m_pBuffer + m_nNALDataPos; }
  int GetDataLength() const { return m_nCurPos - m_nNALDataPos; }
  const std::uint8_t* GetNALBuffer() const { return m_pBuffer + m_nNALStartPos; }
  int GetLength() const { return m_nCurPos - m_nNALStartPos; }
  // The data length rounded up to the next multiple of 128 (a full 128 more when it is one).
  int GetRoundedDataLength() const { return (GetDataLength() / 128 + 1) * 128; }
  bool IsEOF() const { return m_nCurPos >= m_nSize; }

 private:
  int nal_unit_type = 0;
  int m_nNALStartPos = 0, m_nNALDataPos = 0;
  const std::uint8_t* m_pBuffer = nullptr;
  int m_nCurPos = 0;
  int m_nNextRTP = 0;
  int m_nSize = 0;
  int m_nNALSize = 0;
};
