#pragma once
// The enhanced renderer's mixer as a transform for a presenter of another party: input frames as
// the renderer receives them (RGB32, YV12, NV12, YUY2), output into the presenter's surfaces
// (32-bit RGB, or NV12 from NV12), with the mixer bitmap blended over RGB output. Two frames wait
// at most; a full mixer answers MF_E_NOTACCEPTING.
#include <deque>
#include <memory>
#include <mutex>
#include <vector>
#include "platform/com/ComObject.h"
#include "platform/dshow/EVRInterfaces.h"
#include "platform/dshow/renderers/VideoFrameFormat.h"

class TAlphaBitmapMixer;

class TEVRMixer final : public TComObject<TBCUnknown, IMFTransform> {
 public:
  static constexpr std::size_t kQueue = 2;
  explicit TEVRMixer(std::shared_ptr<TAlphaBitmapMixer> bitmap);

  HRESULT GetOutputAvailableType(DWORD streamID, DWORD typeIndex, IMFMediaType** type) override;
  HRESULT SetInputType(DWORD streamID, IMFMediaType* type, DWORD flags) override;
  HRESULT SetOutputType(DWORD streamID, IMFMediaType* type, DWORD flags) override;
  HRESULT GetOutputCurrentType(DWORD streamID, IMFMediaType** type) override;
  HRESULT GetOutputStatus(DWORD* flags) override;
  HRESULT ProcessMessage(DWORD message, ULONG_PTR param) override;
  HRESULT ProcessInput(DWORD streamID, IMFSample* sample, DWORD flags) override;
  HRESULT ProcessOutput(DWORD flags, DWORD count, MFT_OUTPUT_DATA_BUFFER* samples, DWORD* status) override;

 private:
  // The input's buffer is held, not copied: the renderer gives each frame a buffer of its own.
  struct Frame {
    ComPtr<IMFMediaBuffer> buffer;
    LONGLONG time = 0, duration = 0;
    bool hasTime = false, hasDuration = false;
  };
  HRESULT WriteFrame(const std::uint8_t* bytes, std::size_t length, IDirect3DSurface9* surface);

  const std::shared_ptr<TAlphaBitmapMixer> FBitmap;
  std::mutex FLock;
  bool FHaveInput = false;
  TVideoFrameFormat FInput;
  UINT32 FWidth = 0, FHeight = 0;  // the picture (the input's source rectangle)
  ComPtr<IMFMediaType> FInputType, FOutputType;
  std::deque<Frame> FFrames;
};
