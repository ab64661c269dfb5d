// An opaque upright quad on whole pixels is drawn the quick ways (rows copied or converted at the
// picture's own size, the scaler otherwise); the same quad a fraction of a pixel off the grid
// still goes texel by texel. Both must give the same picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/gfx/Direct3D9.h"
#include "platform/gfx/Direct3D9Impl.h"
#include "platform/gfx/YuvRows.h"
#include "platform/gfx/tests/SurfacePixels.h"
#include "platform/gfx/tests/TextureScene.h"

namespace {

constexpr UINT W = 64, H = 48, BW = 128, BH = 96;
// Off the pixel grid by this much a quad is sampled texel by texel; its texel centres move by a
// 256th of a texel, a difference rounding hides.
constexpr float kOffGrid = 1.0f / 256;

const D3DFORMAT kYV12 = D3DFourCC('Y', 'V', '1', '2'), kNV12 = D3DFourCC('N', 'V', '1', '2'),
                kYUY2 = D3DFourCC('Y', 'U', 'Y', '2');

// Smooth ramps, different per plane, with no wrap and no colour clamped: a scaler's filter moves
// them only a little.
void Fill(IDirect3DSurface9* s, D3DFORMAT f) {
  D3DLOCKED_RECT r{};
  ASSERT_EQ(s->LockRect(&r, nullptr, 0), S_OK);
  auto* p = static_cast<std::uint8_t*>(r.pBits);
  auto at = [&](UINT y, UINT byte) -> std::uint8_t& { return p[std::size_t(y) * r.Pitch + byte]; };
  for (UINT y = 0; y < H; ++y)
    for (UINT x = 0; x < W; ++x) {
      const auto luma = std::uint8_t(60 + x + y);
      if (f == kYUY2) {
        at(y, 2 * x) = luma;
        at(y, 2 * x + 1) = std::uint8_t(x % 2 ? 150 - x / 2 - y / 2 : 100 + x / 2 + y);
      } else if (f == D3DFMT_A8R8G8B8) {  // alpha 0: opaque
        const std::uint8_t bgra[4] = {std::uint8_t(10 + 3 * x), std::uint8_t(20 + 4 * y), std::uint8_t(100 + x + y), 0};
        std::memcpy(&at(y, 4 * x), bgra, 4);
      } else {
        at(y, x) = luma;
      }
    }
  if (f != kYV12 && f != kNV12) {
    s->UnlockRect();
    return;
  }
  std::uint8_t* chroma = p + std::size_t(r.Pitch) * H;
  for (UINT y = 0; y < H / 2; ++y)
    for (UINT x = 0; x < W / 2; ++x) {
      const auto u = std::uint8_t(100 + x + y), v = std::uint8_t(150 - x / 2 - y);
      if (f == kNV12) {
        chroma[std::size_t(y) * r.Pitch + 2 * x] = u, chroma[std::size_t(y) * r.Pitch + 2 * x + 1] = v;
      } else {
        const std::size_t cp = std::size_t(r.Pitch) / 2;
        chroma[y * cp + x] = v, chroma[cp * (H / 2) + y * cp + x] = u;  // YV12: V first
      }
    }
  s->UnlockRect();
}

int WorstChannel(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int c = 0; c < 24; c += 8) worst = std::max(worst, std::abs(int((a[i] >> c) & 0xFF) - int((b[i] >> c) & 0xFF)));
  return worst;
}

struct TScene : TTextureScene {
  ComPtr<IDirect3DSurface9> yuv;
  void Make(D3DFORMAT source) {
    const D3DFORMAT kind = source == D3DFMT_A8R8G8B8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    ASSERT_NO_FATAL_FAILURE(MakeScene(W, H, kind, D3DUSAGE_RENDERTARGET, BW, BH));
    if (source == D3DFMT_A8R8G8B8) {
      Fill(level.Get(), source);
      return;
    }
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(W, H, source, D3DPOOL_DEFAULT, yuv.ReleaseAndGetAddressOf(), nullptr), S_OK);
    Fill(yuv.Get(), source);
  }
  // The texture's picture again: a YUV picture is held by the texture unconverted.
  void Hold() {
    if (!yuv) return;
    ASSERT_EQ(dev->StretchRect(yuv.Get(), nullptr, level.Get(), nullptr, D3DTEXF_NONE), S_OK);
  }
  // The whole texture drawn opaque over (x, y, w, h) of the cleared back buffer: its pixels.
  std::vector<std::uint32_t> Draw(float x, float y, float w, float h, bool linear) {
    dev->SetRenderTarget(0, back.Get());
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1, 0);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    for (DWORD s : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER}) dev->SetSamplerState(0, s, linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    dev->SetTexture(0, texture.Get());
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    const float q[4][6] = {{x, y, 0.5f, 1, 0, 0}, {x + w, y, 0.5f, 1, 1, 0}, {x + w, y + h, 0.5f, 1, 1, 1},
                           {x, y + h, 0.5f, 1, 0, 1}};
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof q[0]), S_OK);
    return SurfacePixels(back.Get(), BW, BH);
  }
};

}  // namespace

TEST(UprightQuad, DrawsWhatSamplingTexelByTexelDraws) {
  const struct {
    const char* name;
    float x, y, w, h;
    // Scaled, the scaler's rounding and its texel positions beside exact sampling: nearest
    // texels a column or a row apart, filters that weigh a little otherwise.
    int point, bilinear;
  } places[] = {
      {"own size", 8, 4, W, H, 0, 0},
      {"own size, cut at the top left", -10, -6, W, H, 0, 0},
      {"own size, cut at the bottom right", 100, 70, W, H, 0, 0},
      {"enlarged", 3, 2, 96, 72, 8, 4},
      {"reduced", 5, 9, 40, 30, 8, 4},
  };
  for (const D3DFORMAT source : {kYV12, kNV12, kYUY2, D3DFMT_A8R8G8B8}) {
    TScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.Make(source));
    for (const auto& p : places)
      for (const bool linear : {false, true}) {
        SCOPED_TRACE(testing::Message() << std::hex << source << std::dec << ", " << p.name << (linear ? ", bilinear" : ", point"));
        // Quick first: the texel-by-texel draw converts a held picture into the texture's memory.
        ASSERT_NO_FATAL_FAILURE(scene.Hold());
        const std::vector<std::uint32_t> quick = scene.Draw(p.x, p.y, p.w, p.h, linear);
        ASSERT_NO_FATAL_FAILURE(scene.Hold());
        const std::vector<std::uint32_t> sampled = scene.Draw(p.x + kOffGrid, p.y + kOffGrid, p.w, p.h, linear);
        EXPECT_LE(WorstChannel(quick, sampled), linear ? p.bilinear : p.point);
        // The picture reached the target, and the clear stayed around it.
        const int inside = std::clamp(int(p.y) + 5, 0, int(BH) - 1) * int(BW) + std::clamp(int(p.x) + 5, 0, int(BW) - 1);
        EXPECT_NE(quick[std::size_t(inside)] & 0xFFFFFF, 0x203040u);
        EXPECT_NE(quick[std::size_t(inside)], quick[std::size_t(inside) + BW + 3]);
        EXPECT_EQ(quick[p.y > 50 ? 0 : std::size_t(BH) * BW - 1] & 0xFFFFFF, 0x203040u);
      }
  }
}

// At its own size a held YUV picture is converted once, straight into the target: what reading
// the texture gives, while the texture keeps the picture unconverted for later draws.
TEST(UprightQuad, AHeldPictureAtItsOwnSizeIsConvertedOnceIntoTheTarget) {
  for (const D3DFORMAT source : {kYV12, kNV12, kYUY2}) {
    SCOPED_TRACE(testing::Message() << std::hex << source);
    TScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.Make(source));
    ASSERT_NO_FATAL_FAILURE(scene.Hold());
    const std::vector<std::uint32_t> drawn = scene.Draw(7, 5, W, H, true);
    EXPECT_NE(d3d9impl::SurfaceOf(scene.level.Get())->Pending(), nullptr) << "the draw converted the texture's memory first";
    const std::vector<std::uint32_t> exact = SurfacePixels(scene.level.Get(), W, H);
    std::size_t differ = 0;
    for (UINT y = 0; y < H; ++y)
      for (UINT x = 0; x < W; ++x) differ += (drawn[std::size_t(y + 5) * BW + x + 7] & 0xFFFFFF) != (exact[std::size_t(y) * W + x] & 0xFFFFFF);
    EXPECT_EQ(differ, 0u);
  }
}

// The wide steps of the row conversion give the one-pixel sums at every start and length, the
// clamped ends of the range included.
TEST(YuvRows, WideStepsGiveTheOnePixelSums) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> y(80), u(40), v(40), uv(80);
  for (int round = 0; round < 4; ++round) {
    for (auto* plane : {&y, &u, &v, &uv})
      for (auto& b : *plane) b = round == 0 ? 0 : round == 1 ? 255 : std::uint8_t(random());
    for (int x0 = 0; x0 < 4; ++x0)
      for (int n = 0; n + x0 <= 80; ++n) {
        std::vector<std::uint32_t> planar(std::size_t(n) + 1, 0xDEADBEEF), interleaved(std::size_t(n) + 1, 0xDEADBEEF);
        d3d9impl::PlanarRowToRgb(y.data(), u.data(), v.data(), x0, n, planar.data());
        d3d9impl::InterleavedRowToRgb(y.data(), uv.data(), x0, n, interleaved.data());
        for (int i = 0; i < n; ++i) {
          const int x = x0 + i;
          ASSERT_EQ(planar[std::size_t(i)], d3d9impl::YuvToRgb(y[x], u[x / 2], v[x / 2])) << x0 << " " << n << " " << i;
          ASSERT_EQ(interleaved[std::size_t(i)], d3d9impl::YuvToRgb(y[x], uv[x / 2 * 2], uv[x / 2 * 2 + 1])) << x0 << " " << n;
        }
        ASSERT_EQ(planar[std::size_t(n)], 0xDEADBEEFu) << "written past the row";
        ASSERT_EQ(interleaved[std::size_t(n)], 0xDEADBEEFu) << "written past the row";
      }
  }
}
