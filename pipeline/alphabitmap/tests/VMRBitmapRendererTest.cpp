// TVMRBitmap against the system's own video renderer: the picture it sends shows in the frames.
#include <gtest/gtest.h>

#include "pipeline/alphabitmap/VMRBitmap.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/renderers/VideoRenderer.h"
#include "platform/dshow/renderers/tests/MixerTestBlend.h"
#include "platform/dshow/renderers/tests/RendererTestGraph.h"

namespace {

constexpr int kW = 20;
constexpr int kH = 10;
constexpr DWORD kFrame = 0x6496C8;
constexpr std::uint32_t kKeyPixel = 0xFF123456;  // the picture's top-left pixel

// 4 x 2 pixels of half alpha; the top-left one opaque (it becomes the colour key).
void FillLogo(TFastDIB& dib) {
  dib.SetSize(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) dib.SetPixel(x, y, 0x80000000u | std::uint32_t(40 * x + 10) << 16 | std::uint32_t(100 * y) << 8 | 0xFF);
  dib.SetPixel(0, 0, kKeyPixel);
}

template <const GUID& Clsid>
HRESULT CreateRenderer(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateComObject<TVideoRenderer>(riid, ppv, outer, Clsid);
}

// The three mixing renderers under their class ids, for this test only.
struct RealRenderers : ::testing::Test {
  std::vector<DWORD> cookies;
  void SetUp() override {
    cookies = {RegisterClassFactory(CLSID_VideoMixingRenderer, &CreateRenderer<CLSID_VideoMixingRenderer>),
               RegisterClassFactory(CLSID_VideoMixingRenderer9, &CreateRenderer<CLSID_VideoMixingRenderer9>)};
  }
  void TearDown() override {
    for (DWORD c : cookies) RevokeClassFactory(c);
  }
};

void Play(TVideoRenderer* r) {
  rtest::TwoFilterGraph g(rtest::FlatRgb32Plan(kW, kH, kFrame, 2), r);
  ASSERT_TRUE(g.connected);
  g.Pause();
  g.Run(0);
  ASSERT_TRUE(g.WaitForComplete());
}

// Destination (0.5, 0.2)-(0.9, 0.6): columns 10..17, rows 2..5, each picture pixel 2 x 2.
QRgb Expected(const TFastDIB& dib, int x, int y, bool surface, float alpha) {
  if (x < 10 || x >= 18 || y < 2 || y >= 6) return QRgb(kFrame);
  const std::uint32_t s = dib.GetPixel((x - 10) / 2, (y - 2) / 2);
  // A surface goes at full strength with its own alpha; the canvas is opaque and keyed.
  if (surface) return rtest::BlendOver(s, QRgb(kFrame), int(s >> 24), 1.0f);
  if (s == kKeyPixel) return QRgb(kFrame);
  return rtest::BlendOver(s, QRgb(kFrame), 255, alpha);
}

struct Case {
  const char* name;
  bool useVMR7;  // else the VMR-9; nullptr clsid below: made through CreateVMRFilter
  const GUID* clsid;
  bool surface;
};

TEST_F(RealRenderers, ThePictureShowsInTheFramesAndHides) {
  const Case cases[] = {
      {"VMR9 surface", false, nullptr, true},
      {"VMR9 canvas", false, nullptr, false},
      {"VMR7 surface", true, nullptr, true},
      {"VMR7 canvas", true, nullptr, false},
      {"EVR surface", false, &CLSID_EnhancedVideoRenderer, true},
  };
  for (const Case& c : cases) {
    ComPtr<IBaseFilter> f;
    if (c.clsid) {
      ASSERT_EQ(CreateRenderer<CLSID_EnhancedVideoRenderer>(nullptr, IBaseFilter::iid,
                                                            reinterpret_cast<void**>(f.ReleaseAndGetAddressOf())),
                S_OK);
    } else {
      CreateVMRFilter(c.useVMR7, true, f.ReleaseAndGetAddressOf());
    }
    ASSERT_TRUE(f) << c.name;
    auto* r = dynamic_cast<TVideoRenderer*>(f.Get());
    ASSERT_NE(r, nullptr);
    TFastDIB dib;
    FillLogo(dib);
    {
      TVMRBitmap bitmap(f.Get(), nullptr);
      EXPECT_EQ(bitmap.IsVMR(), c.useVMR7 || c.clsid) << c.name;  // a VMR-9 keeps its one input
      // A VMR-7 made for mixing has three inputs; the picture adds one.
      if (c.useVMR7) {
        EXPECT_EQ(r->GetPinCount(), 4) << c.name;
      }
      bitmap.SetUseDirectDrawFurface(c.surface);
      bitmap.LoadDIB(dib);
      ASSERT_EQ(bitmap.DrawTo(0.5f, 0.2f, 0.9f, 0.6f, 0.5f), S_OK) << c.name;
      Play(r);
      rtest::ExpectPixels(r->LastFrame(), QSize(kW, kH),
                          [&](int x, int y) { return Expected(dib, x, y, c.surface, 0.5f); }, c.name);
      ASSERT_EQ(bitmap.Draw(true), S_OK);
      rtest::ExpectPixels(r->LastFrame(), QSize(kW, kH), [](int, int) { return QRgb(kFrame); }, c.name);
    }
  }
}

}  // namespace
