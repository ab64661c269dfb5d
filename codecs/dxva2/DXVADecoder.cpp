/*
 * Runs pictures through the accelerator and keeps each result until it has been shown and is no
 * longer a reference. A derived decoder takes a surface with GetTargetSurface, opens the frame
 * with StartFrame, submits data with QueueCompressedBuffer and ExecuteBuffers, closes with
 * FinishFrame, then calls StorePicture and OutputNextPicture. The surface index is also the index
 * into FPictureStore, so a surface's sample, times and reference state share one slot. Holding the
 * sample there keeps its surface from being handed out again too early.
 */
#include "codecs/dxva2/DXVADecoder.h"

#include <chrono>
#include <cstring>
#include <thread>
#include "codecs/dxva2/DXVA2Allocator.h"
#include "codecs/dxva2/LibAVCodecDXVA.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/DShowTypes.h"

namespace {
void sleepMs(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
constexpr std::int64_t kInvalidTime = INT64_MIN;
}  // namespace

void (*DXVADecoderSleep)(unsigned ms) = sleepMs;

TDXVADecoder::TDXVADecoder(TLibAVCodecDXVA* DXVACodec, IDirectXVideoDecoder* XVideoDecoder, int Mode,
                           int PicEntryNumber, const DXVA2_ConfigPictureDecode& DXVA2Config)
    : FXVideoDecoder(XVideoDecoder),
      FCodec(DXVACodec),
      FPicEntryNumber(PicEntryNumber),
      FMode(Mode),
      FConfig(DXVA2Config) {
  FPictureStore.resize(std::size_t(PicEntryNumber > 0 ? PicEntryNumber : 1));
  // Named with its class because a virtual call could not reach a derived override during
  // construction; it also sets FFlushed, so decoding begins as after a seek.
  TDXVADecoder::Flush();
}

TDXVADecoder::~TDXVADecoder() = default;

HRESULT TDXVADecoder::DecodeFrame(const std::uint8_t*, std::uint32_t, std::int64_t&, std::int64_t&) { return S_OK; }

void TDXVADecoder::SetExtraData(const std::uint8_t*, int) {}

void TDXVADecoder::CopyBitstream(std::uint8_t* pDXVABuffer, const std::uint8_t* pBuffer, std::uint32_t& nSize) {
  if (nSize > FBufferCapacity) {
    // A size of zero reports that the data does not fit; QueueCompressedBuffer then gives the
    // buffer back and fails.
    nSize = 0;
    return;
  }
  std::memcpy(pDXVABuffer, pBuffer, nSize);
}

void TDXVADecoder::SetDirectXVideoDec(IDirectXVideoDecoder* XVideoDecoder) { FXVideoDecoder = XVideoDecoder; }

void TDXVADecoder::AllocExecuteParams(int Size) {
  FBufferDescs.assign(std::size_t(Size), DXVA2_DecodeBufferDesc{});
  FExecuteParams = {};
  FExecuteParams.pCompressedBuffers = FBufferDescs.data();
}

// Copies one block into a buffer borrowed from the accelerator and adds its descriptor to the next
// execute call. The buffer stays borrowed until ExecuteBuffers or AbandonFrame releases it, while
// a failure here releases it at once and adds no descriptor. Bitstream data goes through the
// virtual CopyBitstream, which may change the size, so the descriptor takes the size it reports.
HRESULT TDXVADecoder::QueueCompressedBuffer(UINT BufferType, UINT Size, const void* Data, UINT* RealSize) {
  if (RealSize) *RealSize = Size;
  if (!FXVideoDecoder || FExecuteParams.NumCompBuffers >= FBufferDescs.size()) return E_FAIL;
  void* buffer = nullptr;
  UINT bufferSize = 0;
  HRESULT hr = FXVideoDecoder->GetBuffer(BufferType, &buffer, &bufferSize);
  if (FAILED(hr) || !buffer || bufferSize < Size) {
    if (SUCCEEDED(hr)) FXVideoDecoder->ReleaseBuffer(BufferType);
    return E_FAIL;
  }
  std::uint32_t size = Size;
  if (BufferType == DXVA2_BitStreamDateBufferType) {
    FBufferCapacity = bufferSize;
    CopyBitstream(static_cast<std::uint8_t*>(buffer), static_cast<const std::uint8_t*>(Data), size);
    if (size == 0 && Size != 0) {
      FXVideoDecoder->ReleaseBuffer(BufferType);
      return E_FAIL;
    }
  } else {
    std::memcpy(buffer, Data, Size);
  }
  DXVA2_DecodeBufferDesc& d = FBufferDescs[FExecuteParams.NumCompBuffers++];
  d = DXVA2_DecodeBufferDesc{};
  d.CompressedBufferType = BufferType;
  d.DataSize = size;
  d.NumMBsInBuffer = 0;
  if (RealSize) *RealSize = size;
  return S_OK;
}

HRESULT TDXVADecoder::ExecuteBuffers() {
  // The accelerator must have its buffers back before Execute may read them. The count is cleared
  // even when Execute fails, so AbandonFrame does not release them a second time.
  for (UINT i = 0; i < FExecuteParams.NumCompBuffers; ++i)
    FXVideoDecoder->ReleaseBuffer(FBufferDescs[i].CompressedBufferType);
  const HRESULT hr = FXVideoDecoder->Execute(&FExecuteParams);
  FExecuteParams.NumCompBuffers = 0;
  return hr;
}

HRESULT TDXVADecoder::StartFrame(int, IMediaSample* Sample) {
  ComPtr<IMFGetService> service;
  if (!Sample || !FXVideoDecoder ||
      FAILED(Sample->QueryInterface(IMFGetService::iid, reinterpret_cast<void**>(service.ReleaseAndGetAddressOf()))))
    return E_INVALIDARG;
  HRESULT hr = E_FAIL;
  // The surface may still be in use by the renderer, so E_PENDING is retried with 1 ms sleeps. If
  // it stays pending, each attempt sleeps 50 times and once more at its end, so 20 attempts ask
  // for 1020 ms before the last error is returned.
  for (int attempt = 0; attempt < 20; ++attempt) {
    FDecoderRenderTarget.Reset();
    hr = service->GetService(MR_BUFFER_SERVICE, IDirect3DSurface9::iid,
                             reinterpret_cast<void**>(FDecoderRenderTarget.ReleaseAndGetAddressOf()));
    if (SUCCEEDED(hr)) {
      for (int tries = 0; tries < 50; ++tries) {
        hr = FXVideoDecoder->BeginFrame(FDecoderRenderTarget.Get(), nullptr);
        if (hr != E_PENDING) break;
        DXVADecoderSleep(1);
      }
      if (SUCCEEDED(hr)) {
        FFrameOpen = true;
        return hr;
      }
    }
    DXVADecoderSleep(1);
  }
  return hr;
}

HRESULT TDXVADecoder::FinishFrame(int) {
  // Cleared before EndFrame, so a failing EndFrame is not repeated by AbandonFrame.
  FFrameOpen = false;
  return FXVideoDecoder ? FXVideoDecoder->EndFrame(nullptr) : E_FAIL;
}

void TDXVADecoder::AbandonFrame() {
  if (!FXVideoDecoder) return;
  for (UINT i = 0; i < FExecuteParams.NumCompBuffers; ++i)
    FXVideoDecoder->ReleaseBuffer(FBufferDescs[i].CompressedBufferType);
  FExecuteParams.NumCompBuffers = 0;
  if (FFrameOpen) FinishFrame(-1);
}

HRESULT TDXVADecoder::GetTargetSurface(int& SurfaceIndex, ComPtr<IMediaSample>& Sample, std::int64_t rtStart,
                                       std::int64_t rtStop) {
  // The second field of a picture is decoded into the surface of the first. S_FALSE still counts
  // as success for the caller, and FFieldSurface stays set so that StorePicture can tell this is
  // the second field.
  if (FFieldSurface != -1) {
    SurfaceIndex = FFieldSurface;
    Sample = FFieldSample;
    FFieldSample.Reset();
    return S_FALSE;
  }
  if (FNeedChangeAspect) FCodec->UpdateAspectRatio();
  if (!FCodec->FOutPutPin) return E_UNEXPECTED;
  ComPtr<IMediaSample> sample;
  HRESULT hr = FCodec->FOutPutPin->GetDeliveryBuffer(sample.ReleaseAndGetAddressOf(), nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  sample->SetTime(&rtStart, &rtStop);
  sample->SetMediaTime(nullptr, nullptr);
  ComPtr<IFFDSDXVA2Sample> dxva;
  hr = sample->QueryInterface(IFFDSDXVA2Sample::iid, reinterpret_cast<void**>(dxva.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  SurfaceIndex = int(dxva->GetDXSerfaceID());
  // The index must fit the picture store, so the store needs at least as many entries as the
  // allocator has surfaces.
  if (SurfaceIndex < 0 || SurfaceIndex >= int(FPictureStore.size())) return E_UNEXPECTED;
  Sample = sample;
  return S_OK;
}

bool TDXVADecoder::StorePicture(int SurfaceIndex, IMediaSample* Sample, bool bRefPicture, std::int64_t rtStart,
                                std::int64_t rtStop, bool bIsField, int nFieldType, int nSliceType,
                                int nCodecSpecific) {
  if (SurfaceIndex < 0 || SurfaceIndex >= int(FPictureStore.size())) return false;
  TPicture_Store& slot = FPictureStore[std::size_t(SurfaceIndex)];
  // A first field only reserves the surface and records the times, field type and codec value of
  // the whole picture. The slot is not yet in use, and false tells the caller there is nothing to
  // output; the second field completes it and leaves those values alone.
  if (bIsField && FFieldSurface == -1) {
    FFieldSurface = SurfaceIndex;
    FFieldSample = Sample;
    slot.n1FieldType = nFieldType;
    slot.rtStart = rtStart;
    slot.rtStop = rtStop;
    slot.nCodecSpecific = nCodecSpecific;
    return false;
  }
  // Storing again into a slot that is already in use must not count it twice.
  if (!slot.bIsUse) ++FWaitingPics;
  slot.bRefPicture = bRefPicture;
  slot.bIsUse = true;
  slot.bDisplayed = false;
  slot.pSample = Sample;
  slot.nSliceType = nSliceType;
  if (!bIsField) {
    slot.rtStart = rtStart;
    slot.rtStop = rtStop;
    slot.n1FieldType = nFieldType;
    slot.nCodecSpecific = nCodecSpecific;
  }
  FFieldSurface = -1;
  return true;
}

int TDXVADecoder::PickPictureToOutput() {
  // FWaitingPics counts slots in use, including shown pictures kept as references. With
  // FMaxWaiting at 3 nothing is output until a fourth slot is in use, which gives pictures decoded
  // out of order time to be sorted by start.
  if (FWaitingPics <= FMaxWaiting) return -1;
  int best = -1;
  for (int i = 0; i < int(FPictureStore.size()); ++i) {
    const auto& s = FPictureStore[std::size_t(i)];
    if (s.bIsUse && !s.bDisplayed && (best < 0 || s.rtStart < FPictureStore[std::size_t(best)].rtStart)) best = i;
  }
  return best;
}

HRESULT TDXVADecoder::DeliverSlot(int i) {
  TPicture_Store& slot = FPictureStore[std::size_t(i)];
  IMediaSample* sample = slot.pSample.Get();
  if (!sample || !FCodec->FOutPutPin) return E_UNEXPECTED;
  ComPtr<IMediaSample2> s2;
  if (SUCCEEDED(sample->QueryInterface(IMediaSample2::iid, reinterpret_cast<void**>(s2.ReleaseAndGetAddressOf())))) {
    AM_SAMPLE2_PROPERTIES props{};
    if (SUCCEEDED(s2->GetProperties(sizeof props, reinterpret_cast<BYTE*>(&props)))) {
      // The low seven bits hold the interlace and picture type flags, so those of the sample's
      // previous use are cleared first. Field type 2 sets no field flag, and intra slices set
      // neither type flag.
      props.dwTypeSpecificFlags &= ~0x7Fu;
      if (slot.n1FieldType == 3) props.dwTypeSpecificFlags |= AM_VIDEO_FLAG_WEAVE;
      else if (slot.n1FieldType == 1) props.dwTypeSpecificFlags |= AM_VIDEO_FLAG_FIELD1FIRST;
      if (slot.nSliceType == 2 || slot.nSliceType == 6) props.dwTypeSpecificFlags |= AM_VIDEO_FLAG_P_SAMPLE;
      else if (slot.nSliceType != 1 && slot.nSliceType != 5) props.dwTypeSpecificFlags |= AM_VIDEO_FLAG_B_SAMPLE;
      s2->SetProperties(sizeof props, reinterpret_cast<const BYTE*>(&props));
    }
  }
  sample->SetTime(&slot.rtStart, &slot.rtStop);
  return FCodec->FOutPutPin->Deliver(sample);
}

HRESULT TDXVADecoder::OutputNextPicture() {
  const int i = PickPictureToOutput();
  if (i < 0) return S_FALSE;
  HRESULT hr = S_FALSE;
  // A picture with a negative start is not delivered, yet it is marked as displayed below so that
  // its slot can be freed.
  if (FPictureStore[std::size_t(i)].rtStart >= 0) hr = DeliverSlot(i);
  FNeedChangeAspect = false;
  FPictureStore[std::size_t(i)].bDisplayed = true;
  if (!FPictureStore[std::size_t(i)].bRefPicture) ReleasePictureSlot(i);
  return hr;
}

void TDXVADecoder::ReleasePictureSlot(int SurfaceIndex) {
  if (SurfaceIndex < 0 || SurfaceIndex >= int(FPictureStore.size())) return;
  TPicture_Store& slot = FPictureStore[std::size_t(SurfaceIndex)];
  // Only a slot in use lowers the count, so releasing one twice is harmless.
  if (slot.bIsUse) --FWaitingPics;
  slot.bIsUse = false;
  slot.bDisplayed = false;
  slot.pSample.Reset();
  slot.nCodecSpecific = -1;
}

void TDXVADecoder::DropReference(int SurfaceIndex) {
  if (SurfaceIndex < 0 || SurfaceIndex >= int(FPictureStore.size())) return;
  TPicture_Store& slot = FPictureStore[std::size_t(SurfaceIndex)];
  slot.bRefPicture = false;
  // A picture not yet shown keeps its slot; OutputNextPicture finds the reference flag cleared and
  // releases it after delivery.
  if (slot.bDisplayed) ReleasePictureSlot(SurfaceIndex);
}

void TDXVADecoder::ReleaseAllPictures() {
  for (int i = 0; i < int(FPictureStore.size()); ++i)
    if (FPictureStore[std::size_t(i)].bIsUse) {
      // Marking the picture as displayed makes DropReference free the slot without delivering it.
      FPictureStore[std::size_t(i)].bDisplayed = true;
      DropReference(i);
    }
}

void TDXVADecoder::DropUnusedReferences() {
  for (int i = 0; i < int(FPictureStore.size()); ++i) {
    const auto& s = FPictureStore[std::size_t(i)];
    if (s.bRefPicture && s.bDisplayed && !FCodec->IsRefFrameInUse(i)) DropReference(i);
  }
}

void TDXVADecoder::SetPictureTimes(int SurfaceIndex, std::int64_t rtStart, std::int64_t rtStop) {
  if (SurfaceIndex < 0 || SurfaceIndex >= int(FPictureStore.size())) return;
  FPictureStore[std::size_t(SurfaceIndex)].rtStart = rtStart;
  FPictureStore[std::size_t(SurfaceIndex)].rtStop = rtStop;
}

void TDXVADecoder::Flush() {
  for (auto& s : FPictureStore) {
    s.bRefPicture = s.bIsUse = s.bDisplayed = false;
    s.pSample.Reset();
    s.nCodecSpecific = -1;
  }
  FWaitingPics = 0;
  FFlushed = true;
  FFieldSurface = -1;
  FFieldSample.Reset();
}

void TDXVADecoder::EndOfStream() {
  // In start-time order: a renderer waits for a picture whose time comes later.
  std::vector<int> order;
  for (int i = 0; i < int(FPictureStore.size()); ++i) {
    const auto& s = FPictureStore[std::size_t(i)];
    if (s.bIsUse && !s.bDisplayed && s.rtStart != kInvalidTime) order.push_back(i);
  }
  // The stable sort keeps pictures with equal start times in slot order.
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    return FPictureStore[std::size_t(a)].rtStart < FPictureStore[std::size_t(b)].rtStart;
  });
  for (int i : order) DeliverSlot(i);
}
