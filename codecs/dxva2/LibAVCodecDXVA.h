#pragma once
// The general codec library's wrapper as every selection ends with it. It decodes in software
// unless the enhanced renderer offers an accelerator that takes the codec (H.264, VC-1); then
// the library parses, the accelerator decodes into surfaces, and the pictures go straight to the
// output pin as samples of the decoder's own allocator.
#include <memory>
#include "codecs/video/LibAVCodec.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/MixerBitmapInterfaces.h"
#include "platform/gfx/Dxva2.h"

class TDXVADecoder;
class TBCBaseOutputPin;

// The decoding modes of one codec, in the order tried.
struct TDXVA_PARAM {
  int PicEntryNumber;
  const GUID* Decoder[6];  // ended early by null
};

extern "C" {
using TCodec_H264DecodeBuffer = std::int32_t (*)(void*, TCodecDecodeParam*, std::int32_t*, std::int32_t*,
                                                 std::int64_t*);
using TCodec_H264BuildPicParams = HRESULT (*)(void*, DXVA_PicParams_H264*, DXVA_Qmatrix_H264*, std::int32_t*,
                                              std::int32_t*);
using TCodec_H264SetCurrentPicture = void (*)(void*, std::int32_t, DXVA_PicParams_H264*);
using TCodec_H264UpdateRefFramesList = void (*)(void*, DXVA_PicParams_H264*);
using TCodec_H264IsRefFrameInUse = std::int32_t (*)(void*, std::int32_t);
using TCodec_H264UpdateRefFrameSliceLong = void (*)(void*, DXVA_PicParams_H264*, DXVA_Slice_H264_Long*);
using TCodec_H264SetExtraData = void (*)(void*, DXVA_Slice_H264_Long*, std::int32_t*);
using TCodec_VC1UpdatePictureParam = HRESULT (*)(void*, DXVA_PictureParameters*, std::int32_t*, std::int32_t*,
                                                 const std::uint8_t*, std::uint32_t, std::int32_t*, std::int32_t,
                                                 std::int32_t*);
using TCodec_IsSkipped = std::int32_t (*)(void*);
using TCodec_Mpeg2DecodeFrame = std::int32_t (*)(void*, TCodecDecodeParam*);
using TCodec_GetCodedPicture = void* (*)(void*);
using TCodec_GetAlternateScan = std::int32_t (*)(void*);
}

class TLibAVCodecDXVA : public TLibAVCodec {
 public:
  TLibAVCodecDXVA();
  ~TLibAVCodecDXVA() override;
  bool Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy, std::uint32_t fcc,
            const std::uint8_t* leadbytes, std::int32_t leadbytescnt, const AM_MEDIA_TYPE* mt, HWND wnd) override;
  HRESULT Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t rtStart,
                 std::int64_t rtStop) override;
  HRESULT NewSegment(std::int64_t start, std::int64_t stop, double rate) override;

  // True switches the filter into hardware mode: only with the enhanced renderer, an accelerator
  // and a decoding configuration that scores.
  bool CheckDXVAMode(IPin* receivePin, bool isEVR);
  int GetPicEntryNumber() const { return FDXVAModes ? FDXVAModes->PicEntryNumber : 1; }
  void SetOutputPin(TBCBaseOutputPin* outputPin) { FOutPutPin = outputPin; }
  void EndOfStream();
  void DXVA2Cleanup();
  int GetPCIVendor() const { return int(FAdapterIdentifier.VendorId); }
  // Start times counted on from the last valid one in steps of the frame duration over the rate.
  void UpdateFrameTime(std::int64_t& rtStart, std::int64_t& rtStop);
  bool IsReorderBFrame() const { return true; }
  void UpdateAspectRatio() {}
  HRESULT CreateDXVA2Decoder(UINT NumSurfaces, IDirect3DSurface9** Surfaces);
  // The hardware mode's output allocator, offered downstream in place of the one agreed.
  HRESULT EngageAllocator(TBCBaseOutputPin* outputPin);

  // The library's parser, for the picture decoders.
  std::int32_t H264DecodeBuffer(std::int32_t* framePoc, std::int32_t* outPoc, std::int64_t* outStart);
  HRESULT H264BuildPicParams(DXVA_PicParams_H264* pp, DXVA_Qmatrix_H264* qm, std::int32_t* fieldType,
                             std::int32_t* sliceType);
  void H264SetCurrentPicture(int surface, DXVA_PicParams_H264* pp);
  void H264UpdateRefFramesList(DXVA_PicParams_H264* pp);
  bool IsRefFrameInUse(int surface);
  void H264UpdateRefFrameSliceLong(DXVA_PicParams_H264* pp, DXVA_Slice_H264_Long* slice);
  void H264SetExtraData(DXVA_Slice_H264_Long* slices, int* nalLength);
  HRESULT VC1UpdatePictureParam(DXVA_PictureParameters* pp, std::int32_t* fieldType, std::int32_t* sliceType,
                                const std::uint8_t* data, std::uint32_t size, std::int32_t* firstFieldSize,
                                bool secondField, bool* repeat);
  bool IsSkipped();
  std::int64_t BaseAvgRate() const { return FBaseAvgRate; }
  TDXVADecoder* PictureDecoder() const { return FDXVADecoder.get(); }

  std::int64_t m_rtLastStart = 0;
  std::int32_t m_nCountEstimated = 0;
  double m_dRate = 0;
  std::int32_t m_nDXVAMode = 0;
  std::unique_ptr<TDXVADecoder> FDXVADecoder;
  GUID FDXVADecoderGUID{};
  ComPtr<IDirectXVideoDecoderService> FDecoderService;
  HANDLE FRenderDevice = kNoDevice;
  DXVA2_VideoDesc FVideoDesc{};
  D3DADAPTER_IDENTIFIER9 FAdapterIdentifier{};
  ComPtr<IMFGetService> FVideoService;
  ComPtr<IDirectXVideoDecoder> FXVideoDecoder;
  const TDXVA_PARAM* FDXVAModes = nullptr;
  ComPtr<IDirect3DDeviceManager9> FDeviceManager;
  DXVA2_ConfigPictureDecode FDXVA2Config{};
  TBCBaseOutputPin* FOutPutPin = nullptr;

  static inline HANDLE const kNoDevice = reinterpret_cast<HANDLE>(std::intptr_t(-1));

 private:
  void ReadAdapterIdentifier(HWND wnd);
  bool BindAccelEntries();
  HRESULT FindDecoderDevice(IPin* receivePin);
  // The best score of the device's configurations (0: none), the configuration in `best`.
  HRESULT ScoreConfigurations(const GUID& device, int& score, DXVA2_ConfigPictureDecode& best);
  HRESULT SetSurfaceType();

  TCodec_H264DecodeBuffer Codec_H264DecodeBuffer = nullptr;
  TCodec_H264BuildPicParams Codec_H264BuildPicParams = nullptr;
  TCodec_H264SetCurrentPicture Codec_H264SetCurrentPicture = nullptr;
  TCodec_H264UpdateRefFramesList Codec_H264UpdateRefFramesList = nullptr;
  TCodec_H264IsRefFrameInUse Codec_H264IsRefFrameInUse = nullptr;
  TCodec_H264UpdateRefFrameSliceLong Codec_H264UpdateRefFrameSliceLong = nullptr;
  TCodec_H264SetExtraData Codec_H264SetExtraData = nullptr;
  TCodec_VC1UpdatePictureParam Codec_VC1UpdatePictureParam = nullptr;
  TCodec_IsSkipped Codec_IsSkipped = nullptr;
  TCodec_Mpeg2DecodeFrame Codec_Mpeg2DecodeFrame = nullptr;
  TCodec_GetCodedPicture Codec_GetCodedPicture = nullptr;
  TCodec_GetAlternateScan Codec_GetAlternateScan = nullptr;
};

// The mode tables: H.264 before and from Windows 6, VC-1.
extern const TDXVA_PARAM DXVA_H264_VISTA_OLD, DXVA_H264, DXVA_VC1;
