// The stock enhanced renderer's facade: video size by aspect, the panel it moves, the renderer it
// drives, and no facade without the renderer.
#include <gtest/gtest.h>

#include <QApplication>
#include "controls/CustomWindow.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/renderers/RendererFilters.h"
#include "video/presenters/EVRControl.h"

namespace {

// Qt needs an application object before the first widget and allows one per process, so whichever
// test runs first makes it and it is never deleted. QApplication keeps referring to argc and argv,
// hence the statics.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "presenters_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

// A display control with a native size and aspect; it keeps what it is given.
class TFakeDisplay final : public TComObject<TBCUnknown, IMFVideoDisplayControl> {
 public:
  SIZE FNative{720, 480}, FAspect{16, 9};
  RECT FDest{};
  // Starts different from MFVideoARMode_None (0), so the test can see that the facade's
  // constructor sets the mode.
  DWORD FMode = 1;
  HRESULT GetNativeVideoSize(SIZE* v, SIZE* a) override {
    if (v) *v = FNative;
    if (a) *a = FAspect;
    return S_OK;
  }
  HRESULT GetIdealVideoSize(SIZE*, SIZE*) override { return E_NOTIMPL; }
  // Keeps the destination only; a null one leaves the former rectangle, as the interface allows
  // for a change of source alone.
  HRESULT SetVideoPosition(const MFVideoNormalizedRect*, const RECT* d) override {
    if (d) FDest = *d;
    return S_OK;
  }
  HRESULT GetVideoPosition(MFVideoNormalizedRect*, RECT* d) override {
    *d = FDest;
    return S_OK;
  }
  HRESULT SetAspectRatioMode(DWORD m) override {
    FMode = m;
    return S_OK;
  }
  HRESULT GetAspectRatioMode(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetVideoWindow(HWND) override { return S_OK; }
  HRESULT GetVideoWindow(HWND*) override { return E_NOTIMPL; }
  HRESULT RepaintVideo() override { return S_OK; }
  HRESULT GetCurrentImage(BITMAPINFOHEADER*, BYTE**, DWORD*, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT SetBorderColor(COLORREF) override { return S_OK; }
  HRESULT GetBorderColor(COLORREF*) override { return E_NOTIMPL; }
  HRESULT SetRenderingPrefs(DWORD) override { return E_NOTIMPL; }
  HRESULT GetRenderingPrefs(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetFullscreen(BOOL) override { return E_NOTIMPL; }
  HRESULT GetFullscreen(BOOL*) override { return E_NOTIMPL; }
};

// A class factory that refuses, as on a system where the renderer is not registered. It clears the
// result first, as COM asks of a failing creation.
HRESULT noRenderer(IUnknown*, REFIID, void** ppv) {
  *ppv = nullptr;
  return REGDB_E_CLASSNOTREG;
}

TEST(EVRControl, VideoSizeByAspectAndThePanelItMoves) {
  ensureApplication();
  QWidget parent;
  auto* display = new TFakeDisplay;
  // Holds a reference of the test's own, so the raw pointer stays usable for reading the fake's
  // fields. Declared before the control, it is also released after it.
  ComPtr<IMFVideoDisplayControl> keep(display);
  TEVRControl control(&parent, display);
  EXPECT_EQ(display->FMode, DWORD(MFVideoARMode_None));
  struct Case {
    SIZE aspect;
    LONG width;
  };
  // The height stays 480 and the width follows the aspect only when that widens it: 480 x 16 / 9 =
  // 853, while 480 x 4 / 5 = 384 is below the native 720, which is kept. An aspect of 0:0 must
  // give the native size too, without a division by zero.
  for (const Case& c : {Case{{16, 9}, 853}, Case{{4, 5}, 720}, Case{{0, 0}, 720}}) {
    display->FAspect = c.aspect;
    LONG w = 0, h = 0;
    EXPECT_EQ(control.GetVideoSize(&w, &h), S_OK);
    EXPECT_EQ(w, c.width) << c.aspect.cx << ":" << c.aspect.cy;
    EXPECT_EQ(h, 480);
    LONG vw = 0;
    control.get_VideoWidth(&vw);
    EXPECT_EQ(vw, c.width);
  }
  EXPECT_EQ(control.SetDestinationPosition(10, 20, 640, 360), S_OK);
  EXPECT_EQ(control.Panel()->geometry(), QRect(10, 20, 640, 360));
  // The panel carries the offset (10, 20) within its parent; the display gets a rectangle relative
  // to the panel, so it starts at 0.
  EXPECT_EQ(display->FDest.left, 0);
  EXPECT_EQ(display->FDest.right, 640);
  EXPECT_EQ(display->FDest.bottom, 360);
  LONG l = -1, t = -1, w = 0, h = 0;
  EXPECT_EQ(control.GetDestinationPosition(&l, &t, &w, &h), S_OK);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  // A non-null start, so that the null afterwards proves the method cleared its output even though
  // it fails.
  BSTR caption = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(control.get_Caption(&caption), E_NOTIMPL);
  EXPECT_EQ(caption, nullptr);
  EXPECT_EQ(control.put_Caption(nullptr), E_NOTIMPL);
  // Late-bound callers reach the same size.
  DISPID id = 0;
  const char16_t* name = u"VideoWidth";
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  ASSERT_EQ(control.GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
  VARIANT v{};
  DISPPARAMS none{};
  EXPECT_EQ(control.Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr), S_OK);
  // The last case of the loop left the aspect at 0:0, hence the native width.
  EXPECT_EQ(v.lVal, 720);
  // IDispatch reserves the interface argument: anything but GUID_NULL must be refused, even the
  // interface that has the property.
  EXPECT_EQ(control.Invoke(id, IBasicVideo::iid, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
}

TEST(EVRControl, TheStockRendererDrawsIntoThePanelAndNoneGivesNoFacade) {
  ensureApplication();
  QWidget parent;
  // A junk value that must not be used; it shows that a failed creation resets the caller's
  // pointer to null.
  IBaseFilter* filter = reinterpret_cast<IBaseFilter*>(1);
  RegisterRendererFilters();
  // A system without the renderer.
  const DWORD missing = RegisterClassFactory(CLSID_EnhancedVideoRenderer, &noRenderer);
  EXPECT_EQ(CreateEVRControl(&parent, &filter), nullptr);
  EXPECT_EQ(filter, nullptr);
  // With the refusing factory gone, the stock renderer registered before it answers again.
  RevokeClassFactory(missing);
  std::unique_ptr<TEVRControl> control(CreateEVRControl(&parent, &filter));
  ASSERT_TRUE(control);
  ASSERT_TRUE(filter);
  control->SetDestinationPosition(0, 0, 320, 180);
  ComPtr<IMFGetService> service;
  ComPtr<IMFVideoDisplayControl> vdc;
  // The display control is reached as a service of the filter, so the checks below ask the
  // renderer itself and not the facade.
  filter->QueryInterface(IMFGetService::iid, reinterpret_cast<void**>(service.ReleaseAndGetAddressOf()));
  service->GetService(MR_VIDEO_RENDER_SERVICE, IMFVideoDisplayControl::iid, reinterpret_cast<void**>(vdc.ReleaseAndGetAddressOf()));
  HWND window = 0;
  vdc->GetVideoWindow(&window);
  EXPECT_NE(window, HWND(0));
  MFVideoNormalizedRect src{};
  RECT dst{};
  vdc->GetVideoPosition(&src, &dst);
  // The size given to the facade has arrived in the renderer.
  EXPECT_EQ(dst.right, 320);
  EXPECT_EQ(dst.bottom, 180);
  // The interfaces and the facade are let go by hand because their destructors would run only at
  // the end of the scope, after the filter's Release. That last call gives up the reference
  // CreateEVRControl handed to the caller.
  vdc.Reset();
  service.Reset();
  control.reset();
  filter->Release();
}

}  // namespace
