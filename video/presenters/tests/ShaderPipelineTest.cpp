// The presenter's pixel-shader pipeline over the memory device: the user chain and its constants,
// the stereo output, the resizers and the compiler's answers.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include "foundation/options/OptionVariables.h"
#include "platform/gfx/D3DX9.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/Time.h"
#include "video/presenters/Allocator9.h"

namespace {

// Inverts all four channels, alpha too; the tests compare colour alone.
const char* kInvert = "sampler s0 : register(s0);\n"
                      "float4 main(float2 tex : TEXCOORD0) : COLOR { return 1 - tex2D(s0, tex); }";
// The luma weights here are repeated in the expected values of the tests below, so they must
// change together.
const char* kGrey = "sampler s0 : register(s0);\n"
                    "float4 main(float2 tex : TEXCOORD0) : COLOR {\n"
                    "  float y = dot(tex2D(s0, tex).rgb, float3(0.299, 0.587, 0.114)); return float4(y, y, y, 1); }";
// Red holds the frame counter, green the shader clock's seconds / 1000.
const char* kCounters = "float4 c0 : register(c0);\n"
                        "float4 main(float2 tex : TEXCOORD0) : COLOR { return float4(c0.z / 255, c0.w / 1000, 0, 1); }";

// The picture: four quadrants of a 320x240 texture, with a horizontal ramp in blue.
std::uint32_t pattern(int x, int y) {
  // The index is 2 for the lower half plus 1 for the right half, so (200, 50) takes entry 1. The
  // mask drops that entry's blue, which the ramp replaces, from 0 at x = 0 to 255 at x = 319. Red
  // and green thus have hard edges and blue a smooth slope.
  static const std::uint32_t q[4] = {0xC81E1E, 0x1EC81E, 0x1E1EC8, 0xDCDC28};
  return (q[(y >= 120) * 2 + (x >= 160)] & 0xFFFF00) | std::uint32_t(x * 255 / 319);
}

// A clock the test moves by hand, so shader time depends on no real delay.
DWORD gTick = 5000;
DWORD fakeTick() { return gTick; }

// A presenter whose first video texture holds the pattern, so a test can load shaders and present
// without any renderer.
struct TShaderFixture {
  explicit TShaderFixture(QSize client = QSize(320, 240)) {
    RegisterShaderCompilerModule();
    SetDisplayModeOverride(1280, 720, 60);
    target = std::make_shared<TOffscreenPresentTarget>(client);
    window = CreatePresentWindow(target);
    presenter = std::make_unique<TAllocator9>(hr, window, false, nullptr);
    // Held to the end of the constructor, covering the surface creation and the filling of the
    // texture.
    TBCAutoLock l(&presenter->FObjectLock);
    presenter->FRenderType = 3;
    presenter->FVideoWidth = 320, presenter->FVideoHeight = 240;
    presenter->CreateVideoSurfaces();
    D3DLOCKED_RECT r{};
    presenter->FVideoTexture[0]->LockRect(0, &r, nullptr, 0);
    // Rows are addressed through the pitch in bytes, as it may be larger than 320 x 4.
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x)
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(r.pBits) + std::size_t(y) * r.Pitch)[x] =
            pattern(x, y);
    presenter->FVideoTexture[0]->UnlockRect(0);
  }
  ~TShaderFixture() {
    presenter.reset();
    DestroyPresentWindow(window);
    SetDisplayModeOverride(0, 0, 0);
    // These globals outlive the test. Resetting them in the destructor also covers a test that an
    // ASSERT leaves early.
    VMR9ResizerMode = 1;
    PresenterTickCount = GetTickCount;
  }
  // False where no shader can run (no OpenGL for the memory device).
  bool Shaders() {
    QString err;
    const bool ok = SUCCEEDED(presenter->SetPixelShader(0, kInvert, "ps_2_0", err));
    QString none;
    presenter->SetPixelShader(0, nullptr, nullptr, none);
    return ok;
  }
  // Compiles for ps_2_0 in all cases; the compiler's text is handed on when the caller asks for
  // it.
  HRESULT Load(int index, const char* source, QString* errOut = nullptr) {
    QString err;
    const HRESULT r = presenter->SetPixelShader(index, source, "ps_2_0", err);
    if (errOut) *errOut = err;
    return r;
  }
  HRESULT Present() {
    // PresentSurface is called with the object lock held, as in the constructor's work on the
    // surfaces.
    TBCAutoLock l(&presenter->FObjectLock);
    return presenter->PresentSurface(presenter->FVideoSurface[0].Get());
  }
  std::uint32_t Pixel(int x, int y) { return target->LastPicture().pixel(x, y) & 0xFFFFFF; }

  HRESULT hr = E_FAIL;
  std::shared_ptr<TOffscreenPresentTarget> target;
  HWND window = 0;
  std::unique_ptr<TAllocator9> presenter;
};

int channel(std::uint32_t v, int shift) { return int(v >> shift & 255); }

void expectNear(std::uint32_t got, std::uint32_t want, int tolerance, const char* what) {
  // Channels are compared one by one, since a difference of whole words would let a small error in
  // red outweigh everything else.
  for (int s : {0, 8, 16}) EXPECT_NEAR(channel(got, s), channel(want, s), tolerance) << what << " shift " << s;
}

TEST(PresenterShaders, CompilerAnswers) {
  TShaderFixture f;
  ASSERT_EQ(f.hr, S_OK);
  QString err;
  // Bad arguments are refused without compiling anything, so these checks stand before the skip
  // and run without OpenGL too.
  EXPECT_EQ(f.Load(0, ""), E_INVALIDARG);
  f.presenter->SetPixelShader(0, "", "ps_2_0", err);
  EXPECT_EQ(err, QStringLiteral("Src or Trager invalid!"));
  EXPECT_EQ(f.presenter->SetPixelShader(0, kInvert, "", err), E_INVALIDARG);
  EXPECT_EQ(f.Load(-1, kInvert), E_INVALIDARG);
  EXPECT_EQ(f.Load(64, kInvert), E_INVALIDARG);
  if (!f.Shaders()) GTEST_SKIP() << "no OpenGL for pixel shaders";
  EXPECT_TRUE(FAILED(f.Load(0, "float4 main() : COLOR { return nothing; }", &err)));
  // The undeclared name must appear in the message, which shows that the compiler's own text
  // reaches the caller.
  EXPECT_TRUE(err.contains(QStringLiteral("nothing"))) << err.toStdString();
}

TEST(PresenterShaders, ChainLengthFollowsTheIndex) {
  TShaderFixture f;
  if (!f.Shaders()) GTEST_SKIP() << "no OpenGL for pixel shaders";
  for (int i = 0; i < 3; ++i) ASSERT_EQ(f.Load(i, kInvert), S_OK);
  EXPECT_EQ(f.presenter->FpPixelShader.size(), 3u);
  // Loading at an index drops everything behind it: slot 1 of three leaves a chain of two, and
  // slot 0 then leaves one. A chain is therefore loaded from the front.
  ASSERT_EQ(f.Load(1, kGrey), S_OK);
  EXPECT_EQ(f.presenter->FpPixelShader.size(), 2u);
  ASSERT_EQ(f.Load(0, kInvert), S_OK);
  EXPECT_EQ(f.presenter->FpPixelShader.size(), 1u);
  // A slot past the end: the gap stays empty.
  ASSERT_EQ(f.Load(2, kGrey), S_OK);
  ASSERT_EQ(f.presenter->FpPixelShader.size(), 3u);
  EXPECT_FALSE(f.presenter->FpPixelShader[1]);
}

TEST(PresenterShaders, ChainDrawsInOrderThroughBothTargets) {
  TShaderFixture f;
  if (!f.Shaders()) GTEST_SKIP() << "no OpenGL for pixel shaders";
  ASSERT_EQ(f.Load(0, kInvert), S_OK);
  ASSERT_EQ(f.Present(), S_OK);
  // One point in each quadrant, and (161, 120) just inside the corner where all four meet, which
  // would show a shifted picture.
  for (auto [x, y] : {std::pair{10, 10}, {300, 10}, {10, 230}, {300, 230}, {161, 120}})
    expectNear(f.Pixel(x, y), ~pattern(x, y) & 0xFFFFFF, 2, "invert");
  EXPECT_TRUE(f.presenter->FVideoTexture[20]);
  // A single shader needs one target; the second is made when a longer chain first draws.
  EXPECT_FALSE(f.presenter->FVideoTexture[21]);

  // invert, grey, invert: targets 20, 21, 20; the grey of the inverse, inverted again.
  ASSERT_EQ(f.Load(1, kGrey), S_OK);
  ASSERT_EQ(f.Load(2, kInvert), S_OK);
  ASSERT_EQ(f.Present(), S_OK);
  EXPECT_TRUE(f.presenter->FVideoTexture[21]);
  const std::uint32_t inverse = ~pattern(40, 40) & 0xFFFFFF;
  // At (40, 40) the pattern is 200, 30, 31 and its inverse 55, 225, 224. The grey of that is 174,
  // and inverting it again gives 81 in all channels. Another order of the shaders would give
  // another value.
  const int grey = int(std::lround(0.299 * channel(inverse, 16) + 0.587 * channel(inverse, 8) + 0.114 * channel(inverse, 0)));
  expectNear(f.Pixel(40, 40), std::uint32_t(255 - grey) * 0x010101u, 2, "chain of three");

  // An entry 0 that failed leaves the whole chain out.
  f.Load(0, "float4 main() : COLOR { return broken; }");
  f.Load(1, kInvert);
  ASSERT_EQ(f.Present(), S_OK);
  // Compared without tolerance: with no shader run and no scaling, the pixels must arrive
  // unchanged.
  EXPECT_EQ(f.Pixel(40, 40), pattern(40, 40));
}

TEST(PresenterShaders, ConstantsCountFramesAndTheClockWraps) {
  TShaderFixture f;
  if (!f.Shaders()) GTEST_SKIP() << "no OpenGL for pixel shaders";
  PresenterTickCount = fakeTick;
  ASSERT_EQ(f.Load(0, kCounters), S_OK);
  int first = -1;
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(f.Present(), S_OK);
    const int counted = channel(f.Pixel(5, 5), 16);
    // The first picture sets the base, so the test does not rely on where the counter starts. The
    // shader divides by 255, so red reads back as the count itself.
    if (first < 0) first = counted;
    EXPECT_EQ(counted, first + frame);
    gTick += 61;
  }
  // Past 600 s the clock restarts; the frame that finds that out still sees the whole time.
  gTick += 601000;
  ASSERT_EQ(f.Present(), S_OK);
  EXPECT_NEAR(channel(f.Pixel(5, 5), 8), 153, 2);  // 601 / 1000 of 255
  gTick += 100;
  ASSERT_EQ(f.Present(), S_OK);
  // After the restart about 0.1 s has passed, and 0.1 / 1000 of 255 rounds to 0.
  EXPECT_LE(channel(f.Pixel(5, 5), 8), 1);
}

TEST(PresenterShaders, LostDeviceAsksForTheShadersAgain) {
  TShaderFixture f;
  if (!f.Shaders()) GTEST_SKIP() << "no OpenGL for pixel shaders";
  ASSERT_EQ(f.Load(0, kInvert), S_OK);
  ASSERT_EQ(f.Present(), S_OK);
  LoseDevice(f.presenter->Device());
  // The present that meets the lost device still returns S_OK, so the flag below, and not the
  // return code, says that the shaders must be loaded again.
  ASSERT_EQ(f.Present(), S_OK);
  EXPECT_TRUE(f.presenter->FpPixelShader.empty());
  EXPECT_TRUE(f.presenter->FReInitPixelShader);
}

// Stereo: a side-by-side picture whose left half is L and right half R.
TEST(PresenterShaders, StereoOutputs) {
  TShaderFixture f;
  // A wrong output mode or tool number is refused before any shader is needed, so this too runs
  // without OpenGL.
  EXPECT_EQ(f.presenter->SetS3DShader(5, false, 0), E_INVALIDARG);
  EXPECT_EQ(f.presenter->SetS3DShader(1, false, 11), E_INVALIDARG);
  if (!f.Shaders()) GTEST_SKIP() << "no OpenGL for pixel shaders";
  EXPECT_EQ(f.presenter->SetS3DShader(0, false, 0), E_FAIL);  // a texture, no stereo shader
  const std::uint32_t L = 0xC86432, R = 0x3264C8;
  {
    TBCAutoLock l(&f.presenter->FObjectLock);
    D3DLOCKED_RECT r{};
    f.presenter->FVideoTexture[0]->LockRect(0, &r, nullptr, 0);
    // Each half is one flat colour, so an output pixel shows which view each channel came from,
    // wherever it is sampled.
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x)
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(r.pBits) + std::size_t(y) * r.Pitch)[x] =
            x < 160 ? L : R;
    f.presenter->FVideoTexture[0]->UnlockRect(0);
  }
  auto Y = [](std::uint32_t c) {
    return 0.299 * channel(c, 16) + 0.587 * channel(c, 8) + 0.114 * channel(c, 0);
  };
  // Rounds and clamps to a byte per channel; the long limits match what lround returns, as
  // std::clamp needs one type.
  auto rgb = [](double r, double g, double b) {
    auto c = [](double v) { return std::uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    return c(r) << 16 | c(g) << 8 | c(b);
  };
  // The luma is about 124 for L and 96 for R, far enough apart that mixed-up views exceed the
  // tolerance of 2.
  const double yl = Y(L), yr = Y(R);
  // Each case names the tool, whether the views are swapped, and the colour expected when left and
  // right are combined. Tool 3 appears both ways, so the swap is seen to exchange the views.
  struct TCase {
    int tool;
    bool swap;
    std::uint32_t want;
  } cases[] = {
      {0, false, rgb(yl, yr, yr)},
      {1, false, rgb(yl, 0, yr)},
      {2, false, rgb(yl, yr, 0)},
      {3, false, rgb(channel(L, 16), channel(R, 8), channel(R, 0))},
      {3, true, rgb(channel(R, 16), channel(L, 8), channel(L, 0))},
      {5, false, rgb(yl, channel(R, 8), channel(R, 0))},
      {6, false, rgb(yl, yl, yr)},
      {7, false, rgb(channel(L, 16), channel(L, 8), channel(R, 0))},
      {8, false, rgb(channel(L, 16), channel(L, 8), yr)},
  };
  for (const TCase& c : cases) {
    ASSERT_EQ(f.presenter->SetS3DShader(1, c.swap, c.tool), S_OK) << c.tool;
    ASSERT_EQ(f.Present(), S_OK);
    expectNear(f.Pixel(100, 100), c.want, 2, ("tool " + std::to_string(c.tool)).c_str());
  }
  // Rows: the right view on even rows (the first half of a two-row period), the left on odd.
  ASSERT_EQ(f.presenter->SetS3DShader(1, false, 9), S_OK);
  ASSERT_EQ(f.Present(), S_OK);
  expectNear(f.Pixel(100, 10), R, 2, "row 10");
  expectNear(f.Pixel(100, 11), L, 2, "row 11");
  // Shown flat: the left view over the whole width.
  ASSERT_EQ(f.presenter->SetS3DShader(3, true, 0), S_OK);
  ASSERT_EQ(f.Present(), S_OK);
  // x = 300 lies in the right half of the source, so finding L there shows that the left view was
  // stretched and not just copied.
  expectNear(f.Pixel(300, 100), L, 2, "flat");
}

// Keys' cubic kernel and the sampling of a scaled picture: what the resizers must match.
double keys(double x, double a) {
  // The weight is 1 at distance 0 and 0 at 1 and 2, so unscaled samples pass through unchanged.
  // With a = -0.6 it is 0.575 at 0.5 and -0.075 at 1.5, and the four taps half-way between samples
  // add up to 1.
  x = std::fabs(x);
  if (x < 1) return (a + 2) * x * x * x - (a + 3) * x * x + 1;
  if (x < 2) return a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a;
  return 0;
}

double referenceScaled(int channelShift, int ox, int oy, double scale, int kind, double a) {
  // Maps pixel centres and not corners: at scale 2, ox = 101 gives 50.25, so ix = 50 and fx =
  // 0.25. At ox = 0 it gives -0.25; floor makes ix = -1 there, and the clamp in the lookup repeats
  // the edge pixel.
  const double sx = (ox + 0.5) / scale - 0.5, sy = (oy + 0.5) / scale - 0.5;
  const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
  const double fx = sx - ix, fy = sy - iy;
  auto at = [&](int x, int y) { return double(channel(pattern(std::clamp(x, 0, 319), std::clamp(y, 0, 239)), channelShift)); };
  if (kind == 0)
    return (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) + (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
  double sum = 0;
  // Sixteen samples, from one before the base pixel to two after it in each direction, which
  // covers the kernel's reach of 2.
  for (int j = -1; j <= 2; ++j)
    for (int i = -1; i <= 2; ++i) sum += at(ix + i, iy + j) * keys(i - fx, a) * keys(j - fy, a);
  return sum;
}

TEST(PresenterShaders, ResizersMatchBilinearAndKeysCubic) {
  // The window is twice the picture in both directions, which is the scale of 2.0 passed to the
  // reference.
  TShaderFixture f(QSize(640, 480));
  if (!f.Shaders()) GTEST_SKIP() << "no OpenGL for pixel shaders";
  // Mode 2 is compared with the bilinear reference, where a is not used; modes 3 to 5 are the
  // cubic with a growing negative lobe.
  struct TCase {
    int mode;
    int kind;
    double a;
  } cases[] = {{2, 0, 0}, {3, 1, -0.60}, {4, 1, -0.751}, {5, 1, -1.00}};
  for (const TCase& c : cases) {
    VMR9ResizerMode = c.mode;
    ASSERT_EQ(f.Present(), S_OK);
    // Bilinear needs the first resizer alone, while the cubic modes must have made both of the
    // others.
    if (c.mode == 2) EXPECT_TRUE(f.presenter->FResizer[0]);
    else EXPECT_TRUE(f.presenter->FResizer[1] && f.presenter->FResizer[2]);
    // Along the ramp and across the quadrant edges.
    for (auto [x, y] : {std::pair{101, 77}, {319, 100}, {320, 239}, {450, 241}, {333, 333}}) {
      const double want = referenceScaled(0, x, y, 2.0, c.kind, c.a);
      // The cubic's negative weights can push a value past either end near an edge, while a stored
      // channel ends at 0 and 255, so the reference is clamped first.
      EXPECT_NEAR(channel(f.Pixel(x, y), 0), std::clamp(want, 0.0, 255.0), 3) << "mode " << c.mode << " at " << x << "," << y;
      // Red has the hard edges: x = 319 samples at 159.25, between the last column of the left
      // quadrants and the first of the right ones.
      const double red = referenceScaled(16, x, y, 2.0, c.kind, c.a);
      EXPECT_NEAR(channel(f.Pixel(x, y), 16), std::clamp(red, 0.0, 255.0), 3) << "mode " << c.mode << " at " << x << "," << y;
    }
  }
}

}  // namespace
