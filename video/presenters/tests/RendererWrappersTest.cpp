// The wrapped VMR-9 in renderless mode with the presenter behind it, the EVR wrapper's bitmap
// record, and renderers of other makers that are not installed.
#include <gtest/gtest.h>

#include "platform/dshow/renderers/RendererFilters.h"
#include "platform/gfx/PresentTarget.h"
#include "video/presenters/Allocator9.h"
#include "video/presenters/RendererWrappers.h"

namespace {

// Gives an empty pointer both for a null object and for an interface the object does not have, so
// callers test the result.
template <class I>
ComPtr<I> query(IUnknown* u) {
  ComPtr<I> p;
  if (u) u->QueryInterface(I::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf()));
  return p;
}

TEST(OuterVMR9, InnerAnswersFirstAndThePresenterSizesTheVideo) {
  RegisterRendererFilters();
  ComPtr<IBaseFilter> vmr;
  ASSERT_EQ(CreateOuterVMR9(vmr.ReleaseAndGetAddressOf()), S_OK);
  auto config = query<IVMRFilterConfig9>(vmr.Get());
  ASSERT_TRUE(config);
  // Renderless mode comes before the presenter is created on this renderer, since in that mode the
  // surfaces come from an allocator outside it.
  ASSERT_EQ(config->SetRenderingMode(VMR9Mode_Renderless), S_OK);
  EXPECT_TRUE(query<IVMRSurfaceAllocatorNotify9>(vmr.Get()));

  auto target = std::make_shared<TOffscreenPresentTarget>(QSize(320, 240));
  const HWND window = CreatePresentWindow(target);
  HRESULT hr = E_FAIL;
  {
    // The inner scope ends the presenter before its window is destroyed and while the renderer
    // still exists.
    TAllocator9 presenter(hr, window, false, vmr.Get());
    ASSERT_EQ(hr, S_OK);
    // Only RGB surfaces when asked so.
    presenter.FForceUseRGB = true;
    VMR9AllocationInfo info{VMR9AllocFlag_OffscreenSurface, 720, 480, D3DFourCC('Y', 'V', '1', '2'), D3DPOOL_DEFAULT,
                            1, {16, 9}, {720, 480}};
    DWORD count = 1;
    // YV12 is refused because of the flag above: the second call changes nothing but the format
    // and succeeds.
    EXPECT_EQ(presenter.InitializeDevice(PresenterUserID, &info, &count), E_FAIL);
    info.Format = D3DFMT_X8R8G8B8;
    EXPECT_EQ(presenter.InitializeDevice(PresenterUserID, &info, &count), S_OK);
    ComPtr<IDirect3DSurface9> surface;
    EXPECT_EQ(presenter.GetSurface(PresenterUserID, 0, 0, surface.ReleaseAndGetAddressOf()), S_OK);
    // One surface was asked for, so index 1 is already out of range.
    EXPECT_EQ(presenter.GetSurface(PresenterUserID, 1, 0, surface.ReleaseAndGetAddressOf()), E_FAIL);

    // The renderer has no window of its own now: the wrapper answers, from the presenter.
    auto video = query<IBasicVideo2>(vmr.Get());
    ASSERT_TRUE(video);
    LONG w = 0, h = 0;
    EXPECT_EQ(video->GetVideoSize(&w, &h), S_OK);
    // The width follows the 16:9 aspect and not the 720 stored columns: 480 x 16 / 9 = 853.3, cut
    // to 853.
    EXPECT_EQ(w, 853);
    EXPECT_EQ(h, 480);
    auto videoWindow = query<IVideoWindow>(vmr.Get());
    ASSERT_TRUE(videoWindow);
    EXPECT_EQ(videoWindow->put_Caption(nullptr), E_NOTIMPL);
  }
  DestroyPresentWindow(window);
}

TEST(OuterEVR, KeepsTheBitmapRecordWithItsMark) {
  RegisterRendererFilters();
  auto* evr = new TOuterEVR_RCH(nullptr);
  // The test holds the object by this non-delegating reference; the matching release below ends
  // it.
  evr->NonDelegatingAddRef();
  VMR9AlphaBitmap in{};
  in.dwFlags = 2;
  in.fAlpha = 0.5f;
  EXPECT_EQ(evr->SetAlphaBitmap(&in), S_OK);
  VMR9AlphaBitmap out{};
  EXPECT_EQ(evr->GetAlphaBitmapParameters(&out), S_OK);
  // The record comes back with the top bit added to its flags: 2 becomes 0x80000002. The alpha is
  // unchanged.
  EXPECT_EQ(out.dwFlags, 0x80000002u);
  EXPECT_EQ(out.fAlpha, 0.5f);
  EXPECT_EQ(evr->GetAlphaBitmapParameters(nullptr), E_POINTER);
  evr->NonDelegatingRelease();
  // Once the wrapper is gone, the global must not still point to a presenter.
  EXPECT_EQ(CurrentEVRPresenter.load(), nullptr);
}

TEST(MakersRenderers, MissingOnesGiveAnEmptyFilter) {
  // Both pointers start as a non-null dummy that is never followed, so finding null after the
  // first call proves that the failing call cleared them.
  TBaseAllocator* presenter = reinterpret_cast<TBaseAllocator*>(1);
  IBaseFilter* filter = reinterpret_cast<IBaseFilter*>(1);
  EXPECT_TRUE(FAILED(CreateTorvikRenderer(0, &presenter, &filter)));
  EXPECT_EQ(filter, nullptr);
  EXPECT_EQ(presenter, nullptr);
  EXPECT_TRUE(FAILED(CreateReruvedRenderer(0, &presenter, &filter)));
  EXPECT_EQ(filter, nullptr);
  EXPECT_TRUE(FAILED(CreateEVRWithPresenter(0, false, &presenter, &filter)));
  EXPECT_EQ(filter, nullptr);
}

}  // namespace
