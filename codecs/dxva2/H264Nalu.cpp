/*
 * Steps through a buffer one NAL unit per ReadNext call, without copying, and leaves the unit's
 * bounds and type in the members that the getters read. SetBuffer must come first, and the buffer
 * must outlive the walk.
 */
#include "codecs/dxva2/H264Nalu.h"

void TH264Nalu::SetBuffer(const std::uint8_t* pBuffer, int nSize, int nNALSize) {
  m_pBuffer = pBuffer;
  m_nSize = pBuffer && nSize > 0 ? nSize : 0;
  m_nNALSize = nNALSize;
  nal_unit_type = 0;
  m_nNALStartPos = m_nNALDataPos = m_nCurPos = m_nNextRTP = 0;
}

bool TH264Nalu::ReadNext() {
  if (m_nCurPos >= m_nSize) return false;
  if (m_nNALSize != 0 && m_nCurPos == m_nNextRTP) {
    // A length prefix: the unit ends where the next prefix starts (or at the buffer's end).
    if (m_nCurPos + m_nNALSize > m_nSize) return false;
    m_nNALStartPos = m_nCurPos;
    m_nNALDataPos = m_nCurPos + m_nNALSize;
    std::uint32_t len = 0;
    for (int i = 0; i < m_nNALSize; ++i) len = len << 8 | m_pBuffer[m_nCurPos + i];
    // The sum is made in 64 bits because a four-byte prefix can exceed an int; a length past the
    // end is cut to the buffer.
    const std::int64_t next = std::int64_t(m_nNextRTP) + std::int64_t(len) + m_nNALSize;
    m_nNextRTP = next > m_nSize ? m_nSize : int(next);
  } else {
    while (m_nCurPos < m_nSize - 2 &&
           !(m_pBuffer[m_nCurPos] == 0 && m_pBuffer[m_nCurPos + 1] == 0 && m_pBuffer[m_nCurPos + 2] == 1))
      ++m_nCurPos;
    if (m_nCurPos >= m_nSize - 2) {
      m_nCurPos = m_nSize;
      return false;
    }
    m_nNALStartPos = m_nCurPos;
    m_nNALDataPos = m_nCurPos + 3;
  }
  bool hit = false;
  // With length prefixes the search stops at the next prefix. A start code found earlier splits
  // the unit, and the next call then goes through the start-code branch, since m_nCurPos is not
  // yet at m_nNextRTP.
  const int limit = m_nNextRTP > 0 && m_nNextRTP < m_nSize - 4 ? m_nNextRTP : m_nSize - 4;
  for (int i = m_nNALDataPos; i < limit; ++i)
    if (m_pBuffer[i] == 0 && m_pBuffer[i + 1] == 0 && m_pBuffer[i + 2] == 1) {
      m_nCurPos = i;
      hit = true;
      break;
    }
  if (!hit) {
    if (m_nNALSize != 0 && m_nNextRTP > 0 && m_nNextRTP <= m_nSize) m_nCurPos = m_nNextRTP;
    else m_nCurPos = m_nSize;
  }
  nal_unit_type = m_nNALDataPos < m_nSize ? m_pBuffer[m_nNALDataPos] & 0x1F : 0;
  return true;
}
