/*
 * Checks the picture that an application lays over the video, by playing flat frames through a
 * TVideoRenderer and comparing LastFrame() with colours computed here. The logo surfaces and the
 * keyed canvas supply the overlay, and logoOverFrame and canvasOverFrame give the colour expected
 * at each frame position. Tests set the overlay either before play(), so that it is mixed as
 * frames arrive, or after it, so that the last frame has to be mixed again. The final tests cover
 * which interfaces each renderer offers and its extra input pins.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/dshow/MixerBitmapInterfaces.h"
#include "platform/dshow/renderers/VideoRenderer.h"
#include "platform/dshow/renderers/tests/MixerTestBlend.h"
#include "platform/dshow/renderers/tests/RendererTestGraph.h"
#include "platform/gfx/DirectDraw7.h"

namespace {

// With 20 x 10 pixels, the fractions used below (0.2, 0.5, 0.6, 0.9) fall on whole columns and
// rows, so expected colours need no rounding at edges.
constexpr int kW = 20;
constexpr int kH = 10;
constexpr DWORD kFrame = 0x6496C8;  // R 100, G 150, B 200

// The logo: 4 x 2 pixels of half alpha (0x80), each colour telling its position apart.
constexpr int kLogoW = 4;
constexpr int kLogoH = 2;
// Red grows with x, green with y, and blue stays full. Pixel (3, 1) has red 130 and green 100,
// giving 0x808264FF.
std::uint32_t logoPixel(int x, int y) {
  return 0x80000000u | std::uint32_t(40 * x + 10) << 16 | std::uint32_t(100 * y) << 8 | 0xFF;
}

QRgb blend(std::uint32_t s, QRgb d, int a, float alpha) { return rtest::BlendOver(s, d, a, alpha); }

// The fatal assertions inside return only from the helper, so a test goes on after a mismatch.
void expectPixels(const QImage& got, const std::function<QRgb(int, int)>& want, const char* what) {
  rtest::ExpectPixels(got, QSize(kW, kH), want, what);
}

QRgb flat(int, int) { return QRgb(kFrame); }

// The pitch counts bytes, so the row is found on a BYTE pointer before the cast to 32-bit pixels.
void fillRows(void* bits, LONG pitch) {
  for (int y = 0; y < kLogoH; ++y)
    for (int x = 0; x < kLogoW; ++x)
      reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(bits) + y * pitch)[x] = logoPixel(x, y);
}

// Puts the logo in a system memory surface, which can be locked and written directly. The same
// 32-bit values are stored for either format; in X8R8G8B8 the top byte is not alpha, which makes
// the logo opaque.
ComPtr<IDirect3DSurface9> d3dLogo(D3DFORMAT format = D3DFMT_A8R8G8B8) {
  ComPtr<IDirect3D9> d3d;
  d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS pp{};
  ComPtr<IDirect3DDevice9> dev;
  ComPtr<IDirect3DSurface9> s;
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, dev.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(dev->CreateOffscreenPlainSurface(kLogoW, kLogoH, format, D3DPOOL_SYSTEMMEM, s.ReleaseAndGetAddressOf(),
                                            nullptr),
            S_OK);
  D3DLOCKED_RECT r{};
  EXPECT_EQ(s->LockRect(&r, nullptr, 0), S_OK);
  EXPECT_GT(r.Pitch, kLogoW * 4);  // rows further apart than their pixels
  fillRows(r.pBits, r.Pitch);
  s->UnlockRect();
  return s;
}

ComPtr<IDirectDrawSurface7> ddLogo() {
  ComPtr<IDirectDraw7> dd;
  EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(dd.ReleaseAndGetAddressOf()), IDirectDraw7::iid,
                               nullptr),
            S_OK);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.dwWidth = kLogoW;
  desc.dwHeight = kLogoH;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  // These masks put alpha in the top byte, then red, green and blue, the same layout as A8R8G8B8,
  // so fillRows serves both kinds of surface.
  desc.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  ComPtr<IDirectDrawSurface7> s;
  EXPECT_EQ(dd->CreateSurface(&desc, s.ReleaseAndGetAddressOf(), nullptr), S_OK);
  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof(locked);
  EXPECT_EQ(s->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), S_OK);
  fillRows(locked.lpSurface, locked.lPitch);
  s->Unlock(nullptr);
  return s;
}

// Plays frames flat frames through the renderer (no clock).
void play(TVideoRenderer* r, int frames = 1) {
  // The graph lives only for this call, and its destructor stops and disconnects the renderer.
  // Callers read LastFrame() afterwards, so they need a reference of their own from makeRenderer,
  // given back with NonDelegatingRelease.
  rtest::TwoFilterGraph g(rtest::FlatRgb32Plan(kW, kH, kFrame, frames), r);
  ASSERT_TRUE(g.connected);
  g.Pause();
  g.Run(0);
  ASSERT_TRUE(g.WaitForComplete());
}

TVideoRenderer* makeRenderer(const GUID& clsid) { return dstest::Make(new TVideoRenderer(nullptr, clsid)); }

// The EVR's mixer is reached in two steps, first IMFGetService from the renderer and then the
// mixer from that service. If either step fails the result is null.
ComPtr<IMFVideoMixerBitmap> evrMixer(TVideoRenderer* r) {
  ComPtr<IMFGetService> service;
  EXPECT_EQ(r->NonDelegatingQueryInterface(IMFGetService::iid, reinterpret_cast<void**>(service.ReleaseAndGetAddressOf())),
            S_OK);
  ComPtr<IMFVideoMixerBitmap> mixer;
  if (service) {
    EXPECT_EQ(service->GetService(MR_VIDEO_MIXER_SERVICE, IMFVideoMixerBitmap::iid,
                                  reinterpret_cast<void**>(mixer.ReleaseAndGetAddressOf())),
              S_OK);
  }
  return mixer;
}

// The logo at (0.5, 0.2)-(0.9, 0.6): columns 10..17 and rows 2..5, each logo pixel 2 x 2.
constexpr NORMALIZEDRECT kDest{0.5f, 0.2f, 0.9f, 0.6f};
constexpr float kAlpha = 0.5f;
// The right and bottom edges are exclusive: 0.9 * 20 = 18 and 0.6 * 10 = 6. Frame pixel (17, 5)
// maps to logo pixel ((17 - 10) / 2, (5 - 2) / 2) = (3, 1).
QRgb logoOverFrame(int x, int y) {
  if (x < 10 || x >= 18 || y < 2 || y >= 6) return QRgb(kFrame);
  return blend(logoPixel((x - 10) / 2, (y - 2) / 2), QRgb(kFrame), 0x80, kAlpha);
}

TEST(Mixer, TheWindowPaintsTheMixedFrame) {
  rtest::EnsureApplication();
  // Set before the renderer is made and removed at the end, so that the other tests run without
  // it.
  qputenv("ZUV_VIDEO_OFFSCREEN", "0");
  TVideoRenderer* r = makeRenderer(CLSID_VideoMixingRenderer9);
  ComPtr<IDirect3DSurface9> logo = d3dLogo();
  VMR9AlphaBitmap b{VMR9AlphaBitmap_EntireDDS, nullptr, logo.Get(), {}, kDest, kAlpha, 0, 0};
  ASSERT_EQ(static_cast<IVMRMixerBitmap9*>(r)->SetAlphaBitmap(&b), S_OK);
  {
    rtest::TwoFilterGraph g(rtest::FlatRgb32Plan(kW, kH, kFrame, 1), r);
    ASSERT_TRUE(g.connected);
    QWidget* window = r->Window();
    ASSERT_NE(window, nullptr);
    // The window is 40 x 20 for a 20 x 10 frame, so window pixel (34, 10) shows frame pixel (17,
    // 5), and (21, 5) shows (10, 2).
    r->SetWindowPosition(0, 0, kW * 2, kH * 2);
    g.Pause();
    g.Run(0);
    ASSERT_TRUE(g.WaitForComplete());
    // Lets events already queued for the window be handled before it is drawn into the image.
    QCoreApplication::processEvents();
    QImage shot(kW * 2, kH * 2, QImage::Format_RGB32);
    window->render(&shot);
    // Twice the frame's size: inside a 2 x 2 logo block the colour is exact.
    EXPECT_EQ(shot.pixel(21, 5) & 0xFFFFFF, logoOverFrame(10, 2) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(34, 10) & 0xFFFFFF, logoOverFrame(17, 5) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, kFrame);
  }
  r->NonDelegatingRelease();
  qunsetenv("ZUV_VIDEO_OFFSCREEN");
}

struct SurfaceCase {
  const char* name;
  GUID clsid;
};

class MixerSurface : public ::testing::TestWithParam<SurfaceCase> {};

// The same half-transparent logo through each record kind, set before the frames arrive.
TEST_P(MixerSurface, BlendsTheLogoIntoEveryFrame) {
  const SurfaceCase& c = GetParam();
  TVideoRenderer* r = makeRenderer(c.clsid);
  ComPtr<IDirect3DSurface9> d3d = d3dLogo();
  ComPtr<IDirectDrawSurface7> dd = ddLogo();
  if (c.clsid == CLSID_VideoMixingRenderer) {
    VMRALPHABITMAP b{VMRBITMAP_ENTIREDDS, nullptr, dd.Get(), {}, kDest, kAlpha, 0};
    ASSERT_EQ(static_cast<IVMRMixerBitmap*>(r)->SetAlphaBitmap(&b), S_OK);
  } else if (c.clsid == CLSID_VideoMixingRenderer9) {
    // Bilinear filtering is asked for here, yet the expected picture is the same sharp 2 x 2
    // blocks as for the other renderers.
    VMR9AlphaBitmap b{VMR9AlphaBitmap_EntireDDS | VMR9AlphaBitmap_FilterMode, nullptr, d3d.Get(), {}, kDest, kAlpha, 0,
                      MixerPref9_BiLinearFiltering};
    ASSERT_EQ(static_cast<IVMRMixerBitmap9*>(r)->SetAlphaBitmap(&b), S_OK);
  } else {
    MFVideoAlphaBitmap b{};
    b.bitmap.pDDS = d3d.Get();
    // In this record the flags say which fields count. Without the DestRect and Alpha flags the
    // logo would cover the whole frame at full strength, as in the EVR canvas test.
    b.params = {MFVideoAlphaBitmap_EntireDDS | MFVideoAlphaBitmap_DestRect | MFVideoAlphaBitmap_Alpha, 0, {}, kDest,
                kAlpha, 0};
    ASSERT_EQ(evrMixer(r)->SetAlphaBitmap(&b), S_OK);
  }
  // The pixels were copied: a later change to the surface is not seen.
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(d3d->LockRect(&lr, nullptr, 0), S_OK);
  // Logo pixel (0, 0) turns opaque black in both surfaces. Had the mixer kept the surface instead
  // of its pixels, frame columns 10 and 11 of rows 2 and 3 would come out black.
  static_cast<std::uint32_t*>(lr.pBits)[0] = 0xFF000000;
  d3d->UnlockRect();
  DDSURFACEDESC2 ld{};
  ld.dwSize = sizeof(ld);
  ASSERT_EQ(dd->Lock(nullptr, &ld, DDLOCK_WAIT, nullptr), S_OK);
  static_cast<std::uint32_t*>(ld.lpSurface)[0] = 0xFF000000;
  dd->Unlock(nullptr);

  play(r, 2);
  expectPixels(r->LastFrame(), logoOverFrame, c.name);
  // Ties the helper to the formula at two corners, so that a mistake in logoOverFrame cannot hide
  // one in the renderer. For the second, (8320 + 19100 + 127) / 255 gives red 108.
  EXPECT_EQ(logoOverFrame(10, 2) & 0xFFFFFF, blend(logoPixel(0, 0), QRgb(kFrame), 0x80, kAlpha) & 0xFFFFFF);
  EXPECT_EQ(qRed(logoOverFrame(17, 5)), (130 * 64 + 100 * 191 + 127) / 255);  // w = int(128 * 0.5 + 0.5) = 64
  r->NonDelegatingRelease();
}

INSTANTIATE_TEST_SUITE_P(Renderers, MixerSurface,
                         ::testing::Values(SurfaceCase{"VMR7", CLSID_VideoMixingRenderer},
                                           SurfaceCase{"VMR9", CLSID_VideoMixingRenderer9},
                                           SurfaceCase{"EVR", CLSID_EnhancedVideoRenderer}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 2 x 2 canvas over the whole frame: the top-left pixel is the colour key; the rest opaque
// (a device context's bitmap has no alpha, whatever its alpha bytes say).
constexpr QRgb kKeyPixel = 0xFF123456;
// A COLORREF holds blue above green above red, the reverse of a QRgb, so red 0x12, green 0x34 and
// blue 0x56 become 0x00563412.
constexpr COLORREF kKey = 0x00563412;
QImage keyedCanvas() {
  // ARGB32 is not premultiplied, so the colour bytes stay as written even where the alpha byte is
  // 0 or 0x40.
  QImage img(2, 2, QImage::Format_ARGB32);
  img.setPixel(0, 0, kKeyPixel);
  img.setPixel(1, 0, 0x00FF0000);
  img.setPixel(0, 1, 0x4000FF00);
  img.setPixel(1, 1, 0xFF0000FF);
  return img;
}
// Each canvas pixel covers 10 x 5 frame pixels, and the frame shows through the keyed one. The
// others are returned with their own alpha bytes, which the check ignores because it compares the
// low 24 bits only.
QRgb canvasOverFrame(int x, int y) {
  const int cx = x * 2 / kW, cy = y * 2 / kH;
  if (cx == 0 && cy == 0) return QRgb(kFrame);
  return keyedCanvas().pixel(cx, cy);
}

// The frames have all been played before the first SetAlphaBitmap, so each expected picture below
// can only come from mixing the last frame again.
TEST(Mixer, KeyedCanvasHideAndUpdateOnThePausedPicture) {
  TVideoRenderer* r = makeRenderer(CLSID_VideoMixingRenderer9);
  play(r);
  auto* mixer = static_cast<IVMRMixerBitmap9*>(r);
  QImage canvas = keyedCanvas();
  VMR9AlphaBitmap b{VMR9AlphaBitmap_hDC | VMR9AlphaBitmap_SrcColorKey, DCFromImage(&canvas), nullptr, {},
                    {0, 0, 1, 1}, 1.0f, kKey, 0};
  // The last frame is mixed again at once; the canvas may change afterwards.
  ASSERT_EQ(mixer->SetAlphaBitmap(&b), S_OK);
  // White over the whole canvas would show in the next check if the mixer still read from it.
  canvas.fill(0xFFFFFFFF);
  expectPixels(r->LastFrame(), canvasOverFrame, "keyed");

  VMR9AlphaBitmap got{};
  ASSERT_EQ(mixer->GetAlphaBitmapParameters(&got), S_OK);
  // The canvas does not read back as one: the hDC flag is gone and the record describes a whole
  // surface, with the key kept.
  EXPECT_EQ(got.dwFlags, DWORD(VMR9AlphaBitmap_SrcColorKey | VMR9AlphaBitmap_EntireDDS));
  EXPECT_EQ(got.clrSrcKey, kKey);

  // Disable only hides the picture. Its pixels stay with the mixer, which is why the update
  // further down can show it again without a canvas.
  VMR9AlphaBitmap hide{VMR9AlphaBitmap_Disable, nullptr, nullptr, {}, {}, 0, 0, 0};
  ASSERT_EQ(mixer->SetAlphaBitmap(&hide), S_OK);
  expectPixels(r->LastFrame(), flat, "hidden");
  ASSERT_EQ(mixer->GetAlphaBitmapParameters(&got), S_OK);
  EXPECT_TRUE(got.dwFlags & VMR9AlphaBitmap_Disable);

  // Shown again without the key, at a quarter of its strength, over the left half only.
  VMR9AlphaBitmap update{0, nullptr, nullptr, {}, {0, 0, 0.5f, 1}, 0.25f, 0, 0};
  // Flags of 0 end both the hiding and the key, so the top-left pixel is now drawn too.
  ASSERT_EQ(mixer->UpdateAlphaBitmapParameters(&update), S_OK);
  expectPixels(
      r->LastFrame(),
      [](int x, int y) {
        if (x >= kW / 2) return QRgb(kFrame);
        // The left half is 10 columns wide, so each canvas pixel takes 5 of them. All are blended
        // as opaque, with weight int(255 * 0.25 + 0.5) = 64.
        return blend(keyedCanvas().pixel(x * 2 / (kW / 2), y * 2 / kH), QRgb(kFrame), 255, 0.25f);
      },
      "updated");
  r->NonDelegatingRelease();
}

TEST(Mixer, EVRCanvasClearAndParameters) {
  TVideoRenderer* r = makeRenderer(CLSID_EnhancedVideoRenderer);
  ComPtr<IMFVideoMixerBitmap> mixer = evrMixer(r);
  ASSERT_TRUE(mixer);
  MFVideoAlphaBitmapParams params{};
  // Until a bitmap is set there are no parameters to read or change, and both calls report that
  // with the same code.
  EXPECT_EQ(mixer->GetAlphaBitmapParameters(&params), MF_E_NOT_INITIALIZED);
  EXPECT_EQ(mixer->UpdateAlphaBitmapParameters(&params), MF_E_NOT_INITIALIZED);
  QImage canvas = keyedCanvas();
  MFVideoAlphaBitmap b{};
  b.GetBitmapFromDC = TRUE;
  b.bitmap.hdc = DCFromImage(&canvas);
  b.params = {MFVideoAlphaBitmap_SrcColorKey, kKey, {}, {}, 0, 0};  // no rectangle, no alpha: whole frame, opaque
  ASSERT_EQ(mixer->SetAlphaBitmap(&b), S_OK);
  play(r);
  expectPixels(r->LastFrame(), canvasOverFrame, "evr keyed");

  // Only the alpha changes.
  MFVideoAlphaBitmapParams alpha{MFVideoAlphaBitmap_Alpha, 0, {}, {}, 0.5f, 0};
  ASSERT_EQ(mixer->UpdateAlphaBitmapParameters(&alpha), S_OK);
  expectPixels(
      r->LastFrame(),
      [](int x, int y) {
        const QRgb over = canvasOverFrame(x, y);
        // Where the key lets the frame through there is nothing to blend, so the colour stays.
        // Elsewhere the weight is int(255 * 0.5 + 0.5) = 128.
        return over == QRgb(kFrame) ? over : blend(over, QRgb(kFrame), 255, 0.5f);
      },
      "evr half");
  ASSERT_EQ(mixer->GetAlphaBitmapParameters(&params), S_OK);
  EXPECT_FLOAT_EQ(params.fAlpha, 0.5f);
  // The update carried neither key nor rectangle. Both must still be there, the rectangle as the
  // whole frame that the first record implied by giving none.
  EXPECT_TRUE(params.dwFlags & MFVideoAlphaBitmap_SrcColorKey);
  EXPECT_FLOAT_EQ(params.nrcDest.right, 1.0f);

  ASSERT_EQ(mixer->ClearAlphaBitmap(), S_OK);
  expectPixels(r->LastFrame(), flat, "cleared");
  // Unlike hiding, clearing drops the picture, so the mixer is back in its first state.
  EXPECT_EQ(mixer->GetAlphaBitmapParameters(&params), MF_E_NOT_INITIALIZED);
  // The mixer interface was obtained from the renderer, so its reference is given back before the
  // renderer's own.
  mixer.Reset();
  r->NonDelegatingRelease();
}

TEST(Mixer, SourceRectangleAndBadRecords) {
  TVideoRenderer* r = makeRenderer(CLSID_VideoMixingRenderer9);
  auto* mixer = static_cast<IVMRMixerBitmap9*>(r);
  ComPtr<IDirect3DSurface9> logo = d3dLogo(D3DFMT_X8R8G8B8);  // no alpha: opaque
  EXPECT_EQ(mixer->SetAlphaBitmap(nullptr), E_POINTER);
  VMR9AlphaBitmap none{0, nullptr, nullptr, {}, {0, 0, 1, 1}, 1.0f, 0, 0};
  EXPECT_EQ(mixer->SetAlphaBitmap(&none), E_INVALIDARG);  // neither canvas nor surface
  VMR9AlphaBitmap loud{0, nullptr, logo.Get(), {}, {0, 0, 1, 1}, 1.5f, 0, 0};
  EXPECT_EQ(mixer->SetAlphaBitmap(&loud), E_INVALIDARG);
  QImage canvas = keyedCanvas();
  VMR9AlphaBitmap both{VMR9AlphaBitmap_hDC, DCFromImage(&canvas), logo.Get(), {}, {0, 0, 1, 1}, 1.0f, 0, 0};
  EXPECT_EQ(mixer->SetAlphaBitmap(&both), E_INVALIDARG);
  // This also shows that none of the refused records above left a picture behind.
  EXPECT_EQ(mixer->UpdateAlphaBitmapParameters(&none), E_UNEXPECTED);  // no picture yet

  // Logo column 3, both rows, over the whole frame: two bands of flat colour.
  VMR9AlphaBitmap column{VMR9AlphaBitmap_SrcRect, nullptr, logo.Get(), {3, 0, 4, 2}, {0, 0, 1, 1}, 1.0f, 0, 0};
  ASSERT_EQ(mixer->SetAlphaBitmap(&column), S_OK);
  play(r);
  // The source rectangle excludes its right and bottom edges, so {3, 0, 4, 2} is one column of two
  // pixels. Frame rows 0 to 4 take green 0 and rows 5 to 9 take green 100.
  expectPixels(r->LastFrame(), [](int, int y) { return QRgb(logoPixel(3, y * 2 / kH)); }, "column");
  r->NonDelegatingRelease();
}

TEST(Mixer, OnlyTheMixingRenderersOfferTheInterfaces) {
  struct Case {
    GUID clsid;
    std::vector<GUID> offered;
  };
  // Each renderer is asked for all six, so an interface offered by the wrong one fails as surely
  // as a missing one. IMFVideoMixerBitmap is in no list below, because the EVR hands it out
  // through GetService only.
  const std::vector<GUID> all{IVMRMixerBitmap::iid,   IVMRMixerBitmap9::iid, IVMRFilterConfig::iid,
                              IVMRFilterConfig9::iid, IMFGetService::iid,    IMFVideoMixerBitmap::iid};
  const Case cases[] = {
      {CLSID_VideoRenderer, {}},
      {CLSID_VideoRendererDefault, {}},
      {CLSID_VideoMixingRenderer, {IVMRMixerBitmap::iid, IVMRFilterConfig::iid}},
      {CLSID_VideoMixingRenderer9, {IVMRMixerBitmap9::iid, IVMRFilterConfig9::iid}},
      {CLSID_EnhancedVideoRenderer, {IMFGetService::iid}},
  };
  for (const Case& c : cases) {
    TVideoRenderer* r = makeRenderer(c.clsid);
    for (const GUID& iid : all) {
      IUnknown* p = nullptr;
      const bool want = std::find(c.offered.begin(), c.offered.end(), iid) != c.offered.end();
      EXPECT_EQ(SUCCEEDED(r->NonDelegatingQueryInterface(iid, reinterpret_cast<void**>(&p))), want)
          << GuidToString(c.clsid).toStdString() << " " << GuidToString(iid).toStdString();
      // A successful query returns a counted reference, which has to go before the renderer is
      // released.
      if (p) p->Release();
    }
    r->NonDelegatingRelease();
  }
  TVideoRenderer* evr = makeRenderer(CLSID_EnhancedVideoRenderer);
  void* p = nullptr;
  // An unknown service and an unknown interface of a known service give different errors.
  EXPECT_EQ(static_cast<IMFGetService*>(evr)->GetService(GUID_NULL, IMFVideoMixerBitmap::iid, &p),
            MF_E_UNSUPPORTED_SERVICE);
  EXPECT_EQ(static_cast<IMFGetService*>(evr)->GetService(MR_VIDEO_MIXER_SERVICE, IVMRMixerBitmap9::iid, &p),
            E_NOINTERFACE);
  evr->NonDelegatingRelease();
}

TEST(Mixer, StreamsBeyondTheFirstAreInputPinsThatTakeFrames) {
  TVideoRenderer* r = makeRenderer(CLSID_VideoMixingRenderer);
  auto* config = static_cast<IVMRFilterConfig*>(r);
  DWORD n = 0;
  ASSERT_EQ(config->GetNumberOfStreams(&n), S_OK);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(config->SetNumberOfStreams(0), E_INVALIDARG);
  EXPECT_EQ(config->SetNumberOfStreams(17), E_INVALIDARG);
  ASSERT_EQ(config->SetNumberOfStreams(3), S_OK);
  // Once the number of streams has been set to 3 it cannot be changed, and the refused call leaves
  // it at 3.
  EXPECT_EQ(config->SetNumberOfStreams(2), VFW_E_WRONG_STATE);
  config->GetNumberOfStreams(&n);
  EXPECT_EQ(n, 3u);
  ASSERT_EQ(r->GetPinCount(), 3);
  IPin* found = nullptr;
  ASSERT_EQ(r->FindPin(u"VMR Input2", &found), S_OK);
  EXPECT_EQ(found, static_cast<IPin*>(r->GetPin(2)));
  // FindPin adds a reference to the pin it returns.
  found->Release();
  PIN_DIRECTION dir = PINDIR_OUTPUT;
  r->GetPin(1)->QueryDirection(&dir);
  EXPECT_EQ(dir, PINDIR_INPUT);

  {
    // A second stream on pin 1 plays beside the first; what is drawn is the first stream's.
    rtest::TwoFilterGraph g(rtest::FlatRgb32Plan(kW, kH, kFrame, 2), r);
    ASSERT_TRUE(g.connected);
    // The second source is green and has 3 frames to the first one's 2, so taking the wrong stream
    // would show in the final picture.
    auto* second = dstest::Make(new rtest::PlanSource(rtest::FlatRgb32Plan(kW, kH, 0x00FF00, 3)));
    second->JoinFilterGraph(g.Graph(), u"Second");
    ASSERT_EQ(second->GetPin(0)->Connect(r->GetPin(1), nullptr), S_OK);
    // The graph helper drives only its own two filters, so the second source is paused and run by
    // hand, each time after the renderer.
    g.Pause();
    second->Pause();
    g.Run(0);
    second->Run(0);
    ASSERT_TRUE(g.WaitForComplete());
    // The helper's destructor disconnects pin 0 only. The second source must therefore be stopped,
    // unhooked at both ends and taken out of the graph before this block ends.
    second->Stop();
    g.Stop();
    second->GetPin(0)->Disconnect();
    r->GetPin(1)->Disconnect();
    second->JoinFilterGraph(nullptr, nullptr);
    second->NonDelegatingRelease();
  }
  expectPixels(r->LastFrame(), flat, "first stream");

  TVideoRenderer* vmr9 = makeRenderer(CLSID_VideoMixingRenderer9);
  EXPECT_EQ(static_cast<IVMRFilterConfig9*>(vmr9)->SetNumberOfStreams(4), S_OK);
  EXPECT_EQ(vmr9->GetPinCount(), 4);
  vmr9->NonDelegatingRelease();
  r->NonDelegatingRelease();
}

}  // namespace
