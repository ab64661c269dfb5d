/*
 * Drives TVMRBitmap against hand-made renderers and checks which calls reach the mixer, with what
 * flags, key, rectangles and pixels. The faces given to the fake filter decide which kind of
 * renderer the bitmap sees. A test picks one with a Make method, builds a TVMRBitmap on it, loads
 * a picture and draws; the mixer files a Received record that the test then compares. The fixture
 * owns the filter, the faces and the picture, while the bitmap under test is a local of the test
 * body and so is gone before them.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <optional>
#include <vector>
#include "pipeline/alphabitmap/VMRBitmap.h"
#include "pipeline/dshowutil/tests/FakeFilters.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"

namespace {

// A test-owned object answering IUnknown and I.
template <class I>
struct Face : fake::Counted<I> {
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == I::iid) {
      *ppv = static_cast<I*>(this);
      // The caller that gets S_OK holds a reference it must release; the count checks at the end
      // of the first test depend on this.
      this->AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
};

// w x h pixels in rows pitch bytes apart.
std::vector<std::uint32_t> Rows(const void* bits, LONG pitch, UINT w, UINT h) {
  std::vector<std::uint32_t> px;
  for (UINT y = 0; y < h; ++y) {
    // Rows are found by pitch, not by width, because a surface may pad them. Dropping the padding
    // lets the result be compared directly with PixelsOf.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(bits) + y * pitch);
    px.insert(px.end(), row, row + w);
  }
  return px;
}

// The pixels a surface held when it was handed over, read the way a renderer reads them.
std::vector<std::uint32_t> ReadSurface(IDirect3DSurface9* s, UINT& w, UINT& h) {
  D3DSURFACE_DESC d{};
  EXPECT_EQ(s->GetDesc(&d), S_OK);
  // The format matters to the reading below, which takes every pixel as one 32-bit word with alpha
  // in the top byte.
  EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(d.Pool, D3DPOOL_SYSTEMMEM);
  D3DLOCKED_RECT r{};
  EXPECT_EQ(s->LockRect(&r, nullptr, D3DLOCK_READONLY), S_OK);
  w = d.Width;
  h = d.Height;
  std::vector<std::uint32_t> px = Rows(r.pBits, r.Pitch, w, h);
  s->UnlockRect();
  return px;
}

std::vector<std::uint32_t> ReadSurface(IDirectDrawSurface7* s, UINT& w, UINT& h) {
  DDSURFACEDESC2 d{};
  // DirectDraw wants the structure size filled in before Lock and rejects a descriptor without it.
  d.dwSize = sizeof(d);
  EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), S_OK);
  EXPECT_EQ(d.ddpfPixelFormat.dwRGBAlphaBitMask, 0xFF000000u);
  EXPECT_EQ(d.ddsCaps.dwCaps, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
  w = d.dwWidth;
  h = d.dwHeight;
  std::vector<std::uint32_t> px = Rows(d.lpSurface, d.lPitch, w, h);
  s->Unlock(nullptr);
  return px;
}

// One call as the mixer saw it, reduced to plain values. The three mixers fill it by position, so
// a field added or moved here has to be matched in each of their initialisers.
struct Received {
  DWORD flags = 0;
  HDC hdc = nullptr;
  bool hasSurface = false;
  RECT src{};
  NORMALIZEDRECT dest{};
  float alpha = 0;
  COLORREF key = 0;
  DWORD filterMode = 0;
  std::vector<std::uint32_t> pixels;
  UINT width = 0, height = 0;
};

struct Mixer9 : Face<IVMRMixerBitmap9> {
  std::vector<Received> calls;
  HRESULT SetAlphaBitmap(const VMR9AlphaBitmap* p) override {
    Received r{p->dwFlags, p->hdc, p->pDDS != nullptr, p->rSrc, p->rDest, p->fAlpha, p->clrSrcKey, p->dwFilterMode, {}, 0, 0};
    // Read during the call, while the caller's surface is still there; the record keeps the pixels
    // and a flag, not a pointer that could dangle.
    if (p->pDDS) r.pixels = ReadSurface(p->pDDS, r.width, r.height);
    calls.push_back(r);
    return S_OK;
  }
  HRESULT UpdateAlphaBitmapParameters(const VMR9AlphaBitmap*) override { return E_NOTIMPL; }
  HRESULT GetAlphaBitmapParameters(VMR9AlphaBitmap*) override { return E_NOTIMPL; }
};

struct Mixer7 : Face<IVMRMixerBitmap> {
  std::vector<Received> calls;
  HRESULT SetAlphaBitmap(const VMRALPHABITMAP* p) override {
    // The VMR-7 structure carries no filter mode, so the 0 after the key is a filler and proves
    // nothing in a VMR-7 test.
    Received r{p->dwFlags, p->hdc, p->pDDS != nullptr, p->rSrc, p->rDest, p->fAlpha, p->clrSrcKey, 0, {}, 0, 0};
    if (p->pDDS) r.pixels = ReadSurface(p->pDDS, r.width, r.height);
    calls.push_back(r);
    return S_OK;
  }
  HRESULT UpdateAlphaBitmapParameters(const VMRALPHABITMAP*) override { return E_NOTIMPL; }
  HRESULT GetAlphaBitmapParameters(VMRALPHABITMAP*) override { return E_NOTIMPL; }
};

// A VMR-7's stream count; each stream beyond the first adds an input pin.
template <class I>
struct Config : Face<I> {
  fake::Filter* filter = nullptr;
  DWORD streams = 1;
  std::vector<DWORD> set;
  HRESULT SetNumberOfStreams(DWORD n) override {
    // Requests are logged even when they change nothing, so a test can tell "asked for" from
    // "grew".
    set.push_back(n);
    // Starts from one stream, matching the single pin of MakeVMR7: a request for 2 adds one pin, a
    // request for 3 adds two. A smaller request removes nothing.
    while (streams < n) {
      filter->AddPin(PINDIR_INPUT);
      ++streams;
    }
    return S_OK;
  }
  HRESULT GetNumberOfStreams(DWORD* n) override {
    *n = streams;
    return S_OK;
  }
  HRESULT SetRenderingMode(DWORD) override { return E_NOTIMPL; }
  HRESULT GetRenderingMode(DWORD*) override { return E_NOTIMPL; }
};

struct EVRMixer : Face<IMFVideoMixerBitmap> {
  std::vector<Received> calls;
  // Says which member of the bitmap union was filled. The surface flag alone cannot, since a
  // device context in the same union would also make it true.
  std::vector<BOOL> fromDC;
  int clears = 0;
  HRESULT SetAlphaBitmap(const MFVideoAlphaBitmap* p) override {
    const MFVideoAlphaBitmapParams& q = p->params;
    Received r{q.dwFlags, nullptr, p->bitmap.pDDS != nullptr, q.rcSrc, q.nrcDest, q.fAlpha, q.clrSrcKey,
               q.dwFilterMode, {}, 0, 0};
    fromDC.push_back(p->GetBitmapFromDC);
    // The union is read as a surface only when the caller says it holds one; locking a device
    // context as a surface would crash.
    if (!p->GetBitmapFromDC && p->bitmap.pDDS) r.pixels = ReadSurface(p->bitmap.pDDS, r.width, r.height);
    calls.push_back(r);
    return S_FALSE;  // tells its answer apart from the VMR's
  }
  HRESULT ClearAlphaBitmap() override {
    ++clears;
    return S_OK;
  }
  HRESULT UpdateAlphaBitmapParameters(const MFVideoAlphaBitmapParams*) override { return E_NOTIMPL; }
  HRESULT GetAlphaBitmapParameters(MFVideoAlphaBitmapParams*) override { return E_NOTIMPL; }
};

struct Service : Face<IMFGetService> {
  EVRMixer* mixer = nullptr;
  HRESULT GetService(REFGUID service, REFIID riid, void** ppv) override {
    *ppv = nullptr;
    // Any other service is refused, so the bitmap reaches the mixer only by naming the right one.
    // The output is already null by then.
    if (service != MR_VIDEO_MIXER_SERVICE) return E_NOINTERFACE;
    return mixer->QueryInterface(riid, ppv);
  }
};

// Distinct pixels; the top-left one is the colour key.
void FillPicture(TFastDIB& dib, int w, int h) {
  dib.SetSize(w, h);
  // Row and column are both coded into the colour, so swapped axes or a wrong pitch show up as a
  // mismatch: pixel (2, 1) is 0x80010233.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.SetPixel(x, y, 0x80000000u | std::uint32_t(y << 16) | std::uint32_t(x << 8) | 0x33);
  // Has to follow the loop, which also writes this pixel.
  dib.SetPixel(0, 0, 0xFF123456u);
}

// Top row first and left to right, the same order Rows produces.
std::vector<std::uint32_t> PixelsOf(const TFastDIB& dib) {
  std::vector<std::uint32_t> px;
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) px.push_back(dib.GetPixel(x, y));
  return px;
}

constexpr COLORREF kKey = 0x00563412;  // 0xFF123456 as blue, green, red

// A renderer fed by one upstream filter per connected input.
struct Renderers : ::testing::Test {
  fake::Filter ren{QStringLiteral("renderer")};
  std::vector<std::unique_ptr<fake::Filter>> upstream;
  Mixer9 mixer9;
  Mixer7 mixer7;
  Config<IVMRFilterConfig9> config9;
  Config<IVMRFilterConfig> config7;
  EVRMixer evrMixer;
  Service service;
  TFastDIB dib;

  void SetUp() override {
    // The configurations add pins to the renderer, so they need it before any stream request
    // arrives.
    config9.filter = &ren;
    config7.filter = &ren;
    service.mixer = &evrMixer;
    FillPicture(dib, 3, 2);
  }
  // Gives the input its own new source filter and returns that source's output pin, so a test can
  // check that the same two pins are joined again later.
  fake::Pin* Feed(fake::Pin* in) {
    upstream.push_back(std::make_unique<fake::Filter>(QStringLiteral("source")));
    fake::Pin* out = upstream.back()->AddPin(PINDIR_OUTPUT);
    fake::Link(out, in);
    return out;
  }
  // The number of connected inputs is what separates a mixing VMR-9 from one that is not: the
  // tests expect IsVMR to be false with 1 and true with 2.
  void MakeVMR9(int connectedInputs) {
    ren.faces = {{IVMRMixerBitmap9::iid, &mixer9}, {IVMRFilterConfig9::iid, &config9}};
    for (int i = 0; i < connectedInputs; ++i) Feed(ren.AddPin(PINDIR_INPUT));
  }
  void MakeVMR7() {
    ren.faces = {{IVMRMixerBitmap::iid, &mixer7}, {IVMRFilterConfig::iid, &config7}};
    Feed(ren.AddPin(PINDIR_INPUT));
  }
  // The mixer is not a face of the filter itself here; it is reached through the service, which is
  // how the bitmap has to recognise an EVR.
  void MakeEVR() {
    ren.faces = {{IMFGetService::iid, &service}};
    Feed(ren.AddPin(PINDIR_INPUT));
  }
};

TEST_F(Renderers, VMR9WithOneInputIsReconnectedButNotCountedAsMixing) {
  MakeVMR9(1);
  fake::Pin* out = upstream[0]->Out();
  {
    TVMRBitmap bitmap(&ren, nullptr);
    // One disconnect on each side and the same peers afterwards show that the link was taken down
    // once and restored, not merely left alone.
    EXPECT_EQ(ren.In()->disconnectCalls, 1);
    EXPECT_EQ(out->disconnectCalls, 1);
    EXPECT_EQ(ren.In()->peer, out);
    EXPECT_EQ(out->peer, ren.In());
    EXPECT_EQ(bitmap.PinNum(), 1);
    EXPECT_TRUE(bitmap.RendererIsVMR());
    EXPECT_FALSE(bitmap.IsVMR());
    // A VMR-9 is not asked for more streams, unlike the VMR-7 below.
    EXPECT_TRUE(config9.set.empty());
  }
  // Everything handed out is given back.
  EXPECT_EQ(mixer9.refs, 0);
  EXPECT_EQ(config9.refs, 0);
}

TEST_F(Renderers, VMR9GetsTheSurfaceWithItsPixelsAndTheDestination) {
  MakeVMR9(2);
  TVMRBitmap bitmap(&ren, nullptr);
  EXPECT_EQ(bitmap.PinNum(), 2);
  EXPECT_TRUE(bitmap.IsVMR());
  EXPECT_FLOAT_EQ(bitmap.Alpha(), 1.0f);
  bitmap.SetSource(RECT{0, 0, 3, 2});
  bitmap.LoadDIB(dib);
  EXPECT_TRUE(mixer9.calls.empty());  // nothing before Draw
  ASSERT_EQ(bitmap.DrawTo(0.1f, 0.2f, 0.5f, 0.6f, 0.5f), S_OK);
  ASSERT_EQ(mixer9.calls.size(), 1u);
  const Received& r = mixer9.calls[0];
  // A surface goes out with 0x24 here, while the canvas form further down goes out with 0x0A.
  EXPECT_EQ(r.flags, 0x24u);
  EXPECT_EQ(r.hdc, nullptr);
  ASSERT_TRUE(r.hasSurface);
  EXPECT_EQ(r.filterMode, 0x10u);
  // DrawTo was given 0.5, but a surface is sent at full strength because its pixels bring their
  // own alpha. The canvas test shows the passed value getting through.
  EXPECT_FLOAT_EQ(r.alpha, 1.0f);
  EXPECT_EQ(r.key, kKey);
  EXPECT_EQ(r.src.right, 3);
  EXPECT_EQ(r.src.bottom, 2);
  EXPECT_FLOAT_EQ(r.dest.left, 0.1f);
  EXPECT_FLOAT_EQ(r.dest.top, 0.2f);
  EXPECT_FLOAT_EQ(r.dest.right, 0.5f);
  EXPECT_FLOAT_EQ(r.dest.bottom, 0.6f);
  EXPECT_EQ(r.width, 3u);
  EXPECT_EQ(r.height, 2u);
  EXPECT_EQ(r.pixels, PixelsOf(dib));
  EXPECT_TRUE(mixer7.calls.empty());
}

TEST_F(Renderers, DisableSendsOnlyTheDisableFlag) {
  MakeVMR9(2);
  TVMRBitmap bitmap(&ren, nullptr);
  bitmap.LoadDIB(dib);
  ASSERT_EQ(bitmap.Draw(true), S_OK);
  ASSERT_EQ(mixer9.calls.size(), 1u);
  // Hiding carries neither surface nor device context, even though a picture is loaded.
  EXPECT_EQ(mixer9.calls[0].flags, 1u);
  EXPECT_EQ(mixer9.calls[0].hdc, nullptr);
  EXPECT_FALSE(mixer9.calls[0].hasSurface);
}

TEST_F(Renderers, WithoutSurfaceTheCanvasGoesWithTheColourKeyAndSurvivesHiding) {
  MakeVMR9(2);
  TVMRBitmap bitmap(&ren, nullptr);
  bitmap.SetUseDirectDrawFurface(false);
  bitmap.LoadDIB(dib);
  ASSERT_EQ(bitmap.DrawTo(0, 0, 1, 1, 0.25f), S_OK);
  ASSERT_EQ(bitmap.Draw(true), S_OK);
  ASSERT_EQ(bitmap.Draw(false), S_OK);
  ASSERT_EQ(mixer9.calls.size(), 3u);
  // Calls 0 and 2 are the showings around the hiding in call 1. Both must carry the same canvas,
  // key and alpha, so hiding may not drop the loaded picture or the settings of DrawTo.
  for (int i : {0, 2}) {
    const Received& r = mixer9.calls[i];
    EXPECT_EQ(r.flags, 0x0Au);
    EXPECT_FALSE(r.hasSurface);
    ASSERT_NE(r.hdc, nullptr);
    EXPECT_EQ(ImageFromDC(r.hdc), dib.Handle());
    EXPECT_EQ(r.key, kKey);
    EXPECT_FLOAT_EQ(r.alpha, 0.25f);
  }
  EXPECT_EQ(mixer9.calls[1].flags, 1u);
}

TEST_F(Renderers, VMR7GetsAnExtraStreamAndADirectDrawSurface) {
  MakeVMR7();
  fake::Pin* out = upstream[0]->Out();
  TVMRBitmap bitmap(&ren, nullptr);
  EXPECT_EQ(config7.set, std::vector<DWORD>{2});
  EXPECT_EQ(ren.pins.size(), 2u);
  // The renderer now has two pins, yet the count stays at the one input that was connected.
  EXPECT_EQ(bitmap.PinNum(), 1);
  EXPECT_EQ(ren.In(0)->peer, out);
  EXPECT_EQ(ren.In(1)->peer, nullptr);

  // Reading these rows as if packed would take the second one from byte 68 instead of byte 128, so
  // this width catches a copy that ignores the pitch.
  FillPicture(dib, 17, 3);  // a row of 68 bytes in rows 128 bytes apart
  bitmap.LoadDIB(dib);
  ASSERT_EQ(bitmap.DrawTo(0.5f, 0.5f, 1, 1, 0.7f), S_OK);
  ASSERT_EQ(mixer7.calls.size(), 1u);
  const Received& r = mixer7.calls[0];
  EXPECT_EQ(r.flags, 4u);
  EXPECT_EQ(r.hdc, nullptr);
  ASSERT_TRUE(r.hasSurface);
  EXPECT_FLOAT_EQ(r.alpha, 1.0f);
  EXPECT_FLOAT_EQ(r.dest.left, 0.5f);
  EXPECT_EQ(r.key, kKey);
  EXPECT_EQ(r.width, 17u);
  EXPECT_EQ(r.pixels, PixelsOf(dib));
}

TEST_F(Renderers, MixingVMR7FromTheFactoryGetsThreeStreams) {
  // Static because the factory functions are plain function pointers and cannot capture the test's
  // locals.
  static fake::Filter* made7;
  static fake::Filter* made9;
  struct Make {
    static HRESULT Seven(IUnknown*, REFIID riid, void** ppv) {
      // A null pointer plays a system without the VMR-7, which makes creation fail and the VMR-9
      // step in.
      return made7 ? made7->QueryInterface(riid, ppv) : E_FAIL;
    }
    static HRESULT Nine(IUnknown*, REFIID riid, void** ppv) { return made9->QueryInterface(riid, ppv); }
  };
  MakeVMR7();
  fake::Filter nine(QStringLiteral("vmr9"));
  made7 = &ren;
  made9 = &nine;
  const DWORD c7 = RegisterClassFactory(CLSID_VideoMixingRenderer, &Make::Seven);
  const DWORD c9 = RegisterClassFactory(CLSID_VideoMixingRenderer9, &Make::Nine);

  struct Case {
    bool useVMR7, mixing, vmr7Available;
    fake::Filter* expected;
    std::vector<DWORD> streamsSet;
  };
  // Three streams are expected only when mixing is asked for and a VMR-7 is really made; the
  // fallback in the last row gets no stream request.
  const Case cases[] = {
      {true, true, true, &ren, {3}},
      {true, false, true, &ren, {}},
      {false, true, true, &nine, {}},
      {true, true, false, &nine, {}},
  };
  for (const Case& c : cases) {
    // The requests must be cleared for each case, as the configuration is shared by all four.
    config7.set.clear();
    made7 = c.vmr7Available ? &ren : nullptr;
    // A non-null marker, so that an output left unwritten cannot pass for a result.
    IBaseFilter* f = reinterpret_cast<IBaseFilter*>(1);
    CreateVMRFilter(c.useVMR7, c.mixing, &f);
    EXPECT_EQ(f, static_cast<IBaseFilter*>(c.expected));
    EXPECT_EQ(config7.set, c.streamsSet);
    if (f) f->Release();
  }
  RevokeClassFactory(c7);
  RevokeClassFactory(c9);
  // With both classes revoked nothing can be created, and the marker must be overwritten with
  // null.
  IBaseFilter* none = reinterpret_cast<IBaseFilter*>(1);
  CreateVMRFilter(true, true, &none);
  EXPECT_EQ(none, nullptr);
}

TEST_F(Renderers, EVRGetsTheSurfaceRecordAndHidingClearsIt) {
  MakeEVR();
  TVMRBitmap bitmap(&ren, nullptr);
  EXPECT_FALSE(bitmap.RendererIsVMR());
  EXPECT_TRUE(bitmap.IsVMR());
  EXPECT_EQ(ren.In()->disconnectCalls, 0);  // an EVR's inputs are left alone
  bitmap.SetSource(RECT{1, 0, 3, 2});
  bitmap.LoadDIB(dib);
  // S_FALSE is the fake mixer's own answer, so this shows that DrawTo hands the mixer's result
  // back unchanged.
  EXPECT_EQ(bitmap.DrawTo(0.25f, 0.25f, 0.75f, 0.75f, 0.5f), S_FALSE);
  ASSERT_EQ(evrMixer.calls.size(), 1u);
  const Received& r = evrMixer.calls[0];
  EXPECT_EQ(evrMixer.fromDC[0], FALSE);
  EXPECT_EQ(r.flags, 0x2Du);
  ASSERT_TRUE(r.hasSurface);
  EXPECT_EQ(r.key, kKey);
  EXPECT_EQ(r.src.left, 1);
  EXPECT_FLOAT_EQ(r.dest.right, 0.75f);
  EXPECT_FLOAT_EQ(r.alpha, 1.0f);
  EXPECT_EQ(r.filterMode, 0x10u);
  // The source rectangle starts at column 1, but the surface still holds the whole picture;
  // cropping is left to the mixer.
  EXPECT_EQ(r.pixels, PixelsOf(dib));

  EXPECT_EQ(bitmap.Draw(true), S_OK);
  EXPECT_EQ(evrMixer.clears, 1);
  // Hiding an EVR goes through ClearAlphaBitmap, so no second record appears.
  EXPECT_EQ(evrMixer.calls.size(), 1u);

  // The device-context form is not one an EVR takes: nothing is sent.
  bitmap.SetUseDirectDrawFurface(false);
  EXPECT_EQ(bitmap.Draw(false), E_NOINTERFACE);
  EXPECT_EQ(evrMixer.calls.size(), 1u);
}

TEST_F(Renderers, ARendererWithoutMixerBitmapGetsNothing) {
  Feed(ren.AddPin(PINDIR_INPUT));
  // Being configurable is not enough: without a mixer bitmap the inputs are not reconnected and
  // both showing and hiding report E_NOINTERFACE.
  ren.faces = {{IVMRFilterConfig9::iid, &config9}};  // a configurable renderer without the bitmap
  TVMRBitmap bitmap(&ren, nullptr);
  EXPECT_FALSE(bitmap.IsVMR());
  EXPECT_FALSE(bitmap.RendererIsVMR());
  EXPECT_EQ(ren.In()->disconnectCalls, 0);
  bitmap.LoadDIB(dib);
  EXPECT_EQ(bitmap.Draw(false), E_NOINTERFACE);
  EXPECT_EQ(bitmap.Draw(true), E_NOINTERFACE);

  // A null filter behaves like a renderer without the interface; loading a picture is still
  // allowed.
  TVMRBitmap none(nullptr, nullptr);
  none.LoadDIB(dib);
  EXPECT_EQ(none.Draw(false), E_NOINTERFACE);
  EXPECT_FALSE(none.IsVMR());
}

TEST_F(Renderers, AnEmptyPictureReplacesTheSurfaceWithNothing) {
  MakeVMR9(2);
  TVMRBitmap bitmap(&ren, nullptr);
  bitmap.LoadDIB(dib);
  TFastDIB empty;
  bitmap.LoadDIB(empty);
  ASSERT_EQ(bitmap.Draw(false), S_OK);
  ASSERT_EQ(mixer9.calls.size(), 1u);
  // With the surface gone the canvas form is used, but there is no canvas either, so the call goes
  // out with a null device context and still succeeds.
  EXPECT_EQ(mixer9.calls[0].flags, 0x0Au);
  EXPECT_FALSE(mixer9.calls[0].hasSurface);
  EXPECT_EQ(mixer9.calls[0].hdc, nullptr);
  EXPECT_EQ(mixer9.calls[0].key, kKey);  // the last picture's key stays
}

}  // namespace
