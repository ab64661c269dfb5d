#pragma once
// H.264 through the accelerator: the codec library parses, this class cuts the slices, rewrites
// them with start codes, builds the slice tables and outputs pictures when the library says
// they are due.
#include <vector>
#include "codecs/dxva2/DXVADecoder.h"
#include "codecs/dxva2/H264Nalu.h"

class TDXVADecoderH264 : public TDXVADecoder {
 public:
  TDXVADecoderH264(TLibAVCodecDXVA* DXVACodec, IDirectXVideoDecoder* XVideoDecoder, int Mode, int PicEntryNumber,
                   const DXVA2_ConfigPictureDecode& DXVA2Config);

  HRESULT DecodeFrame(const std::uint8_t* pDataIn, std::uint32_t nSize, std::int64_t& rtStart,
                      std::int64_t& rtStop) override;
  void SetExtraData(const std::uint8_t* pDataIn, int nSize) override;
  void CopyBitstream(std::uint8_t* pDXVABuffer, const std::uint8_t* pBuffer, std::uint32_t& nSize) override;
  void Flush() override;
  void EndOfStream() override;

  const DXVA_PicParams_H264& PicParams() const { return FDXVAPicParams; }
  int NALLength() const { return FNALLength; }
  bool UsesLongSlices() const { return FUseLongSlice; }

 protected:
  int PickPictureToOutput() override;

 private:
  // Slice NAL units of the buffer: by the stream's prefix size, else by start codes.
  int ReadSlices(const std::uint8_t* data, std::uint32_t size, TH264Nalu& nalu) const;
  HRESULT DecodeSlices(const std::uint8_t* pDataIn, std::uint32_t nSize, int slices, int surface,
                       IMediaSample* sample);

  TH264Nalu FNalu;
  DXVA_PicParams_H264 FDXVAPicParams{};
  DXVA_Qmatrix_H264 FDXVAScalingMatrix{};
  // As many entries as the picture has slices (more than the accelerator's usual 16 are kept).
  std::vector<DXVA_Slice_H264_Short> FSliceShort;
  std::vector<DXVA_Slice_H264_Long> FSliceLong;
  int FNALLength = 4;
  bool FUseLongSlice;
  int FOutPOC = INT32_MIN;
  std::int64_t FrtOutStart = 0;
};
