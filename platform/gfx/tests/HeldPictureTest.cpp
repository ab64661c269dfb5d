// A YUV picture copied to an RGB texture waits there unconverted until it is drawn or read: a
// scaled draw of the texture gives what ffmpeg's scaler gives for the same picture, reading the
// texture gives its exact conversion, and a write to the texture replaces the waiting picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include "platform/com/ComPtr.h"
#include "platform/gfx/Direct3D9.h"
#include "platform/gfx/tests/SurfacePixels.h"
#include "platform/gfx/tests/TextureScene.h"
#include "tests/support/TestChildProcess.h"

namespace {

constexpr UINT W = 64, H = 48, DW = 40, DH = 30;

struct TFormat {
  D3DFORMAT format;
  const char* ffmpeg;  // the same bytes as ffmpeg names them
  UINT bytesHigh;      // rows of bytes the planes take
};

// Smooth ramps that differ per plane and per byte of a pair, so a swapped plane or pitch shows.
void Fill(IDirect3DSurface9* s, const TFormat& f) {
  D3DLOCKED_RECT r{};
  ASSERT_EQ(s->LockRect(&r, nullptr, 0), S_OK);
  auto* p = static_cast<std::uint8_t*>(r.pBits);
  for (UINT y = 0; y < f.bytesHigh; ++y)
    for (int x = 0; x < r.Pitch; ++x) {
      const bool chroma = y >= H || (f.bytesHigh == H && x % 2 == 1);
      const int v = chroma ? 60 + (x * 3 + int(y)) % 130 : 20 + (x * 2 + int(y) * 3) % 200;
      p[std::size_t(y) * r.Pitch + x] = std::uint8_t(v);
    }
  s->UnlockRect();
}

// The surface's bytes without row padding, as ffmpeg reads raw video (YV12 as I420 with V first).
QByteArray Packed(IDirect3DSurface9* s, const TFormat& f) {
  D3DLOCKED_RECT r{};
  QByteArray out;
  if (s->LockRect(&r, nullptr, D3DLOCK_READONLY) != S_OK) return out;
  const auto* p = static_cast<const std::uint8_t*>(r.pBits);
  const int rowBytes = f.bytesHigh == H ? int(W) * 2 : int(W);
  for (UINT y = 0; y < H; ++y) out.append(reinterpret_cast<const char*>(p + std::size_t(y) * r.Pitch), rowBytes);
  if (f.bytesHigh > H) {
    const std::uint8_t* chroma = p + std::size_t(r.Pitch) * H;
    if (std::string(f.ffmpeg) == "nv12") {
      for (UINT y = 0; y < H / 2; ++y) out.append(reinterpret_cast<const char*>(chroma + std::size_t(y) * r.Pitch), W);
    } else {
      const std::size_t cp = std::size_t(r.Pitch) / 2;
      for (UINT y = 0; y < H; ++y) out.append(reinterpret_cast<const char*>(chroma + y * cp), W / 2);
    }
  }
  s->UnlockRect();
  return out;
}

struct TScene : TTextureScene {
  void Make() { MakeScene(W, H, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, 128, 96); }
  // The texture drawn opaque and bilinear into the back buffer's DW x DH pixels at (x, y).
  void Draw(float x = 0, float y = 0) {
    dev->SetRenderTarget(0, back.Get());
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    dev->SetTexture(0, texture.Get());
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    const float q[4][6] = {{x, y, 0.5f, 1, 0, 0}, {x + DW, y, 0.5f, 1, 1, 0}, {x + DW, y + DH, 0.5f, 1, 1, 1},
                           {x, y + DH, 0.5f, 1, 0, 1}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof q[0]), S_OK);
  }
};

const TFormat kFormats[] = {{D3DFourCC('Y', 'V', '1', '2'), "yuv420p", H * 3 / 2},
                            {D3DFourCC('N', 'V', '1', '2'), "nv12", H * 3 / 2},
                            {D3DFourCC('Y', 'U', 'Y', '2'), "yuyv422", H},
                            {D3DFourCC('U', 'Y', 'V', 'Y'), "uyvy422", H}};

}  // namespace

TEST(HeldYuvPicture, AScaledDrawMatchesFfmpegsBilinearScaler) {
  for (const TFormat& f : kFormats) {
    SCOPED_TRACE(f.ffmpeg);
    TScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.Make());
    ComPtr<IDirect3DSurface9> yuv;
    ASSERT_EQ(scene.dev->CreateOffscreenPlainSurface(W, H, f.format, D3DPOOL_DEFAULT, yuv.ReleaseAndGetAddressOf(), nullptr),
              S_OK);
    ASSERT_NO_FATAL_FAILURE(Fill(yuv.Get(), f));
    ASSERT_EQ(scene.dev->StretchRect(yuv.Get(), nullptr, scene.level.Get(), nullptr, D3DTEXF_NONE), S_OK);
    ASSERT_NO_FATAL_FAILURE(scene.Draw());
    const std::vector<std::uint32_t> got = SurfacePixels(scene.back.Get(), DW, DH);

    QTemporaryDir dir;
    QByteArray raw = Packed(yuv.Get(), f);
    if (std::string(f.ffmpeg) == "yuv420p") {  // YV12 keeps V before U
      const int luma = int(W * H), quarter = luma / 4;
      raw = raw.left(luma) + raw.mid(luma + quarter, quarter) + raw.mid(luma, quarter);
    }
    QFile in(dir.filePath(QStringLiteral("in.yuv")));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write(raw);
    in.close();
    QByteArray want;
    ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                              QStringLiteral("-pix_fmt"), QLatin1String(f.ffmpeg), QStringLiteral("-s"),
                              QStringLiteral("%1x%2").arg(W).arg(H), QStringLiteral("-i"), in.fileName(), QStringLiteral("-vf"),
                              QStringLiteral("scale=%1:%2:flags=bilinear").arg(DW).arg(DH), QStringLiteral("-pix_fmt"),
                              QStringLiteral("bgra"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")},
                             &want, 30000),
              0);
    ASSERT_EQ(want.size(), qsizetype(DW * DH * 4));
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(int((got[i] >> (8 * c)) & 0xFF) - int(std::uint8_t(want[qsizetype(i * 4) + c]))));
    EXPECT_LE(worst, 3);
    // The pattern reached the screen: not one colour.
    EXPECT_NE(got[0], got[got.size() / 2 + 7]);
  }
}

TEST(HeldYuvPicture, WritingTheTextureReplacesTheWaitingPicture) {
  TScene scene;
  ASSERT_NO_FATAL_FAILURE(scene.Make());
  const TFormat& f = kFormats[0];
  ComPtr<IDirect3DSurface9> yuv;
  ASSERT_EQ(scene.dev->CreateOffscreenPlainSurface(W, H, f.format, D3DPOOL_DEFAULT, yuv.ReleaseAndGetAddressOf(), nullptr),
            S_OK);
  ASSERT_NO_FATAL_FAILURE(Fill(yuv.Get(), f));
  ASSERT_EQ(scene.dev->StretchRect(yuv.Get(), nullptr, scene.level.Get(), nullptr, D3DTEXF_NONE), S_OK);
  D3DLOCKED_RECT r{};
  ASSERT_EQ(scene.level->LockRect(&r, nullptr, 0), S_OK);
  for (UINT y = 0; y < H; ++y)
    std::fill_n(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(r.pBits) + y * r.Pitch), W, 0xFF336699u);
  scene.level->UnlockRect();
  ASSERT_NO_FATAL_FAILURE(scene.Draw());
  for (std::uint32_t px : SurfacePixels(scene.back.Get(), DW, DH)) ASSERT_EQ(px & 0xFFFFFF, 0x336699u);
}

// A clear of the whole texture is kept as its colour until the texture is read or replaced:
// reading gives the colour, a picture held after it shows instead, a clear after a picture
// replaces it, and a clear of a part lands on the colour of the whole.
TEST(HeldYuvPicture, AClearOfTheWholeTargetWaitsAsItsColour) {
  const TFormat& f = kFormats[2];
  auto everyPixel = [](const std::vector<std::uint32_t>& px, std::uint32_t want) {
    return std::all_of(px.begin(), px.end(), [want](std::uint32_t p) { return (p & 0xFFFFFF) == want; });
  };
  TScene scene;
  ASSERT_NO_FATAL_FAILURE(scene.Make());
  ComPtr<IDirect3DSurface9> yuv;
  ASSERT_EQ(scene.dev->CreateOffscreenPlainSurface(W, H, f.format, D3DPOOL_DEFAULT, yuv.ReleaseAndGetAddressOf(), nullptr),
            S_OK);
  ASSERT_NO_FATAL_FAILURE(Fill(yuv.Get(), f));
  auto clear = [&](std::uint32_t colour, const RECT* part) {
    scene.dev->SetRenderTarget(0, scene.level.Get());
    ASSERT_EQ(scene.dev->Clear(part ? 1 : 0, part, D3DCLEAR_TARGET, colour, 1, 0), S_OK);
  };

  ASSERT_NO_FATAL_FAILURE(clear(0xFF102030u, nullptr));
  EXPECT_TRUE(everyPixel(SurfacePixels(scene.level.Get(), W, H), 0x102030u));

  ASSERT_NO_FATAL_FAILURE(clear(0xFF102030u, nullptr));
  ASSERT_EQ(scene.dev->StretchRect(yuv.Get(), nullptr, scene.level.Get(), nullptr, D3DTEXF_NONE), S_OK);
  const std::vector<std::uint32_t> picture = SurfacePixels(scene.level.Get(), W, H);
  EXPECT_FALSE(everyPixel(picture, 0x102030u)) << "the picture held after the clear shows";
  EXPECT_NE(picture[0], picture[picture.size() / 2 + 7]);

  ASSERT_EQ(scene.dev->StretchRect(yuv.Get(), nullptr, scene.level.Get(), nullptr, D3DTEXF_NONE), S_OK);
  ASSERT_NO_FATAL_FAILURE(clear(0xFF405060u, nullptr));
  ASSERT_NO_FATAL_FAILURE(scene.Draw());
  EXPECT_TRUE(everyPixel(SurfacePixels(scene.back.Get(), DW, DH), 0x405060u)) << "the clear after the picture shows";

  ASSERT_NO_FATAL_FAILURE(clear(0xFF405060u, nullptr));
  const RECT part{0, 0, LONG(W / 2), LONG(H)};
  ASSERT_NO_FATAL_FAILURE(clear(0xFF708090u, &part));
  const std::vector<std::uint32_t> halves = SurfacePixels(scene.level.Get(), W, H);
  EXPECT_EQ(halves[0] & 0xFFFFFF, 0x708090u);
  EXPECT_EQ(halves[W - 1] & 0xFFFFFF, 0x405060u);
  EXPECT_EQ(halves[std::size_t(H - 1) * W + W - 1] & 0xFFFFFF, 0x405060u);
}

// A scaled picture drawn into a cleared back buffer, from a held YUV picture and from RGB texels:
// the clear's colour stays all around it, on every side, and what lies inside does not depend on
// the colour cleared with.
TEST(HeldYuvPicture, AClearedTargetKeepsItsColourAroundAScaledPicture) {
  constexpr UINT BW = 128, BH = 96, X = 10, Y = 7;
  TScene scene;
  ASSERT_NO_FATAL_FAILURE(scene.Make());
  const TFormat& f = kFormats[0];
  ComPtr<IDirect3DSurface9> yuv;
  ASSERT_EQ(scene.dev->CreateOffscreenPlainSurface(W, H, f.format, D3DPOOL_DEFAULT, yuv.ReleaseAndGetAddressOf(), nullptr),
            S_OK);
  ASSERT_NO_FATAL_FAILURE(Fill(yuv.Get(), f));
  for (const bool rgb : {false, true}) {
    SCOPED_TRACE(rgb ? "RGB texels" : "held YUV picture");
    std::vector<std::uint32_t> insides[2];
    const std::uint32_t colours[2] = {0xFF102030u, 0xFF405060u};
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(scene.dev->StretchRect(yuv.Get(), nullptr, scene.level.Get(), nullptr, D3DTEXF_NONE), S_OK);
      if (rgb) {  // reading the texture converts the held picture into its texels
        D3DLOCKED_RECT r{};
        ASSERT_EQ(scene.level->LockRect(&r, nullptr, 0), S_OK);
        scene.level->UnlockRect();
      }
      scene.dev->SetRenderTarget(0, scene.back.Get());
      ASSERT_EQ(scene.dev->Clear(0, nullptr, D3DCLEAR_TARGET, colours[k], 1, 0), S_OK);
      ASSERT_NO_FATAL_FAILURE(scene.Draw(float(X), float(Y)));
      const std::vector<std::uint32_t> px = SurfacePixels(scene.back.Get(), BW, BH);
      int outside = 0;
      for (UINT y = 0; y < BH; ++y)
        for (UINT x = 0; x < BW; ++x) {
          const std::uint32_t p = px[std::size_t(y) * BW + x] & 0xFFFFFF;
          if (x >= X && x < X + DW && y >= Y && y < Y + DH) insides[k].push_back(p);
          else if (p != (colours[k] & 0xFFFFFF)) ++outside;
        }
      EXPECT_EQ(outside, 0) << "pixels around the picture lost the clear's colour";
    }
    EXPECT_EQ(insides[0], insides[1]);
    EXPECT_NE(insides[0].front(), insides[0][insides[0].size() / 2 + 7]);
  }
}
