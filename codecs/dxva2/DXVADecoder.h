#pragma once
// The base of the hardware picture decoders: the compressed buffers of one execute call, the
// start and end of a frame on a surface, and the store that keeps decoded pictures until they
// are output and while they serve as references.
#include <cstdint>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/dshow/SampleInterfaces.h"
#include "platform/gfx/Dxva2.h"

class TLibAVCodecDXVA;

struct TPicture_Store {
  bool bRefPicture = false;
  bool bIsUse = false;
  bool bDisplayed = false;
  ComPtr<IMediaSample> pSample;
  std::int64_t rtStart = 0, rtStop = 0;
  int n1FieldType = 0;  // 1 top field first, 2 bottom field, 3 frame
  int nSliceType = 0;   // 1 or 5 intra, 2 or 6 predicted, others bidirectional
  int nCodecSpecific = -1;
};

class TDXVADecoder {
 public:
  TDXVADecoder(TLibAVCodecDXVA* DXVACodec, IDirectXVideoDecoder* XVideoDecoder, int Mode, int PicEntryNumber,
               const DXVA2_ConfigPictureDecode& DXVA2Config);
  virtual ~TDXVADecoder();

  virtual HRESULT DecodeFrame(const std::uint8_t* pDataIn, std::uint32_t nSize, std::int64_t& rtStart,
                              std::int64_t& rtStop);
  virtual void SetExtraData(const std::uint8_t* pDataIn, int nSize);
  virtual void CopyBitstream(std::uint8_t* pDXVABuffer, const std::uint8_t* pBuffer, std::uint32_t& nSize);
  virtual void Flush();
  // Delivers every picture not yet output, earliest start first.
  virtual void EndOfStream();
  void SetDirectXVideoDec(IDirectXVideoDecoder* XVideoDecoder);

  int Mode() const { return FMode; }
  const std::vector<TPicture_Store>& Store() const { return FPictureStore; }
  int WaitingPictures() const { return FWaitingPics; }
  bool Flushed() const { return FFlushed; }

 protected:
  virtual int PickPictureToOutput();

  void AllocExecuteParams(int Size);
  HRESULT QueueCompressedBuffer(UINT BufferType, UINT Size, const void* Data, UINT* RealSize = nullptr);
  HRESULT ExecuteBuffers();
  HRESULT StartFrame(int SurfaceIndex, IMediaSample* Sample);
  HRESULT FinishFrame(int SurfaceIndex);
  // Leaves a frame that failed half way: queued buffers released, a begun frame ended.
  void AbandonFrame();
  HRESULT GetTargetSurface(int& SurfaceIndex, ComPtr<IMediaSample>& Sample, std::int64_t rtStart,
                           std::int64_t rtStop);
  bool StorePicture(int SurfaceIndex, IMediaSample* Sample, bool bRefPicture, std::int64_t rtStart,
                    std::int64_t rtStop, bool bIsField, int nFieldType, int nSliceType, int nCodecSpecific);
  HRESULT OutputNextPicture();
  void DropReference(int SurfaceIndex);
  void ReleasePictureSlot(int SurfaceIndex);
  void ReleaseAllPictures();
  void DropUnusedReferences();
  void SetPictureTimes(int SurfaceIndex, std::int64_t rtStart, std::int64_t rtStop);
  UINT GetIntraResidUnsigned() const { return FConfig.ConfigIntraResidUnsigned; }
  UINT GetResidDiffAccelerator() const { return FConfig.ConfigResidDiffAccelerator; }
  HRESULT DeliverSlot(int i);

  ComPtr<IDirectXVideoDecoder> FXVideoDecoder;
  ComPtr<IDirect3DSurface9> FDecoderRenderTarget;
  TLibAVCodecDXVA* FCodec;
  bool FFlushed = true;
  int FMaxWaiting = 3;
  std::vector<TPicture_Store> FPictureStore;
  int FPicEntryNumber;
  int FWaitingPics = 0;
  bool FNeedChangeAspect = true;
  int FMode;
  ComPtr<IMediaSample> FFieldSample;
  int FFieldSurface = -1;
  DXVA2_DecodeExecuteParams FExecuteParams{};
  std::vector<DXVA2_DecodeBufferDesc> FBufferDescs;
  DXVA2_ConfigPictureDecode FConfig;
  bool FFrameOpen = false;  // BeginFrame succeeded and EndFrame is still owed
  // Room in the accelerator's buffer CopyBitstream writes into; it writes nothing beyond.
  std::uint32_t FBufferCapacity = 0;
};

// The sleep of the surface waits, replaceable in tests.
extern void (*DXVADecoderSleep)(unsigned ms);
