#pragma once
// The hardware path without a graph: the wrapper over the real codec library, the enhanced
// renderer's pin offering a recording accelerator, the surface allocator, and an output pin that
// keeps what it is given.
#include <gtest/gtest.h>
#include <mutex>
#include <vector>
#include "codecs/dxva2/DXVA2Allocator.h"
#include "codecs/dxva2/DXVADecoder.h"
#include "codecs/dxva2/LibAVCodecDXVA.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "platform/dshow/tests/TestFilters.h"
#include "platform/gfx/RecordingAccelerator.h"
#include "platform/win32/Program.h"

namespace dxvatest {

struct TOut {
  std::int64_t start;
  int surface;
  DWORD flags;  // dwTypeSpecificFlags
};

class TRecordingOutputPin final : public TBCBaseOutputPin {
 public:
  TRecordingOutputPin(TBCBaseFilter* f, TBCCritSec* lock) : TBCBaseOutputPin("Out", f, lock, &FHr, QStringLiteral("Out")) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
  HRESULT Deliver(IMediaSample* s) override {
    REFERENCE_TIME start = 0, stop = 0;
    s->GetTime(&start, &stop);
    ComPtr<IFFDSDXVA2Sample> d;
    s->QueryInterface(IFFDSDXVA2Sample::iid, reinterpret_cast<void**>(d.ReleaseAndGetAddressOf()));
    AM_SAMPLE2_PROPERTIES props{};
    ComPtr<IMediaSample2> s2;
    if (SUCCEEDED(s->QueryInterface(IMediaSample2::iid, reinterpret_cast<void**>(s2.ReleaseAndGetAddressOf()))))
      s2->GetProperties(sizeof props, reinterpret_cast<BYTE*>(&props));
    std::lock_guard l(FLock);
    FOut.push_back({start, d ? int(d->GetDXSerfaceID()) : -1, props.dwTypeSpecificFlags});
    return S_OK;
  }
  std::vector<TOut> Out() {
    std::lock_guard l(FLock);
    return FOut;
  }

 private:
  HRESULT FHr = S_OK;
  std::mutex FLock;
  std::vector<TOut> FOut;
};

// The program's enhanced renderer, whose input pin offers the installed accelerator.
inline ComPtr<IPin> EnhancedRendererPin(ComPtr<IBaseFilter>& keep) {
  RegisterDirectShowPlatform();
  CoCreateInstance(CLSID_EnhancedVideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                   reinterpret_cast<void**>(keep.ReleaseAndGetAddressOf()));
  ComPtr<IPin> pin;
  if (keep) keep->FindPin(u"In", pin.ReleaseAndGetAddressOf());
  return pin;
}

class TDxvaTest : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramFolder(QStringLiteral(ZUV_BINARY_DIR "/bin/")); }
  void TearDown() override {
    SetVideoAccelerator(nullptr);
    SetProgramFolder(QString());
  }
  // An accelerator with these modes, installed for the renderer's pin.
  TRecordingAccelerator* Install(std::vector<TAcceleratorMode> modes = TRecordingAccelerator::DefaultModes()) {
    FAccelerator = MakeComObject<IDirect3DDeviceManager9, TRecordingAccelerator>(std::move(modes));
    SetVideoAccelerator(FAccelerator.Get());
    return static_cast<TRecordingAccelerator*>(FAccelerator.Get());
  }
  // The wrapper opened on the codec library and switched to hardware mode (false: it refused).
  bool Open(TLibAVCodecDXVA& codec, std::uint32_t codecId, const char (&fourcc)[5], const std::vector<std::uint8_t>& header,
            std::uint32_t vendor = 0) {
    const std::uint32_t fcc = std::uint32_t(fourcc[0]) | std::uint32_t(fourcc[1]) << 8 |
                              std::uint32_t(fourcc[2]) << 16 | std::uint32_t(fourcc[3]) << 24;
    if (!codec.Init(QStringLiteral("libcodec.dll"), codecId, 320, 240, fcc, header.data(), std::int32_t(header.size()),
                    nullptr, 0))
      return false;
    codec.FAdapterIdentifier.VendorId = vendor;
    ComPtr<IBaseFilter> renderer;
    const ComPtr<IPin> pin = EnhancedRendererPin(renderer);
    return pin && codec.CheckDXVAMode(pin.Get(), true);
  }
  // Surfaces and the picture decoder for the wrapper, and the pin the pictures go to.
  HRESULT Commit(TLibAVCodecDXVA& codec, LONG buffers) {
    HRESULT hr = S_OK;
    if (!FAllocator) {
      auto* a = new TDXVA2Allocator(&codec, &hr);
      a->NonDelegatingAddRef();
      FAllocator.Attach(static_cast<IMemAllocator*>(a));
    }
    FAllocator->Decommit();
    // New properties only when they differ: a commit alone keeps what was allocated.
    ALLOCATOR_PROPERTIES want{buffers, 1, 1, 0}, got{};
    if (buffers != FBuffers) hr = FAllocator->SetProperties(&want, &got);
    FBuffers = buffers;
    if (SUCCEEDED(hr)) hr = FAllocator->Commit();
    FFilter.pin->SetAllocator(FAllocator.Get());
    codec.SetOutputPin(FFilter.pin);
    return hr;
  }
  std::vector<TOut> Out() { return FFilter.pin->Out(); }

  ComPtr<IDirect3DDeviceManager9> FAccelerator;
  ComPtr<IMemAllocator> FAllocator;
  LONG FBuffers = 0;
  dstest::OnePinFilter<TRecordingOutputPin> FFilter;
};

// Bits written from the top bit down, for headers made in the tests.
class TBitWriter {
 public:
  void put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (FBit == 0) FBytes.push_back(0);
      if ((value >> i) & 1) FBytes.back() |= std::uint8_t(0x80 >> FBit);
      FBit = (FBit + 1) & 7;
    }
  }
  std::vector<std::uint8_t> bytes(std::size_t atLeast = 0) const {
    std::vector<std::uint8_t> b = FBytes;
    if (b.size() < atLeast) b.resize(atLeast, 0x55);
    return b;
  }

 private:
  std::vector<std::uint8_t> FBytes;
  int FBit = 0;
};

}  // namespace dxvatest
