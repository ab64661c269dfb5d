/*
 * Checks the HLSL compile path and then the pixels that compiled shaders draw. The compiler tests
 * go through compile, which loads the library and looks up its export by name as a client program
 * would, and they cover good, broken, oversized and repeated sources. The drawing tests share a
 * rig that must be made first. It compiles a shader, draws one textured quad into a render target
 * and reads single pixels back to compare with the source texture or with computed values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3DX9.h"
#include "platform/gfx/Direct3D9.h"
#include "platform/gfx/HlslTranslator.h"
#include "platform/win32/Library.h"

namespace {

// Hr starts as a failure, so a library or export that can't be found reads as a failed compile
// with no code and no text.
struct TCompiled {
  HRESULT Hr = E_FAIL;
  ComPtr<ID3DXBuffer> Code, Errors;
  // The error buffer is read as a NUL-terminated string, and a compile that left no buffer gives
  // an empty one.
  std::string Text() const { return Errors ? static_cast<const char*>(Errors->GetBufferPointer()) : ""; }
};

TCompiled compile(const std::string& source, const char* entry = "main", const char* profile = "ps_2_0") {
  RegisterShaderCompilerModule();
  HMODULE m = LoadLibraryW(QStringLiteral("D3DX9sab.dll"));
  auto f = m ? reinterpret_cast<D3DXCompileShaderFunc>(GetProcAddress(m, "D3DXCompileShader")) : nullptr;
  TCompiled c;
  if (!f) return c;
  ID3DXBuffer *code = nullptr, *errors = nullptr;
  c.Hr = f(source.data(), UINT(source.size()), nullptr, nullptr, entry, profile, 0, &code, &errors, nullptr);
  // Attach takes over the reference the compiler handed out without adding another. Both pointers
  // start as null, so a buffer the call never sets ends up as an empty ComPtr.
  c.Code.Attach(code);
  c.Errors.Attach(errors);
  return c;
}

const char* kInvert = R"(sampler s0 : register(s0);
float4 main(float2 tex : TEXCOORD0) : COLOR { return 1 - tex2D(s0, tex); })";

TEST(ShaderCompiler, AnswersAsTheLibraryDoes) {
  const TCompiled ok = compile(kInvert);
  EXPECT_EQ(ok.Hr, S_OK);
  ASSERT_TRUE(ok.Code);
  EXPECT_GT(ok.Code->GetBufferSize(), 8u);

  const TCompiled broken = compile("float4 main(float2 tex : TEXCOORD0) : COLOR { return undefined_thing; }");
  EXPECT_TRUE(FAILED(broken.Hr));
  EXPECT_FALSE(broken.Code);
  EXPECT_NE(broken.Text().find("undefined_thing"), std::string::npos) << broken.Text();

  // The same valid source must fail when the entry point doesn't exist, and when a pixel shader is
  // asked for under a vertex profile.
  EXPECT_TRUE(FAILED(compile(kInvert, "nothere").Hr));
  EXPECT_TRUE(FAILED(compile(kInvert, "main", "vs_2_0").Hr));
  EXPECT_EQ(compile(kInvert, "main", "ps_1_4").Hr, S_OK);  // 1.x compiles as 2.0

  // A source the HLSL front end itself crashes on costs the compile, not the program.
  const TCompiled crashing = compile("sampler s0 : register(s1);\nfloat4 c0 : register(c0);\nfloat c0.x; }\n");
  EXPECT_TRUE(FAILED(crashing.Hr));
  EXPECT_EQ(compile(kInvert).Hr, S_OK);

  // The padding is one line comment, so the program itself is still valid. Its 70000 characters
  // exceed 64 KiB (65536), which leaves size as the reason for the refusal.
  std::string huge = std::string(kInvert) + "\n//" + std::string(70000, 'x');
  const TCompiled big = compile(huge);
  EXPECT_TRUE(FAILED(big.Hr));
  EXPECT_NE(big.Text().find("64 KiB"), std::string::npos);
}

// A short chain of macros that doubles at each step expands beyond any memory: the compiler
// child reaches its limit and ends, long before the answer's deadline.
TEST(ShaderCompiler, AMacroBombEndsAtTheChildsMemoryLimit) {
  // A0 holds two x, A1 four, and A40 2^41, about 2.2 trillion, from a source of under 1000
  // characters. The size assertion below keeps the 64 KiB limit from being what refuses it.
  std::string bomb = "#define A0 (x+x)\n";
  for (int i = 1; i <= 40; ++i) bomb += "#define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1) + ")\n";
  bomb += "float4 main(float2 tex : TEXCOORD0) : COLOR { float x = 1; return A40; }\n";
  ASSERT_LT(bomb.size(), 1000u);
  TShaderCode code;
  std::string errors;
  EXPECT_FALSE(TranslateHlslPixelShader(bomb, "main", "ps_2_0", code, errors));
  EXPECT_EQ(errors, "The shader compiler failed on this source");
}

// The same source, entry and profile are translated once; a refusal too.
TEST(ShaderCompiler, EachSourceIsTranslatedOnce) {
  const std::string source = std::string(kInvert) + "\n// translated once\n";
  const std::string refused = "float4 main(float2 tex : TEXCOORD0) : COLOR { return nothing_once; }";
  EXPECT_EQ(compile(source).Hr, S_OK);
  EXPECT_TRUE(FAILED(compile(refused).Hr));
  // Counted after both sources have been through once, so repeating either must leave the number
  // unchanged. The last compile changes only the profile and must add exactly one.
  const std::size_t before = HlslChildTranslations();
  const TCompiled again = compile(source);
  EXPECT_EQ(again.Hr, S_OK);
  ASSERT_TRUE(again.Code);
  const TCompiled refusedAgain = compile(refused);
  EXPECT_NE(refusedAgain.Text().find("nothing_once"), std::string::npos);
  EXPECT_EQ(HlslChildTranslations(), before);
  EXPECT_EQ(compile(source, "main", "ps_3_0").Hr, S_OK);
  EXPECT_EQ(HlslChildTranslations(), before + 1);
}

// A memory device with a render-target texture and a source texture of known pixels.
struct TShaderRig {
  ComPtr<IDirect3D9> D3D;
  ComPtr<IDirect3DDevice9> Dev;
  ComPtr<IDirect3DTexture9> Source, Target;
  static constexpr UINT W = 4, H = 2;

  bool Make() {
    D3D.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS pp{};
    if (!D3D || FAILED(D3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, Dev.ReleaseAndGetAddressOf()))) return false;
    if (FAILED(Dev->CreateTexture(W, H, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, Source.ReleaseAndGetAddressOf(), nullptr)) ||
        FAILED(Dev->CreateTexture(W, H, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                  Target.ReleaseAndGetAddressOf(), nullptr)))
      return false;
    D3DLOCKED_RECT r{};
    Source->LockRect(0, &r, nullptr, 0);
    for (UINT y = 0; y < H; ++y)
      for (UINT x = 0; x < W; ++x) {
        // Rows are stepped by Pitch, which may exceed W * 4. The bytes lie in memory as blue,
        // green, red, alpha. Blue tells the columns apart and green the rows, so no two texels
        // match: (3, 1) holds 130, 120, 200, 255 and reads back as 0xFFC87882.
        auto* p = static_cast<std::uint8_t*>(r.pBits) + y * r.Pitch + x * 4;
        p[0] = std::uint8_t(10 + 40 * x), p[1] = std::uint8_t(20 + 100 * y), p[2] = 200, p[3] = 255;
      }
    Source->UnlockRect(0);
    return true;
  }
  // The result is null when the compile gives no code, so callers test it before drawing.
  ComPtr<IDirect3DPixelShader9> Shader(const std::string& source) {
    const TCompiled c = compile(source);
    ComPtr<IDirect3DPixelShader9> ps;
    if (c.Code) Dev->CreatePixelShader(static_cast<const DWORD*>(c.Code->GetBufferPointer()), ps.ReleaseAndGetAddressOf());
    return ps;
  }
  // The whole target drawn from the source, texel to pixel, with `sets` coordinate sets.
  HRESULT Draw(IDirect3DPixelShader9* ps, int sets) { return Draw(ps, sets, Source.Get(), Target.Get()); }
  // Leaves the render target, texture and vertex format set on the device; only the shader is
  // cleared again.
  HRESULT Draw(IDirect3DPixelShader9* ps, int sets, IDirect3DTexture9* from, IDirect3DTexture9* into) {
    ComPtr<IDirect3DSurface9> t;
    into->GetSurfaceLevel(0, t.ReleaseAndGetAddressOf());
    Dev->SetRenderTarget(0, t.Get());
    Dev->SetTexture(0, from);
    Dev->SetPixelShader(ps);
    Dev->SetFVF(D3DFVF_XYZRHW | DWORD(sets) << D3DFVF_TEXCOUNT_SHIFT);
    // Floats per vertex: four for the position and two for each coordinate set, so two sets make 8
    // floats, a stride of 32 bytes.
    const int n = 4 + 2 * sets;
    std::vector<float> v(std::size_t(4 * n));
    const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      float* p = &v[std::size_t(i * n)];
      // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines them up
      // with texel centres: pixel 0 of 4 gets u = 0.125, the middle of texel 0. The fourth value
      // is the same at each corner, so it doesn't bend the interpolation.
      p[0] = corner[i][0] * W - 0.5f, p[1] = corner[i][1] * H - 0.5f, p[2] = 0.5f, p[3] = 2;
      for (int k = 0; k < sets; ++k) p[4 + 2 * k] = corner[i][0], p[5 + 2 * k] = corner[i][1];
      if (sets > 1) p[6] = 1 - corner[i][0];  // set 1 mirrored
    }
    const HRESULT hr = Dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v.data(), UINT(n * sizeof(float)));
    Dev->SetPixelShader(nullptr);
    return hr;
  }
  // Gives the pixel as 0xAARRGGBB on a little-endian machine.
  std::uint32_t At(IDirect3DTexture9* t, UINT x, UINT y) {
    D3DLOCKED_RECT r{};
    t->LockRect(0, &r, nullptr, D3DLOCK_READONLY);
    std::uint32_t px;
    std::memcpy(&px, static_cast<std::uint8_t*>(r.pBits) + y * r.Pitch + x * 4, 4);
    t->UnlockRect(0);
    return px;
  }
};

TEST(PixelShaders, RunOnTheMemoryDevice) {
  TShaderRig rig;
  ASSERT_TRUE(rig.Make());
  ComPtr<IDirect3DPixelShader9> invert = rig.Shader(kInvert);
  if (!invert) GTEST_SKIP() << "no OpenGL for pixel shaders here";
  ASSERT_EQ(rig.Draw(invert.Get(), 1), S_OK);
  for (UINT y = 0; y < TShaderRig::H; ++y)
    for (UINT x = 0; x < TShaderRig::W; ++x) {
      const std::uint32_t s = rig.At(rig.Source.Get(), x, y), d = rig.At(rig.Target.Get(), x, y);
      // Alpha is masked out because the shader inverts it too, turning 255 into 0. Texel (0, 0) is
      // 0xC8140A and must come out as 0x37EBF5.
      EXPECT_EQ(d & 0xFFFFFF, ~s & 0xFFFFFF) << x << "," << y;
    }

  // Constants by register, whatever order they are declared in.
  ComPtr<IDirect3DPixelShader9> constants = rig.Shader(R"(float4 c1 : register(c1);
float4 c0 : register(c0);
float4 main(float2 tex : TEXCOORD0) : COLOR { return float4(c0.x / 1024, c0.y / 1024, 256 * c1.x, 1); })");
  ASSERT_TRUE(constants);
  const float c[8] = {320, 240, 0, 0, 1.0f / 320, 1.0f / 240, 0, 0};
  // Two registers of four floats from c0 on: c0 = (320, 240, 0, 0) and c1 = (1/320, 1/240, 0, 0).
  rig.Dev->SetPixelShaderConstantF(0, c, 2);
  ASSERT_EQ(rig.Draw(constants.Get(), 1), S_OK);
  const std::uint32_t px = rig.At(rig.Target.Get(), 1, 1);
  EXPECT_NEAR(int(px >> 16 & 255), 80, 1);  // red = c0.x / 1024
  // Green is 240 / 1024 * 255 = 59.8.
  EXPECT_NEAR(int(px >> 8 & 255), 60, 1);
  // Blue is 256 / 320 * 255 = 204, which needs c1 to arrive in its own register.
  EXPECT_NEAR(int(px & 255), 204, 1);

  // Texture coordinate sets go by their semantic, not by declaration order.
  ComPtr<IDirect3DPixelShader9> second = rig.Shader(R"(sampler s0 : register(s0);
struct In { float2 b : TEXCOORD1; float2 a : TEXCOORD0; };
float4 main(In i) : COLOR { return tex2D(s0, i.b); })");
  ASSERT_TRUE(second);
  ASSERT_EQ(rig.Draw(second.Get(), 2), S_OK);
  // Set 1 runs right to left, so pixel 0 gets u = 0.875 and shows texel 3. Bound by declaration
  // order, b would take set 0 and show texel 0.
  EXPECT_EQ(rig.At(rig.Target.Get(), 0, 0) & 0xFFFFFF, rig.At(rig.Source.Get(), 3, 0) & 0xFFFFFF);
  EXPECT_EQ(rig.At(rig.Target.Get(), 3, 1) & 0xFFFFFF, rig.At(rig.Source.Get(), 0, 1) & 0xFFFFFF);

  // A chain through two targets stays on the context until it is read.
  ComPtr<IDirect3DTexture9> other;
  ASSERT_EQ(rig.Dev->CreateTexture(4, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   other.ReleaseAndGetAddressOf(), nullptr),
            S_OK);
  ASSERT_EQ(rig.Draw(invert.Get(), 1), S_OK);
  ASSERT_EQ(rig.Draw(invert.Get(), 1, rig.Target.Get(), other.Get()), S_OK);
  // Inverting twice restores the source colours. The first target is read after the second and
  // must still hold the single inversion.
  EXPECT_EQ(rig.At(other.Get(), 2, 1) & 0xFFFFFF, rig.At(rig.Source.Get(), 2, 1) & 0xFFFFFF);
  EXPECT_EQ(rig.At(rig.Target.Get(), 2, 1) & 0xFFFFFF, ~rig.At(rig.Source.Get(), 2, 1) & 0xFFFFFF);
}

TEST(PixelShaders, RefuseByteCodeOfAnotherKind) {
  TShaderRig rig;
  ASSERT_TRUE(rig.Make());
  const DWORD junk[4] = {0xFFFF0200, 0, 0, 0x0000FFFF};
  ComPtr<IDirect3DPixelShader9> ps;
  // The array goes straight to the device without a compile; the call must fail and leave the out
  // pointer null.
  const HRESULT hr = rig.Dev->CreatePixelShader(junk, ps.ReleaseAndGetAddressOf());
  EXPECT_TRUE(FAILED(hr));
  EXPECT_FALSE(ps);
}

}  // namespace
