// A picture blended over the target (captions, on-screen texts) goes in integer rows over the
// box its non-clear texels cover when it is drawn at its own size on whole pixels; otherwise it is
// sampled texel by texel, over the pixels that reach that box. Every way must give the picture the
// sampling of every pixel gives.
#include <gtest/gtest.h>

#include <QRect>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/gfx/Direct3D9.h"
#include "platform/gfx/Direct3D9Impl.h"
#include "platform/gfx/PictureBlend.h"
#include "platform/gfx/tests/SurfacePixels.h"
#include "platform/gfx/tests/TextureScene.h"

namespace {

using d3d9impl::kClearTexel;
using d3d9impl::TPictureBlend;

constexpr UINT W = 64, H = 48, BW = 128, BH = 96;
// Off the pixel grid by this much across, a quad is sampled texel by texel; its texel centres move
// by less than a rounded sample can show (255 x 0.0015 < 0.5), so sampling gives the texels themselves.
constexpr float kOffGrid = 0.0015f;

// What each blend does to one channel, written out plainly.
int Expected(int d, int c, int a, TPictureBlend mode, int factor) {
  const int v = mode == TPictureBlend::Premultiplied ? d * a / 255 + c : d + c * (a * factor / 255) / 255;
  return std::min(v, 255);
}

std::uint32_t Bgra(int b, int g, int r, int a) {
  return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 | std::uint32_t(a) << 24;
}

// The picture's texels inside `box`: alpha clear, opaque and in between, colours that overflow
// the clamp too; everything else the clear texel.
std::uint32_t Texel(int x, int y, const QRect& box) {
  if (!box.contains(x, y)) return kClearTexel;
  static const int alphas[] = {0, 255, 1, 128, 254, 37, 200};
  const int a = alphas[(x + 3 * y) % 7];
  return Bgra((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, 255 - (x * 13 + y) % 256, a);
}

// The video under the picture: a pattern, with a fourth byte the blend must keep.
std::uint32_t Video(int x, int y) { return Bgra((x * 7 + y) % 256, (x + y * 9) % 256, (x * 3 + y * 5) % 256, 0x5A); }

std::vector<std::uint32_t> VideoPixels() {
  std::vector<std::uint32_t> out(std::size_t(BW) * BH);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = Video(int(i % BW), int(i / BW));
  return out;
}

struct TScene : TTextureScene {
  void Make() { MakeScene(W, H, D3DFMT_A8R8G8B8, 0, BW, BH); }
  // The picture: Texel() for each of its texels, and `extra` texels besides.
  void Paint(const QRect& box, const std::vector<std::pair<QPoint, std::uint32_t>>& extra = {}) {
    D3DLOCKED_RECT r{};
    ASSERT_EQ(level->LockRect(&r, nullptr, 0), S_OK);
    for (int y = 0; y < int(H); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(r.pBits) + std::size_t(y) * r.Pitch);
      for (int x = 0; x < int(W); ++x) row[x] = Texel(x, y, box);
    }
    for (const auto& [at, texel] : extra)
      reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(r.pBits) + std::size_t(at.y()) * r.Pitch)[at.x()] = texel;
    level->UnlockRect();
  }
  // The texels `rows` high from the top of the picture drawn over (x, y, w, h) of the video: its pixels.
  std::vector<std::uint32_t> Draw(float x, float y, float w, float h, float rows, bool linear, TPictureBlend mode,
                                  int factor) {
    D3DLOCKED_RECT r{};
    EXPECT_EQ(back->LockRect(&r, nullptr, 0), S_OK);
    const std::vector<std::uint32_t> video = VideoPixels();
    for (UINT py = 0; py < BH; ++py)
      std::memcpy(static_cast<std::uint8_t*>(r.pBits) + std::size_t(py) * r.Pitch, &video[std::size_t(py) * BW], BW * 4);
    back->UnlockRect();
    dev->SetRenderTarget(0, back.Get());
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    const bool add = mode == TPictureBlend::AddAtFactor;
    dev->SetRenderState(D3DRS_SRCBLEND, add ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
    dev->SetRenderState(D3DRS_DESTBLEND, add ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD(factor) * 0x01010101u);
    for (DWORD s : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER}) dev->SetSamplerState(0, s, linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    dev->SetTexture(0, texture.Get());
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    const float v1 = rows / float(H);
    const float q[4][6] = {{x, y, 0.5f, 1, 0, 0}, {x + w, y, 0.5f, 1, 1, 0}, {x + w, y + h, 0.5f, 1, 1, v1},
                           {x, y + h, 0.5f, 1, 0, v1}};
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof q[0]), S_OK);
    return SurfacePixels(back.Get(), BW, BH);
  }
};

// The first pixel where two pictures differ, as text; empty when none does.
std::string FirstDifference(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want,
                            const std::vector<QRect>& ignored = {}) {
  for (std::size_t i = 0; i < got.size(); ++i) {
    const int x = int(i % BW), y = int(i / BW);
    if (got[i] != want[i] && std::none_of(ignored.begin(), ignored.end(), [&](const QRect& r) { return r.contains(x, y); }))
      return testing::PrintToString(x) + "," + testing::PrintToString(y) + ": " + testing::PrintToString(got[i]) +
             " instead of " + testing::PrintToString(want[i]);
  }
  return {};
}

const TPictureBlend kModes[] = {TPictureBlend::Premultiplied, TPictureBlend::AddAtFactor};

}  // namespace

// The four-pixel lanes against the plain sums: every target byte, alpha and colour for the
// premultiplied blend, every alpha and colour over a few target bytes and factors for the added
// one; the fourth byte of the target is kept.
TEST(PictureBlendRow, EveryPathGivesThePlainSums) {
  std::vector<std::uint32_t> picture(65536), target(65536);
  for (int i = 0; i < 65536; ++i) picture[std::size_t(i)] = Bgra(i & 0xFF, 255 - (i & 0xFF), (i * 7) & 0xFF, i >> 8);
  const struct {
    TPictureBlend mode;
    int factor;
    std::vector<int> targets;
  } cases[] = {{TPictureBlend::Premultiplied, 255, {}},
               {TPictureBlend::AddAtFactor, 0, {0, 1, 128, 200, 255}},
               {TPictureBlend::AddAtFactor, 1, {0, 1, 128, 200, 255}},
               {TPictureBlend::AddAtFactor, 128, {0, 1, 128, 200, 255}},
               {TPictureBlend::AddAtFactor, 255, {0, 1, 127, 128, 200, 254, 255}}};
  for (const auto& c : cases) {
    std::vector<int> targets = c.targets;
    if (targets.empty())
      for (int d = 0; d < 256; ++d) targets.push_back(d);
    for (const int d : targets) {
      std::fill(target.begin(), target.end(), Bgra(d, 255 - d, d ^ 0xA5, 0x5A));
      d3d9impl::BlendPictureRow(reinterpret_cast<std::uint8_t*>(target.data()), reinterpret_cast<const std::uint8_t*>(picture.data()),
                                65536, c.mode, c.factor);
      for (std::size_t i = 0; i < picture.size(); ++i) {
        const std::uint32_t s = picture[i];
        const int a = int(s >> 24);
        const std::uint32_t want =
            Bgra(Expected(d, int(s & 0xFF), a, c.mode, c.factor), Expected(255 - d, int((s >> 8) & 0xFF), a, c.mode, c.factor),
                 Expected(d ^ 0xA5, int((s >> 16) & 0xFF), a, c.mode, c.factor), 0x5A);
        ASSERT_EQ(target[i], want) << "factor " << c.factor << ", target " << d << ", pixel " << i;
      }
    }
  }
}

// Rows of every short length at every start: the lanes and the one-pixel tail meet without a gap,
// and nothing past the row is written.
TEST(PictureBlendRow, ShortRowsAtAnyStartEndWhereTheyEnd) {
  std::vector<std::uint32_t> picture(16);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = Bgra(int(i * 9), int(i * 3), 250, int(i * 17));
  for (const TPictureBlend mode : kModes)
    for (int start = 0; start < 4; ++start)
      for (int n = 0; start + n < 15; ++n) {
        std::vector<std::uint32_t> target(16, Bgra(100, 150, 200, 7));
        d3d9impl::BlendPictureRow(reinterpret_cast<std::uint8_t*>(target.data() + start),
                                  reinterpret_cast<const std::uint8_t*>(picture.data() + start), n, mode, 200);
        for (int i = 0; i < 16; ++i) {
          const std::uint32_t s = picture[std::size_t(i)];
          const int a = int(s >> 24);
          const std::uint32_t want = i < start || i >= start + n
                                         ? Bgra(100, 150, 200, 7)
                                         : Bgra(Expected(100, int(s & 0xFF), a, mode, 200),
                                                Expected(150, int((s >> 8) & 0xFF), a, mode, 200),
                                                Expected(200, int((s >> 16) & 0xFF), a, mode, 200), 7);
          ASSERT_EQ(target[std::size_t(i)], want) << "start " << start << ", length " << n << ", pixel " << i;
        }
      }
}

// At its own size on whole pixels, against the same draw a fraction of a pixel off the grid
// (sampled texel by texel over the whole quad): the same pixels, for boxes inside the picture, at
// its edges, all of it and none of it, on the target, cut by its edges and off it, for part of
// the picture's rows too.
TEST(PictureBlend, AtItsOwnSizeDrawsWhatSamplingEveryPixelDraws) {
  const struct {
    const char* name;
    QRect box;
    float x, y, rows;
  } cases[] = {
      {"odd box inside", QRect(13, 9, 7, 5), 8, 4, H},
      {"one texel at the top left corner", QRect(0, 0, 1, 1), 8, 4, H},
      {"box along the bottom and right edges", QRect(40, 30, 24, 18), 8, 4, H},
      {"the whole picture", QRect(0, 0, W, H), 8, 4, H},
      {"nothing but clear texels", QRect(), 8, 4, H},
      {"cut at the target's top left", QRect(0, 0, 20, 15), -10, -6, H},
      {"cut at the target's bottom right", QRect(40, 30, 24, 18), 100, 70, H},
      {"box off the target", QRect(0, 0, 8, 8), -20, -20, H},
      {"part of the picture's rows, the box past them", QRect(10, 15, 21, 20), 30, 40, 25},
  };
  TScene scene;
  ASSERT_NO_FATAL_FAILURE(scene.Make());
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(scene.Paint(c.box));
    for (const TPictureBlend mode : kModes)
      for (const bool linear : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.name << (mode == TPictureBlend::AddAtFactor ? ", added" : ", premultiplied")
                                        << (linear ? ", bilinear" : ", point"));
        const std::vector<std::uint32_t> quick = scene.Draw(c.x, c.y, W, c.rows, c.rows, linear, mode, 160);
        const std::vector<std::uint32_t> sampled =
            scene.Draw(c.x + kOffGrid, c.y, W, c.rows, c.rows, linear, mode, 160);
        EXPECT_EQ(FirstDifference(quick, sampled), "");
        // The picture reached the target where its box is on it (one texel of alpha 0 adds nothing).
        const QRect onTarget = c.box.intersected(QRect(0, 0, int(W), int(c.rows))).translated(int(c.x), int(c.y));
        if (!onTarget.intersected(QRect(0, 0, BW, BH)).isEmpty() && c.box.width() > 1) {
          EXPECT_NE(FirstDifference(quick, VideoPixels()), "");
        }
      }
  }
}

// Scaled, a picture is sampled only where a pixel reaches its box: texels in two far corners,
// which widen the box to the whole picture, change no pixel but their own.
TEST(PictureBlend, ScaledOnlyThePixelsReachingTheBoxChange) {
  const QRect box(20, 16, 9, 7);
  const std::uint32_t far = Bgra(255, 255, 255, 128);
  const struct {
    const char* name;
    float x, y, w, h;
  } sizes[] = {{"enlarged, off the grid", 3.25f, 2.5f, 96, 72}, {"reduced", 5, 9, 40, 30}};
  TScene scene;
  ASSERT_NO_FATAL_FAILURE(scene.Make());
  for (const auto& s : sizes)
    for (const TPictureBlend mode : kModes)
      for (const bool linear : {false, true}) {
        SCOPED_TRACE(testing::Message() << s.name << (mode == TPictureBlend::AddAtFactor ? ", added" : ", premultiplied")
                                        << (linear ? ", bilinear" : ", point"));
        ASSERT_NO_FATAL_FAILURE(scene.Paint(box));
        const std::vector<std::uint32_t> alone = scene.Draw(s.x, s.y, s.w, s.h, H, linear, mode, 255);
        ASSERT_NO_FATAL_FAILURE(scene.Paint(box, {{QPoint(0, 0), far}, {QPoint(int(W) - 1, int(H) - 1), far}}));
        const std::vector<std::uint32_t> wide = scene.Draw(s.x, s.y, s.w, s.h, H, linear, mode, 255);
        // The far texels' own pixels: the quad's first and last few.
        const std::vector<QRect> corners = {QRect(int(s.x), int(s.y), 3, 3),
                                            QRect(QPoint(int(s.x + s.w) - 3, int(s.y + s.h) - 3), QSize(4, 4))};
        EXPECT_EQ(FirstDifference(alone, wide, corners), "");
        EXPECT_NE(FirstDifference(alone, wide, {corners[0]}), "") << "the far texels were drawn";
        EXPECT_NE(FirstDifference(alone, wide, {corners[1]}), "") << "the far texels were drawn";
        EXPECT_NE(FirstDifference(alone, VideoPixels()), "") << "the box was drawn";
      }
}

// The box follows every change of the picture: written through a lock (looked at while it was
// held, too), copied from another texture, cleared as a render target.
TEST(PictureBlend, TheBoxFollowsEveryChangeOfThePicture) {
  TScene scene;
  ASSERT_NO_FATAL_FAILURE(scene.Make());
  const d3d9impl::TSurface* level = d3d9impl::SurfaceOf(scene.level.Get());
  EXPECT_EQ(level->Covered(kClearTexel), QRect(0, 0, W, H)) << "new memory is zeros, not clear";
  ASSERT_NO_FATAL_FAILURE(scene.Paint(QRect()));
  EXPECT_TRUE(level->Covered(kClearTexel).isEmpty());
  const std::vector<std::uint32_t> before = scene.Draw(8, 4, W, H, H, false, TPictureBlend::Premultiplied, 255);
  ASSERT_NO_FATAL_FAILURE(scene.Paint(QRect(5, 7, 3, 2)));
  EXPECT_EQ(level->Covered(kClearTexel), QRect(5, 7, 3, 2));
  // Looked at while locked, then written: the unlock counts.
  D3DLOCKED_RECT r{};
  ASSERT_EQ(scene.level->LockRect(&r, nullptr, 0), S_OK);
  EXPECT_EQ(level->Covered(kClearTexel), QRect(5, 7, 3, 2));
  reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(r.pBits) + std::size_t(20) * r.Pitch)[30] = Bgra(9, 9, 9, 9);
  scene.level->UnlockRect();
  EXPECT_EQ(level->Covered(kClearTexel), QRect(QPoint(5, 7), QPoint(30, 20)));
  EXPECT_NE(FirstDifference(scene.Draw(8, 4, W, H, H, false, TPictureBlend::Premultiplied, 255), before), "")
      << "a draw after the change shows it";

  ComPtr<IDirect3DTexture9> staging;
  ASSERT_EQ(scene.dev->CreateTexture(W, H, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, staging.ReleaseAndGetAddressOf(), nullptr),
            S_OK);
  ASSERT_EQ(staging->LockRect(0, &r, nullptr, 0), S_OK);
  for (UINT y = 0; y < H; ++y)
    std::fill_n(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(r.pBits) + std::size_t(y) * r.Pitch), W, kClearTexel);
  reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(r.pBits) + std::size_t(40) * r.Pitch)[60] = Bgra(1, 2, 3, 4);
  staging->UnlockRect(0);
  ASSERT_EQ(scene.dev->UpdateTexture(staging.Get(), scene.texture.Get()), S_OK);
  EXPECT_EQ(level->Covered(kClearTexel), QRect(60, 40, 1, 1));

  ASSERT_EQ(scene.dev->SetRenderTarget(0, scene.level.Get()), S_OK);
  ASSERT_EQ(scene.dev->Clear(0, nullptr, D3DCLEAR_TARGET, kClearTexel, 1, 0), S_OK);
  EXPECT_TRUE(level->Covered(kClearTexel).isEmpty());
  EXPECT_EQ(level->Covered(0u), QRect(0, 0, W, H)) << "another background, another box";
}
