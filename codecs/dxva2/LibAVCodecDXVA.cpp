/*
 * Runs the codec library either as a software decoder or as the parser for a DXVA2 accelerator.
 * Init opens the codec and asks whether it can be accelerated, CheckDXVAMode then finds a device
 * and configuration through the renderer's pin, and CreateDXVA2Decoder builds the accelerator and
 * the picture decoder on the surfaces it is given. Decode goes to the picture decoder only when
 * both steps have succeeded and otherwise falls back to software. m_nDXVAMode carries this state:
 * 2 after Init means acceleration is possible, 3 that it is in use.
 */
#include "codecs/dxva2/LibAVCodecDXVA.h"

#include <cmath>
#include "codecs/dxva2/DXVA2Allocator.h"
#include "codecs/dxva2/DXVADecoderH264.h"
#include "codecs/dxva2/DXVADecoderVC1.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/win32/Library.h"
#include "platform/win32/SystemVersion.h"
#include "platform/win32/Thread.h"

// The pointers not listed are null, which is what ends the search in inModes.
const TDXVA_PARAM DXVA_H264_VISTA_OLD = {16, {&DXVA2_ModeH264_E, &DXVA2_ModeH264_F, &DXVA2_ModeH264_Intel}};
const TDXVA_PARAM DXVA_H264 = {22, {&DXVA2_ModeH264_E, &DXVA2_ModeH264_F, &DXVA2_ModeH264_Intel}};
const TDXVA_PARAM DXVA_VC1 = {14, {&DXVA2_ModeVC1_D, &DXVA2_ModeVC1_Vendor}};

namespace {

int processors() { return ProcessorCount(); }

constexpr std::uint32_t kCodecH264 = 28, kCodecVC1 = 72, kCodecWMV3 = 73;
const D3DFORMAT kNV12 = D3DFourCC('N', 'V', '1', '2'), kIMC3 = D3DFourCC('I', 'M', 'C', '3');

// Tests membership only. The order of the table plays no part here; FindDecoderDevice chooses by
// score.
bool inModes(const TDXVA_PARAM& modes, const GUID& g) {
  for (const GUID* m : modes.Decoder) {
    if (!m) break;
    if (*m == g) return true;
  }
  return false;
}

// Outside code is called guarded: what it throws ends the call only.
template <class F>
auto guarded(F f, decltype(f()) fallback) -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    return fallback;
  }
}

}  // namespace

TLibAVCodecDXVA::TLibAVCodecDXVA() = default;

// The picture decoder was given a pointer to this object, so it is flushed and destroyed while the
// members still exist.
TLibAVCodecDXVA::~TLibAVCodecDXVA() {
  DXVA2Cleanup();
  if (FDXVADecoder) FDXVADecoder->Flush();
  FDXVADecoder.reset();
}

// The identifier stays all zero without a window or Direct3D. When no adapter drives the window's
// monitor, adapter 0 is read.
void TLibAVCodecDXVA::ReadAdapterIdentifier(HWND wnd) {
  FAdapterIdentifier = D3DADAPTER_IDENTIFIER9{};
  if (!wnd) return;
  ComPtr<IDirect3D9> d3d;
  // Attach takes over the reference that Direct3DCreate9 returns, without adding another.
  d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  if (!d3d) return;
  const HMONITOR monitor = MonitorFromWindow(wnd);
  UINT adapter = 0;
  for (UINT i = 0; i < d3d->GetAdapterCount(); ++i)
    if (d3d->GetAdapterMonitor(i) == monitor) adapter = i;
  d3d->GetAdapterIdentifier(adapter, 0, &FAdapterIdentifier);
}

bool TLibAVCodecDXVA::BindAccelEntries() {
  bool all = BindProc(FHan, Codec_H264DecodeBuffer, "Codec_H264DecodeBuffer");
  // BindProc stands before "&& all" so that every entry is still tried after one has failed.
  all = BindProc(FHan, Codec_H264BuildPicParams, "Codec_H264BuildPicParams") && all;
  all = BindProc(FHan, Codec_H264SetCurrentPicture, "Codec_H264SetCurrentPicture") && all;
  all = BindProc(FHan, Codec_H264UpdateRefFramesList, "Codec_H264UpdateRefFramesList") && all;
  all = BindProc(FHan, Codec_H264IsRefFrameInUse, "Codec_H264IsRefFrameInUse") && all;
  all = BindProc(FHan, Codec_H264UpdateRefFrameSliceLong, "Codec_H264UpdateRefFrameSliceLong") && all;
  all = BindProc(FHan, Codec_H264SetExtraData, "Codec_H264SetExtraData") && all;
  all = BindProc(FHan, Codec_VC1UpdatePictureParam, "Codec_VC1UpdatePictureParam") && all;
  all = BindProc(FHan, Codec_IsSkipped, "Codec_IsSkipped") && all;
  all = BindProc(FHan, Codec_Mpeg2DecodeFrame, "Codec_Mpeg2DecodeFrame") && all;
  all = BindProc(FHan, Codec_GetCodedPicture, "Codec_GetCodedPicture") && all;
  all = BindProc(FHan, Codec_GetAlternateScan, "Codec_GetAlternateScan") && all;
  return all;
}

bool TLibAVCodecDXVA::Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy,
                           std::uint32_t fcc, const std::uint8_t* leadbytes, std::int32_t leadbytescnt,
                           const AM_MEDIA_TYPE* mt, HWND wnd) {
  // Whatever an earlier stream left is dropped before anything can fail, so a failed Init leaves
  // no accelerator state behind.
  FFilter = nullptr;
  m_rtLastStart = 0;
  m_nDXVAMode = 0;
  FDXVAModes = nullptr;
  FDXVADecoder.reset();
  DXVA2Cleanup();
  if (!InitLib(dllName)) return false;
  FFilter = guarded(
      [&] {
        return Codec_DecodeInit(codecId, std::int32_t(avIdx), std::int32_t(avIdy), fcc, leadbytes, leadbytescnt, mt,
                                reinterpret_cast<void*>(wnd));
      },
      static_cast<void*>(nullptr));
  if (!FFilter) return false;
  ResetParam();
  FCodecID = codecId;
  FFCC = fcc;
  FWnd = wnd;
  FAVDX = std::int32_t(avIdx);
  FAVDY = std::int32_t(avIdy);
  FReadOnly = true;
  ReadAdapterIdentifier(wnd);
  // The 64-bit driver version is passed on as its low and high halves.
  const auto driver = std::uint64_t(FAdapterIdentifier.DriverVersion);
  m_nDXVAMode = guarded(
      [&] {
        return Codec_DecodeAccel(FFilter, processors() + 1, 1, std::int32_t(FAdapterIdentifier.VendorId),
                                 std::int32_t(FAdapterIdentifier.DeviceId), std::uint32_t(driver),
                                 std::uint32_t(driver >> 32));
      },
      0);
  // No acceleration is not an error: the codec is open and Decode works in software.
  if (m_nDXVAMode <= 0) return true;
  if (codecId == kCodecH264) FDXVAModes = GetSystemVersion().major >= 6 ? &DXVA_H264 : &DXVA_H264_VISTA_OLD;
  else if (codecId == kCodecVC1 || codecId == kCodecWMV3) FDXVAModes = &DXVA_VC1;
  // A library without every entry point cannot be accelerated.
  if (FDXVAModes && !BindAccelEntries()) FDXVAModes = nullptr;
  return true;
}

// The mode moves to 3 only after both steps succeed; on failure it stays at 2, and the first
// Decode switches the library back to software.
bool TLibAVCodecDXVA::CheckDXVAMode(IPin* receivePin, bool isEVR) {
  if (m_nDXVAMode != 2 || !FDXVAModes || !isEVR || !receivePin) return false;
  if (FAILED(FindDecoderDevice(receivePin))) return false;
  if (FAILED(SetSurfaceType())) return false;
  m_nDXVAMode = 3;
  return true;
}

// Each step needs the interface from the one before: the pin's service, the device manager, a
// device handle, then the decoder service. A failure on the way releases them all through
// DXVA2Cleanup.
HRESULT TLibAVCodecDXVA::FindDecoderDevice(IPin* receivePin) {
  HRESULT hr = receivePin->QueryInterface(IMFGetService::iid, reinterpret_cast<void**>(FVideoService.ReleaseAndGetAddressOf()));
  if (SUCCEEDED(hr))
    hr = FVideoService->GetService(MR_VIDEO_ACCELERATION_SERVICE, IDirect3DDeviceManager9::iid,
                                   reinterpret_cast<void**>(FDeviceManager.ReleaseAndGetAddressOf()));
  if (SUCCEEDED(hr)) hr = FDeviceManager->OpenDeviceHandle(&FRenderDevice);
  if (SUCCEEDED(hr))
    hr = FDeviceManager->GetVideoService(FRenderDevice, IDirectXVideoDecoderService::iid,
                                         reinterpret_cast<void**>(FDecoderService.ReleaseAndGetAddressOf()));
  UINT count = 0;
  GUID* guids = nullptr;
  if (SUCCEEDED(hr)) hr = FDecoderService->GetDecoderDeviceGuids(&count, &guids);
  if (FAILED(hr)) {
    DXVA2Cleanup();
    return hr;
  }
  const bool intel = FAdapterIdentifier.VendorId == 0x8086;
  bool intelMode = false;
  for (UINT i = 0; i < count; ++i)
    if (intel && guids[i] == DXVA2_ModeH264_Intel) intelMode = true;
  int best = 0;
  for (UINT i = 0; i < count; ++i) {
    if (!inModes(*FDXVAModes, guids[i])) continue;
    int score = 0;
    DXVA2_ConfigPictureDecode config{};
    if (FAILED(ScoreConfigurations(guids[i], score, config))) continue;
    // On an Intel adapter that offers its own H.264 mode, mode E is passed over whatever its
    // score.
    if (intel && intelMode && guids[i] == DXVA2_ModeH264_E) continue;
    // Equal scores keep the earlier GUID in the device's list, because only a higher one replaces
    // it.
    if (score > best) {
      best = score;
      FDXVA2Config = config;
      FDXVADecoderGUID = guids[i];
    }
  }
  CoTaskMemFree(guids);
  if (best >= 1) return S_OK;
  FDeviceManager->CloseDeviceHandle(FRenderDevice);
  // Marks the handle as closed, so that DXVA2Cleanup does not close it again.
  FRenderDevice = kNoDevice;
  return E_FAIL;
}

// Raw bitstream mode 1 gives 1 point and mode 2, for H.264 only, gives 2; no encryption adds 16.
// An unencrypted H.264 configuration thus scores 17 or 18 and beats an encrypted one, which gets
// at most 2. Configurations without a raw bitstream do not count.
HRESULT TLibAVCodecDXVA::ScoreConfigurations(const GUID& device, int& score, DXVA2_ConfigPictureDecode& best) {
  score = 0;
  UINT formats = 0;
  D3DFORMAT* list = nullptr;
  HRESULT hr = FDecoderService->GetDecoderRenderTargets(device, &formats, &list);
  if (FAILED(hr)) return hr;
  for (UINT f = 0; f < formats; ++f) {
    if (list[f] != kNV12 && list[f] != kIMC3) continue;
    FVideoDesc = DXVA2_VideoDesc{};
    FVideoDesc.SampleWidth = UINT(std::abs(FAVDX));
    FVideoDesc.SampleHeight = UINT(std::abs(FAVDY));
    FVideoDesc.UABProtectionLevel = 1;
    FVideoDesc.Format = list[f];
    UINT configs = 0;
    DXVA2_ConfigPictureDecode* c = nullptr;
    hr = FDecoderService->GetDecoderConfigurations(device, &FVideoDesc, nullptr, &configs, &c);
    // Leaves the loop, not the method, so the format list is still freed. The caller then passes
    // over this device.
    if (FAILED(hr)) break;
    for (UINT i = 0; i < configs; ++i) {
      int s;
      if (c[i].ConfigBitstreamRaw == 1) s = 1;
      else if (FCodecID == kCodecH264 && c[i].ConfigBitstreamRaw == 2) s = 2;
      else continue;
      if (c[i].guidConfigBitstreamEncryption == DXVA_NoEncrypt) s += 16;
      if (s > score) {
        score = s;
        best = c[i];
      }
    }
    CoTaskMemFree(c);
  }
  CoTaskMemFree(list);
  return hr;
}

HRESULT TLibAVCodecDXVA::SetSurfaceType() {
  if (!FVideoService) return S_FALSE;
  ComPtr<IDirectXVideoMemoryConfiguration> config;
  HRESULT hr = FVideoService->GetService(MR_VIDEO_ACCELERATION_SERVICE, IDirectXVideoMemoryConfiguration::iid,
                                         reinterpret_cast<void**>(config.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  // Has no upper bound: the loop ends at the decoder render target type, or when the query fails,
  // as it does past the last index.
  for (DWORD i = 0;; ++i) {
    DXVA2_SurfaceType type = 0;
    hr = config->GetAvailableSurfaceTypeByIndex(i, &type);
    if (FAILED(hr)) return hr;
    if (type == DXVA2_SurfaceType_DecoderRenderTarget) return config->SetSurfaceType(type);
  }
}

// The pin changes to the new allocator only once the buffer sizes are settled and the input pin
// has accepted it; until then it keeps the one it had.
HRESULT TLibAVCodecDXVA::EngageAllocator(TBCBaseOutputPin* outputPin) {
  IMemInputPin* input = outputPin ? outputPin->ConnectedIMemInputPin() : nullptr;
  if (!input) return VFW_E_NOT_CONNECTED;
  HRESULT hr = S_OK;
  auto* allocator = new TDXVA2Allocator(this, &hr);
  // This adds the one reference that Attach takes over below, so the allocator is released when
  // the smart pointer goes.
  allocator->NonDelegatingAddRef();
  ComPtr<IMemAllocator> a;
  a.Attach(static_cast<IMemAllocator*>(allocator));
  ALLOCATOR_PROPERTIES props{};
  input->GetAllocatorRequirements(&props);
  // The result of the query above is not checked; if it fills in nothing, the alignment still
  // becomes 1.
  if (props.cbAlign == 0) props.cbAlign = 1;
  hr = outputPin->DecideBufferSize(a.Get(), &props);
  if (SUCCEEDED(hr)) hr = input->NotifyAllocator(a.Get(), FALSE);
  if (SUCCEEDED(hr)) outputPin->SetAllocator(a.Get());
  return hr;
}

// May be called again with new surfaces. The old accelerator is released and taken away from the
// picture decoder first, so a failure leaves it with null and not a stale pointer. The picture
// decoder itself is created once and later only gets the new accelerator.
HRESULT TLibAVCodecDXVA::CreateDXVA2Decoder(UINT NumSurfaces, IDirect3DSurface9** Surfaces) {
  if (!FDecoderService) return E_UNEXPECTED;
  FXVideoDecoder.Reset();
  if (FDXVADecoder) FDXVADecoder->SetDirectXVideoDec(nullptr);
  HRESULT hr = FDecoderService->CreateVideoDecoder(FDXVADecoderGUID, &FVideoDesc, &FDXVA2Config, Surfaces, NumSurfaces,
                                                   FXVideoDecoder.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (!FDXVADecoder) {
    if (FCodecID == kCodecH264)
      FDXVADecoder = std::make_unique<TDXVADecoderH264>(this, FXVideoDecoder.Get(), 0, GetPicEntryNumber(), FDXVA2Config);
    else
      FDXVADecoder = std::make_unique<TDXVADecoderVC1>(this, FXVideoDecoder.Get(), 1, GetPicEntryNumber(), FDXVA2Config);
    FDXVADecoder->SetExtraData(nullptr, 0);
  }
  FDXVADecoder->SetDirectXVideoDec(FXVideoDecoder.Get());
  return S_OK;
}

HRESULT TLibAVCodecDXVA::Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans,
                                std::int64_t rtStart, std::int64_t rtStop) {
  if (!FDXVADecoder || m_nDXVAMode < 3) {
    // Accelerated decoding was promised to the library but never set up, so it is told once to go
    // back to software. Mode 0 keeps later calls from repeating this.
    if (m_nDXVAMode >= 2 && FFilter) {
      guarded([&] { return Codec_DecodeAccel(FFilter, processors() + 1, 0, 0, 0, 0, 0); }, 0);
      m_nDXVAMode = 0;
    }
    return TLibAVCodec::Decode(src, srcLen, trans, rtStart, rtStop);
  }
  FCurAvgRate = std::int32_t(FBaseAvgRate);
  // Only this codec id has missing times filled in before decoding; the others reach the picture
  // decoder with their times unchanged.
  if (FCodecID == kCodecVC1) UpdateFrameTime(rtStart, rtStop);
  // The result is not passed on: a picture that fails or is held back does not stop the stream.
  FDXVADecoder->DecodeFrame(src, srcLen, rtStart, rtStop);
  return S_OK;
}

// Restarts the count of estimated times, so that none is built on a start from before the seek,
// and stores the rate that UpdateFrameTime divides by.
HRESULT TLibAVCodecDXVA::NewSegment(std::int64_t start, std::int64_t stop, double rate) {
  m_rtLastStart = 0;
  m_nCountEstimated = 0;
  m_dRate = rate;
  if (FDXVADecoder) FDXVADecoder->Flush();
  return TLibAVCodec::NewSegment(start, stop, rate);
}

void TLibAVCodecDXVA::EndOfStream() {
  if (FDXVADecoder) FDXVADecoder->EndOfStream();
}

void TLibAVCodecDXVA::DXVA2Cleanup() {
  // The handle belongs to the device manager, so it is closed before the manager is released.
  // Calling this again does nothing.
  if (FRenderDevice != kNoDevice) {
    if (FDeviceManager) FDeviceManager->CloseDeviceHandle(FRenderDevice);
    FRenderDevice = kNoDevice;
  }
  FVideoService.Reset();
  FDeviceManager.Reset();
  FDecoderService.Reset();
}

// With a frame duration of 400000 and rate 2, the step is 200000. After a valid start of 1000000,
// the next two missing starts become 1200000 and 1400000; the next valid one restarts the count.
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
  // Before the first segment sets a rate, the stop time is left as it came.
  if (m_dRate != 0) rtStop = rtStart + d;
}

// A throw in the library comes back as -1.
std::int32_t TLibAVCodecDXVA::H264DecodeBuffer(std::int32_t* framePoc, std::int32_t* outPoc, std::int64_t* outStart) {
  return guarded([&] { return Codec_H264DecodeBuffer(FFilter, &FParam, framePoc, outPoc, outStart); }, -1);
}

HRESULT TLibAVCodecDXVA::H264BuildPicParams(DXVA_PicParams_H264* pp, DXVA_Qmatrix_H264* qm, std::int32_t* fieldType,
                                            std::int32_t* sliceType) {
  return guarded([&] { return Codec_H264BuildPicParams(FFilter, pp, qm, fieldType, sliceType); }, E_FAIL);
}

void TLibAVCodecDXVA::H264SetCurrentPicture(int surface, DXVA_PicParams_H264* pp) {
  // guarded needs a value to return, so calls without a result are given a 0 through the comma
  // operator.
  guarded([&] { return Codec_H264SetCurrentPicture(FFilter, surface, pp), 0; }, 0);
}

void TLibAVCodecDXVA::H264UpdateRefFramesList(DXVA_PicParams_H264* pp) {
  guarded([&] { return Codec_H264UpdateRefFramesList(FFilter, pp), 0; }, 0);
}

bool TLibAVCodecDXVA::IsRefFrameInUse(int surface) {
  // If the call throws, the surface counts as not in use.
  return guarded([&] { return Codec_H264IsRefFrameInUse(FFilter, surface); }, 0) != 0;
}

void TLibAVCodecDXVA::H264UpdateRefFrameSliceLong(DXVA_PicParams_H264* pp, DXVA_Slice_H264_Long* slice) {
  guarded([&] { return Codec_H264UpdateRefFrameSliceLong(FFilter, pp, slice), 0; }, 0);
}

void TLibAVCodecDXVA::H264SetExtraData(DXVA_Slice_H264_Long* slices, int* nalLength) {
  guarded([&] { return Codec_H264SetExtraData(FFilter, slices, nalLength), 0; }, 0);
}

HRESULT TLibAVCodecDXVA::VC1UpdatePictureParam(DXVA_PictureParameters* pp, std::int32_t* fieldType,
                                               std::int32_t* sliceType, const std::uint8_t* data, std::uint32_t size,
                                               std::int32_t* firstFieldSize, bool secondField, bool* repeat) {
  // Starts at 0, so a call that throws reports no repeat and does not leave the caller's old flag
  // standing.
  std::int32_t rep = 0;
  const HRESULT hr = guarded(
      [&] {
        return Codec_VC1UpdatePictureParam(FFilter, pp, fieldType, sliceType, data, size, firstFieldSize,
                                           secondField ? 1 : 0, &rep);
      },
      E_FAIL);
  if (repeat) *repeat = rep != 0;
  return hr;
}

// A throw counts as not skipped, and DecodeFrame then goes on with the picture.
bool TLibAVCodecDXVA::IsSkipped() { return guarded([&] { return Codec_IsSkipped(FFilter); }, 0) != 0; }
