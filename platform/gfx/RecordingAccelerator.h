#pragma once
// An accelerator that decodes nothing and keeps everything: it offers the H.264 and VC-1 decoding
// modes with NV12 surfaces in memory, hands out buffers for every compressed buffer type, and
// records each frame begun on a surface with the buffers executed for it. Tests and the decoding
// dump install it with SetVideoAccelerator.
#include <QByteArray>
#include <mutex>
#include <vector>
#include "platform/com/ComObject.h"
#include "platform/gfx/Dxva2.h"

struct TAcceleratorBuffer {
  UINT type = 0;
  QByteArray bytes;  // DataSize bytes of the buffer as executed
};

struct TAcceleratorFrame {
  int surface = -1;  // index of the target among the decoder's surfaces
  std::vector<std::vector<TAcceleratorBuffer>> executes;  // one list per Execute call
};

struct TAcceleratorMode {
  GUID device;
  std::vector<UINT> raws;  // ConfigBitstreamRaw of each configuration offered
  bool encrypted = false;  // the configurations carry another encryption than DXVA_NoEncrypt
};

class TRecordingAccelerator final
    : public TComObject<TBCUnknown, IDirect3DDeviceManager9, IDirectXVideoDecoderService,
                        IDirectXVideoMemoryConfiguration> {
 public:
  // H.264 (modes E and F) with raw modes 1 and 2, VC-1 (mode D) with raw mode 1.
  static std::vector<TAcceleratorMode> DefaultModes();
  explicit TRecordingAccelerator(std::vector<TAcceleratorMode> modes = DefaultModes());

  HRESULT OpenDeviceHandle(HANDLE* phDevice) override;
  HRESULT CloseDeviceHandle(HANDLE hDevice) override;
  // The recorder decodes without a device of its own.
  HRESULT ResetDevice(IDirect3DDevice9*, UINT) override { return S_OK; }
  HRESULT TestDevice(HANDLE) override { return S_OK; }
  HRESULT LockDevice(HANDLE, IDirect3DDevice9** ppDevice, BOOL) override {
    if (ppDevice) *ppDevice = nullptr;
    return E_NOTIMPL;
  }
  HRESULT UnlockDevice(HANDLE, BOOL) override { return E_NOTIMPL; }
  HRESULT GetVideoService(HANDLE hDevice, REFIID riid, void** ppService) override;

  HRESULT CreateSurface(UINT Width, UINT Height, UINT BackBuffers, D3DFORMAT Format, D3DPOOL Pool, DWORD Usage,
                        DWORD DxvaType, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
  HRESULT GetDecoderDeviceGuids(UINT* pCount, GUID** pGuids) override;
  HRESULT GetDecoderRenderTargets(REFGUID Guid, UINT* pCount, D3DFORMAT** pFormats) override;
  HRESULT GetDecoderConfigurations(REFGUID Guid, const DXVA2_VideoDesc* pVideoDesc, void* pReserved, UINT* pCount,
                                   DXVA2_ConfigPictureDecode** ppConfigs) override;
  HRESULT CreateVideoDecoder(REFGUID Guid, const DXVA2_VideoDesc* pVideoDesc, const DXVA2_ConfigPictureDecode* pConfig,
                             IDirect3DSurface9** ppDecoderRenderTargets, UINT NumRenderTargets,
                             IDirectXVideoDecoder** ppDecode) override;

  HRESULT GetAvailableSurfaceTypeByIndex(DWORD dwTypeIndex, DXVA2_SurfaceType* pdwType) override;
  HRESULT SetSurfaceType(DXVA2_SurfaceType dwType) override;

  // What was decoded so far, in the order the frames were begun.
  std::vector<TAcceleratorFrame> Frames();
  int OpenHandles() const;
  int DecodersCreated() const;
  GUID LastDevice() const;
  DXVA2_ConfigPictureDecode LastConfig() const;
  // Buffer size GetBuffer reports for every type (a small one makes queueing fail).
  void SetBufferSize(UINT bytes);

 private:
  friend class TRecordingDecoder;
  void FrameBegun(int surface);
  void Executed(std::vector<TAcceleratorBuffer> buffers);

  std::vector<TAcceleratorMode> FModes;
  mutable std::mutex FLock;
  std::vector<TAcceleratorFrame> FFrames;
  int FHandles = 0, FDecoders = 0;
  UINT FBufferSize = 8u << 20;
  GUID FLastDevice{};
  DXVA2_ConfigPictureDecode FLastConfig{};
};
