// The VMR-9's render target: the mixer's preferences choose between the frame's own layout and
// RGB surfaces, and the presenter's surfaces are made again when the choice changes.
#include <gtest/gtest.h>

#include <vector>
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/ProcAmpInterfaces.h"
#include "platform/dshow/renderers/RenderlessLink.h"
#include "platform/dshow/renderers/VideoRenderer.h"
#include "platform/dshow/renderers/tests/RendererTestGraph.h"

namespace {

// An allocator-presenter that records the surfaces asked of it and hands none out.
class TRecordingPresenter final : public IVMRSurfaceAllocator9, public IVMRImagePresenter9 {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    // Both bases derive from IUnknown, so each answer needs a cast to its own base. IUnknown goes
    // through the allocator side, which gives the object one identity.
    if (riid == IVMRSurfaceAllocator9::iid || riid == IID_IUnknown) *ppv = static_cast<IVMRSurfaceAllocator9*>(this);
    else if (riid == IVMRImagePresenter9::iid) *ppv = static_cast<IVMRImagePresenter9*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++FRefs; }
  // Reaching zero deletes nothing, since the test keeps this object on the stack.
  ULONG Release() override { return --FRefs; }
  HRESULT InitializeDevice(DWORD_PTR, VMR9AllocationInfo* info, DWORD*) override {
    Formats.push_back(info->Format);
    return S_OK;
  }
  HRESULT TerminateDevice(DWORD_PTR) override {
    ++Terminated;
    return S_OK;
  }
  // No surface is ever handed out, so the link can only ask for surfaces and be turned down. The
  // formats it asks for are still recorded in InitializeDevice.
  HRESULT GetSurface(DWORD_PTR, DWORD, DWORD, IDirect3DSurface9**) override { return E_FAIL; }
  HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify9*) override { return S_OK; }
  HRESULT StartPresenting(DWORD_PTR) override { return S_OK; }
  HRESULT StopPresenting(DWORD_PTR) override { return S_OK; }
  HRESULT PresentImage(DWORD_PTR, VMR9PresentationInfo*) override { return S_OK; }
  std::vector<D3DFORMAT> Formats;
  int Terminated = 0;

 private:
  ULONG FRefs = 1;
};

// The counts are constants because this owner also lives on the stack and must outlast the link.
class TOwner final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
};

TEST(VmrRenderTarget, TheRgbTargetMakesRgbSurfacesAndTheChoiceRemakesThem) {
  TOwner owner;
  TRecordingPresenter presenter;
  // Declared after the owner and the presenter, so it is destroyed before them.
  TRenderlessLink link(&owner);
  link.AdviseSurfaceAllocator(1, &presenter);
  TVideoFrameFormat fmt;
  fmt.subtype = MEDIASUBTYPE_YV12;
  fmt.width = 16, fmt.height = 8, fmt.stride = 16;
  std::vector<std::uint8_t> frame(fmt.FrameBytes(), 128);
  link.Render(fmt, frame.data(), frame.size(), 0, 1);
  // A second frame with the same choice must not make surfaces again. The four frames ask for
  // YV12, nothing new, RGB, then YV12, which makes three formats, and the two changes each end the
  // earlier surfaces once.
  link.Render(fmt, frame.data(), frame.size(), 1, 2);
  link.SetRGBTarget(true);
  link.Render(fmt, frame.data(), frame.size(), 2, 3);
  link.SetRGBTarget(false);
  link.Render(fmt, frame.data(), frame.size(), 3, 4);
  const D3DFORMAT yv12 = D3DFORMAT(NativeSurfaceFourCC(MEDIASUBTYPE_YV12));
  EXPECT_EQ(presenter.Formats, (std::vector<D3DFORMAT>{yv12, D3DFMT_X8R8G8B8, yv12})) << "made once per choice";
  // Read before link.Terminate(), so only the changes of target are counted.
  EXPECT_EQ(presenter.Terminated, 2);
  link.Terminate();
}

TEST(VmrRenderTarget, TheMixerKeepsItsPreferencesAndRefusesNoTarget) {
  auto* vmr = dstest::Make(new TVideoRenderer(nullptr, CLSID_VideoMixingRenderer9));
  ComPtr<IVMRMixerControl9> mixer;
  ASSERT_EQ(vmr->QueryInterface(IVMRMixerControl9::iid, reinterpret_cast<void**>(mixer.ReleaseAndGetAddressOf())), S_OK);
  DWORD prefs = 0;
  ASSERT_EQ(mixer->GetMixingPrefs(&prefs), S_OK);
  EXPECT_EQ(prefs & MixerPref9_RenderTargetMask, MixerPref9_RenderTargetYUV);
  // A value that names a target is stored whole, with its other bits. The same 0x10 without a
  // target bit is refused further down.
  EXPECT_EQ(mixer->SetMixingPrefs(0x10 | MixerPref9_RenderTargetRGB), S_OK);
  ASSERT_EQ(mixer->GetMixingPrefs(&prefs), S_OK);
  EXPECT_EQ(prefs, DWORD(0x10 | MixerPref9_RenderTargetRGB));
  EXPECT_EQ(mixer->SetMixingPrefs(0x10), E_INVALIDARG);
  EXPECT_EQ(mixer->GetMixingPrefs(nullptr), E_POINTER);
}

}  // namespace
