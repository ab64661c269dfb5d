#pragma once
// VC-1 and WMV3 through the accelerator: two reference surfaces, the frame start code the
// accelerator expects, frames in one or two fields, and times moved from decoding to display
// order.
#include "codecs/dxva2/DXVADecoder.h"

class TDXVADecoderVC1 : public TDXVADecoder {
 public:
  TDXVADecoderVC1(TLibAVCodecDXVA* DXVACodec, IDirectXVideoDecoder* XVideoDecoder, int Mode, int PicEntryNumber,
                  const DXVA2_ConfigPictureDecode& DXVA2Config);

  HRESULT DecodeFrame(const std::uint8_t* pDataIn, std::uint32_t nSize, std::int64_t& rtStart,
                      std::int64_t& rtStop) override;
  void SetExtraData(const std::uint8_t* pDataIn, int nSize) override;
  void CopyBitstream(std::uint8_t* pDXVABuffer, const std::uint8_t* pBuffer, std::uint32_t& nSize) override;
  void Flush() override;
  void EndOfStream() override;

  const DXVA_PictureParameters& PictureParams() const { return m_PictureParams; }

  // The frame (start code 0x0D) in a buffer of BDUs: its position and length; false when none.
  static bool FindFrameStart(const std::uint8_t* data, std::uint32_t n, std::uint32_t& pos, std::uint32_t& len);

 private:
  HRESULT DecodeField(const std::uint8_t* data, std::uint32_t size, int surface, IMediaSample* sample, bool first);

  DXVA_PictureParameters m_PictureParams{};
  DXVA_SliceInfo m_SliceInfo{};
  std::uint16_t m_wRefPictureIndex[2] = {0xFFFF, 0xFFFF};
  int m_nDelayedSurfaceIndex = -1;
  std::int64_t m_rtStartDelayed = INT64_MAX, m_rtStopDelayed = INT64_MAX;
  bool m_Frame_repeat_pict = false;
};
