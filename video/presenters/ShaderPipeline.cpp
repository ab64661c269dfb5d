// The Direct3D 9 presenter's pixel shaders: the user chain with its constants, the stereo output
// shader, the resize stage with the built-in resizers, and the compiler binding.
#include <zlib.h>
#include <cfenv>
#include <cstring>
#include <mutex>
#include "foundation/options/OptionVariables.h"
#include "platform/gfx/D3DX9.h"
#include "platform/win32/Library.h"
#include "video/presenters/Allocator9.h"

namespace {

// Slots in FVideoTexture and FVideoSurface reserved for the user chain's render targets.
constexpr std::size_t kChainFirst = 20, kChainSecond = 21;
// Valid chain indexes are 0 to 63.
constexpr int kMaxChain = 64;

// Process-wide, touched only under a presenter's lock.
D3DXCompileShaderFunc gCompile = nullptr;
// Set before the search starts, so a failed search is remembered too and the DLLs are not probed
// again.
bool gCompilerSearched = false;
std::mutex gCompilerLock;
// Zero means the clock has not started; the first frame with a user chain sets it.
DWORD gShaderClockStart = 0;
std::uint64_t gFrameCounter = 0;

// Tries D3DX9sab.dll, then the numbered libraries from 99 down to 24 without 33, and takes the
// first that exports the compile function. That library stays loaded, since the pointer kept in
// gCompile leads into it.
D3DXCompileShaderFunc compilerEntry() {
  std::lock_guard<std::mutex> l(gCompilerLock);
  if (gCompilerSearched) return gCompile;
  gCompilerSearched = true;
  std::feclearexcept(FE_ALL_EXCEPT);
  QStringList names{QStringLiteral("D3DX9sab.dll")};
  for (int n = 99; n >= 24; --n)
    if (n != 33) names << QStringLiteral("D3DX9_%1.dll").arg(n);
  for (const QString& name : names) {
    HMODULE m = LoadLibraryW(name);
    if (!m) continue;
    if (auto f = reinterpret_cast<D3DXCompileShaderFunc>(GetProcAddress(m, "D3DXCompileShader"))) return gCompile = f;
    FreeLibrary(m);
  }
  return nullptr;
}

// Shader model 2 is the lowest profile offered, so BuildStereoShader and BuildResizers check
// hasPixelShader2 before asking for it.
const char* shaderProfile(const D3DCAPS9& caps) {
  return caps.PixelShaderVersion < D3DPS_VERSION(3, 0) ? "ps_2_0" : "ps_3_0";
}

bool hasPixelShader2(const D3DCAPS9& caps) { return caps.PixelShaderVersion >= D3DPS_VERSION(2, 0); }

constexpr unsigned char kResizersPacked[] = {
#include "video/presenters/shaders/Resizers.inc"
};

// Unpacks the zlib data into a buffer of 8192 bytes, which is the upper limit for the source. A
// larger or damaged block yields an empty string; ResizerSource passes that on and CompileShader
// rejects it.
std::string inflateResizers() {
  std::string out(8192, '\0');
  uLongf size = uLongf(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, kResizersPacked, sizeof kResizersPacked) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// The layout has to match the vertex format set in DrawShaded: a transformed position followed by
// up to five coordinate pairs. The stride is the full 56 bytes even when one pair is used.
struct TVertex {
  float x, y, z, rhw;
  float t[5][2];
};

}  // namespace

// Compilation.

HRESULT TAllocator9::CompileShader(const char* entry, const std::string& source, ComPtr<IDirect3DPixelShader9>& shader,
                                   QString& err, const char* profile) {
  // Preset so that the early return below already carries its message; it is cleared once the
  // compiler and the arguments are known to be present.
  err = QStringLiteral("Cannot find D3DX9sab.dll!");
  const D3DXCompileShaderFunc compile = compilerEntry();
  if (!compile) return E_FAIL;
  if (source.empty() || !profile || !*profile) {
    err = QStringLiteral("Src or Trager invalid!");
    return E_INVALIDARG;
  }
  err.clear();
  std::feclearexcept(FE_ALL_EXCEPT);
  ID3DXBuffer *code = nullptr, *errors = nullptr;
  const HRESULT hr = compile(source.data(), UINT(source.size()), nullptr, nullptr, entry, profile, 0, &code, &errors,
                             nullptr);
  // Both buffers are attached immediately so that each return path below releases them, including
  // a failed compile that delivers just an error text.
  ComPtr<ID3DXBuffer> codeHeld, errorsHeld;
  codeHeld.Attach(code);
  errorsHeld.Attach(errors);
  if (FAILED(hr)) {
    // The length is bounded by the buffer size, so the text need not be null-terminated.
    err = errors ? QString::fromLocal8Bit(static_cast<const char*>(errors->GetBufferPointer()),
                                          int(strnlen(static_cast<const char*>(errors->GetBufferPointer()),
                                                      errors->GetBufferSize())))
                 : QString();
    if (err.isEmpty()) err = QStringLiteral("Unknown compiler error");
    return hr;
  }
  // Compiling works without a device, but creating the shader object does not; that case returns
  // E_POINTER.
  const HRESULT made =
      FD3DDev ? FD3DDev->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()),
                                           shader.ReleaseAndGetAddressOf())
              : E_POINTER;
  if (FAILED(made)) err = QStringLiteral("CreatePixelShader error!");
  return made;
}

// Compiles one entry of the user chain. Entries are set in ascending order: index 0 discards the
// old chain, and each call cuts or extends the chain to end at its index, so setting index 1 in a
// chain of three leaves two.
HRESULT TAllocator9::SetPixelShader(int index, const char* pSrcData, const char* pTarget, QString& err) {
  TBCAutoLock l(&FObjectLock);
  if (index < 0 || index >= kMaxChain) return E_INVALIDARG;
  if (index == 0) {
    FpPixelShader.clear();
    if (FD3DDev) FD3DDev->SetPixelShader(nullptr);
  }
  // Past the chain's end (a file of a combination that could not be read) the gap stays empty
  // and the chain passes over it.
  FpPixelShader.resize(std::size_t(index) + 1);
  // A failed compile leaves the entry empty but in place, so later indexes keep their positions.
  return CompileShader("main", pSrcData ? std::string(pSrcData) : std::string(), FpPixelShader[std::size_t(index)], err,
                       pTarget);
}

// Stereo output.

std::string TAllocator9::StereoShaderSource(int mode, bool swap, int tool) {
  // An empty string stands for no stereo; CompileShader refuses it.
  if (mode <= 0 || mode > 4) return {};
  std::string s =
      "sampler s0 : register(s0);\nfloat4 c0 : register(c0);\n#define width (c0.x)\n#define height (c0.y)\n"
      "float4 main(float2 tex : TEXCOORD0) : COLOR {\n";
  // T1 and T2 are the two views. Mode 1 takes them from the left and right halves and mode 2 from
  // the upper and lower ones. Modes 3 and 4 return the first view at once, stretched over the
  // output, so swap and tool have no effect there.
  switch (mode) {
    case 1: s += "float4 T1 = tex2D(s0, float2(tex.x / 2, tex.y));\nfloat4 T2 = tex2D(s0, float2(tex.x / 2 + 0.5, tex.y));\n"; break;
    case 2: s += "float4 T1 = tex2D(s0, float2(tex.x, tex.y / 2));\nfloat4 T2 = tex2D(s0, float2(tex.x, tex.y / 2 + 0.5));\n"; break;
    case 3: s += "float4 T1 = tex2D(s0, float2(tex.x / 2, tex.y));\nfloat4 T2 = T1;\nreturn T1;\n"; break;
    default: s += "float4 T1 = tex2D(s0, float2(tex.x, tex.y / 2));\nfloat4 T2 = T1;\nreturn T1;\n"; break;
  }
  if (swap) s += "float4 T = T1; T1 = T2; T2 = T;\n";
  s += "#define Y(T) (0.299 * T.r + 0.587 * T.g + 0.114 * T.b)\n";
  // Selects how the two views are merged into one colour: the lower tools feed different channels
  // from each view, and the last two interleave them.
  switch (tool) {
    case 0: s += "return float4(Y(T1), Y(T2), Y(T2), 0);"; break;
    case 1: s += "return float4(Y(T1), 0, Y(T2), 0);"; break;
    case 2: s += "return float4(Y(T1), Y(T2), 0, 0);"; break;
    case 3: s += "return float4(T1.r, T2.g, T2.b, 0);"; break;
    case 4:
      s += "float r = 0.4561000 * T1.r + 0.5004840 * T1.g + 0.17638100 * T1.b - 0.0434706 * T2.r - 0.0879388 * T2.g - 0.00155529 * T2.b;\n"
           "float g = -0.0400822 * T1.r - 0.0378246 * T1.g - 0.01575890 * T1.b + 0.3784760 * T2.r + 0.7336400 * T2.g - 0.01845030 * T2.b;\n"
           "float b = -0.0152161 * T1.r - 0.0205971 * T1.g - 0.00546856 * T1.b - 0.0721527 * T2.r - 0.1129610 * T2.g + 1.22640000 * T2.b;\n"
           "return float4(clamp(r, 0, 255), clamp(g, 0, 255), clamp(b, 0, 255), 0);";
      break;
    case 5: s += "return float4(Y(T1), T2.g, T2.b, 0);"; break;
    case 6: s += "return float4(Y(T1), Y(T1), Y(T2), 0);"; break;
    case 7: s += "return float4(T1.r, T1.g, T2.b, 0);"; break;
    case 8: s += "return float4(T1.r, T1.g, Y(T2), 0);"; break;
    // Alternates by output row, which is why c0 has to hold the destination size. At height 1080,
    // row 0 has its centre at 0.5 / 1080, below 1 / 1080, and shows T2; row 1 at 1.5 / 1080 shows
    // T1. The next tool does the same by column, starting with T1.
    case 9: s += "return float4(fmod(tex.y, 2 / height) < 1 / height ? T2.rgb : T1.rgb, 0);"; break;
    default: s += "return float4(fmod(tex.x, 2 / width) < 1 / width ? T1.rgb : T2.rgb, 0);"; break;
  }
  return s + "\n}";
}

// Leaves the shader empty when stereo is off, the device lacks shader model 2 or compilation
// fails; drawing then takes the normal resize path.
void TAllocator9::BuildStereoShader() {
  FS3DPixelShader.Reset();
  if (FS3DTextureMode <= 0 || !hasPixelShader2(Fdevcaps)) return;
  QString err;
  if (FAILED(CompileShader("main", StereoShaderSource(FS3DTextureMode, FS3DTextureSwap, FS3DTextureTool),
                           FS3DPixelShader, err, shaderProfile(Fdevcaps))))
    FS3DPixelShader.Reset();
}

HRESULT TAllocator9::SetS3DShader(int mode, bool swap, int tool) {
  if (mode < 0 || mode > 4 || tool < 0 || tool > 10) return E_INVALIDARG;
  TBCAutoLock l(&FObjectLock);
  // The settings are stored even when no video texture exists yet, so a later BuildStereoShader
  // finds them.
  FS3DTextureMode = mode, FS3DTextureSwap = swap, FS3DTextureTool = tool;
  FS3DPixelShader.Reset();
  if (!FVideoTexture[0]) return S_OK;
  BuildStereoShader();
  return FS3DPixelShader ? S_OK : E_FAIL;
}

// Resizers.

std::string TAllocator9::ResizerSource(int mode) {
  // Unpacked once, on the first call, and shared from then on.
  static const std::string source = inflateResizers();
  static const char* values[] = {"(0)", "(-0.60)", "(-0.751)", "(-1.00)"};
  // The bounds also protect the table index below: mode 2 uses entry 0 and mode 5 entry 3, so mode
  // 4 puts (-0.751) wherever the token stands.
  if (mode < 2 || mode > 5 || source.empty()) return {};
  std::string s = source;
  const std::string token = "_SET_VAL_";
  for (std::size_t at = s.find(token); at != std::string::npos; at = s.find(token, at))
    s.replace(at, token.size(), values[mode - 2]);
  return s;
}

// Builds the shaders for the current FResizerMode: slot 0 for mode 2, otherwise slot 1 for
// one-pass and slot 2 for two-pass bicubic. A slot that fails to compile stays empty, and the
// drawing code picks another path.
void TAllocator9::BuildResizers() {
  for (auto& r : FResizer) r.Reset();
  if (!hasPixelShader2(Fdevcaps)) return;
  const std::string source = ResizerSource(FResizerMode);
  QString err;
  if (FResizerMode == 2) {
    CompileShader("main_bilinear", source, FResizer[0], err, shaderProfile(Fdevcaps));
  } else {
    CompileShader("main_bicubic1pass", source, FResizer[1], err, shaderProfile(Fdevcaps));
    CompileShader("main_bicubic2pass", source, FResizer[2], err, shaderProfile(Fdevcaps));
  }
}

void TAllocator9::ReleaseShaders() {
  // Noted before the chain is cleared, because the compiled shaders are lost here and the flag is
  // what records that there were any.
  if (!FpPixelShader.empty()) FReInitPixelShader = true;
  FpPixelShader.clear();
  FS3DPixelShader.Reset();
  FS3DTexture.Reset();
  FS3DSurface.Reset();
  for (auto& r : FResizer) r.Reset();
  FResizerBicubic1stPass.Reset();
  // Matches no selectable mode, so the next resize in a mode above 1 rebuilds the shaders.
  // Resetting FIsBicubic likewise allows the intermediate texture to be created again.
  FResizerMode = -1;
  FIsBicubic = false;
}

// Drawing.

void TAllocator9::DrawShaded(int mode, const RECT& dst, IDirect3DTexture9* texture, D3DTEXTUREFILTERTYPE filter,
                             IDirect3DPixelShader9* shader) {
  // Draws one textured quad. Mode 0 covers the whole texture for the user chain, 1 is a plain quad
  // for stereo, 2 is bilinear, 3 is one-pass bicubic, and 4 and 5 are the horizontal and vertical
  // bicubic passes. A missing or empty texture draws nothing, which also keeps the divisions by
  // its size valid.
  D3DSURFACE_DESC desc{};
  if (!texture || FAILED(texture->GetLevelDesc(0, &desc)) || !desc.Width || !desc.Height) return;
  IDirect3DDevice9* dev = FD3DDev.Get();
  const float W = float(desc.Width), H = float(desc.Height), dx = 1 / W, dy = 1 / H;
  float x0 = float(dst.left), y0 = float(dst.top), x1 = float(dst.right), y1 = float(dst.bottom);
  if (mode == 0) x0 = 0, y0 = 0, x1 = W, y1 = H;
  // The first pass changes the width alone: 1280x720 going to 1920x1080 is drawn as 1920x720, and
  // the second pass stretches the height.
  if (mode == 4) x0 = 0, y0 = 0, x1 = float(dst.right - dst.left), y1 = H;
  // The second pass reads the intermediate: its size in place of the picture's.
  D3DSURFACE_DESC inter{};
  if (mode == 5 && FResizerBicubic1stPass) FResizerBicubic1stPass->GetLevelDesc(0, &inter);
  const float Wp = float(inter.Width), Hp = float(inter.Height);
  int sets = 1;
  TVertex v[4];
  const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    const float u = corner[i][0], w = corner[i][1];
    TVertex& p = v[i];
    // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
    // with pixels. Equal rhw values on all corners keep the interpolation linear.
    p = {x0 + (x1 - x0) * u - 0.5f, y0 + (y1 - y0) * w - 0.5f, 0.5f, 2.0f, {}};
    auto set = [&](int k, float a, float b) { p.t[k][0] = a, p.t[k][1] = b; };
    switch (mode) {
      case 2:
        // Sets 0 to 3 address the four neighbouring texels, and set 4 carries the position in
        // texels, whose fraction can serve as the blend weight.
        sets = 5;
        set(0, u - dx / 2, w - dy / 2), set(1, u + dx - dx / 2, w - dy / 2), set(2, u - dx / 2, w + dy - dy / 2);
        set(3, u + dx - dx / 2, w + dy - dy / 2), set(4, u * W - 0.5f, w * H - 0.5f);
        break;
      case 3:
        sets = 2;
        set(0, u - dx / 2, w - dy / 2), set(1, u * W - 0.5f, w * H - 0.5f);
        break;
      case 4:
        sets = 5;
        // The four taps lie at -1.5, -0.5, 0.5 and 1.5 texels from the position along x.
        for (int k = 0; k < 4; ++k) set(k, u + (k - 1) * dx - dx / 2, w);
        set(4, u * W - 0.5f, -0.5f);
        break;
      case 5: {
        sets = 5;
        // The picture may fill just part of the intermediate: a 1920-wide result in a 2048-wide
        // texture ends at u = 0.9375.
        const float uu = u * float(dst.right - dst.left) / Wp, vv = w * H / Hp, dyp = 1 / Hp;
        for (int k = 0; k < 4; ++k) set(k, uu, vv + (k - 1) * dyp - dyp / 2);
        set(4, w * H - 0.5f, -0.5f);
        break;
      }
      default: set(0, u, w); break;
    }
  }
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetRenderState(D3DRS_ZENABLE, FALSE);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // With five coordinate sets the same texture is bound to four samplers, one per tap; the fifth
  // set is a position and needs none.
  const int stages = sets == 5 ? 4 : 1;
  for (int s = 0; s < stages; ++s) {
    for (DWORD f : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER}) dev->SetSamplerState(DWORD(s), f, filter);
    // Taps beyond the border repeat the edge texel instead of wrapping to the opposite side.
    dev->SetSamplerState(DWORD(s), D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetSamplerState(DWORD(s), D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    dev->SetTexture(DWORD(s), texture);
  }
  if (mode == 3) {
    // Four registers: the texture size, the texel size, then one-texel steps along x and along y.
    const float c[16] = {W, H, 0, 0, dx, dy, 0, 0, dx, 0, 0, 0, 0, dy, 0, 0};
    dev->SetPixelShaderConstantF(0, c, 4);
  }
  dev->SetPixelShader(shader);
  dev->SetFVF(D3DFVF_XYZRHW | DWORD(sets) << D3DFVF_TEXCOUNT_SHIFT);
  // Opens its own scene, so it has to be called outside one; otherwise BeginScene fails and
  // nothing is drawn.
  if (SUCCEEDED(dev->BeginScene())) {
    dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TVertex));
    dev->EndScene();
  }
  // Unbound because the texture may be the render target of the next pass.
  for (int s = 0; s < stages; ++s) dev->SetTexture(DWORD(s), nullptr);
  dev->SetPixelShader(nullptr);
}

HRESULT TAllocator9::DrawVideoThroughShaders(IDirect3DTexture9* texture, const RECT& src, const RECT& dst,
                                             D3DTEXTUREFILTERTYPE filter) {
  // Runs the picture through the user chain, then either the resizer or the stereo shader. The
  // variable picture follows the latest result, so a stage that does not run passes its input on.
  IDirect3DDevice9* dev = FD3DDev.Get();
  const D3DFORMAT format = FTextureType ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
  IDirect3DTexture9* picture = texture;
  float z = 0, w = 0;

  // 1. The user chain, alternating between targets 20 and 21.
  if (!FpPixelShader.empty() && FpPixelShader[0]) {
    for (std::size_t slot : {kChainFirst, kChainSecond}) {
      // A chain of one entry never reaches the second target, so that texture is not created.
      if (slot == kChainSecond && FpPixelShader.size() < 2) break;
      if (FVideoTexture[slot]) continue;
      HRESULT hr = dev->CreateTexture(UINT(FVideoWidth), UINT(FVideoHeight), 1, D3DUSAGE_RENDERTARGET, format,
                                      D3DPOOL_DEFAULT, FVideoTexture[slot].ReleaseAndGetAddressOf(), nullptr);
      if (SUCCEEDED(hr)) hr = FVideoTexture[slot]->GetSurfaceLevel(0, FVideoSurface[slot].ReleaseAndGetAddressOf());
      if (FAILED(hr)) {
        // Dropping the texture when its surface is unavailable makes the next frame try again,
        // since an existing texture counts as ready.
        FVideoTexture[slot].Reset();
        return hr;
      }
    }
    const DWORD now = PresenterTickCount();
    if (gShaderClockStart == 0) gShaderClockStart = now;
    // Unsigned subtraction stays correct when the tick counter wraps.
    const DWORD elapsed = now - gShaderClockStart;
    if (elapsed > 599999) gShaderClockStart = now;  // this frame still sees the whole time
    // The frame number and the seconds are also passed to the stereo shader in step 4; without a
    // user chain both remain 0 there.
    z = float(gFrameCounter++), w = float(elapsed) / 1000;
    // The first register holds size, frame number and seconds, the second the size of one texel.
    const float c[8] = {float(FVideoWidth), float(FVideoHeight), z, w,
                        1.0f / float(FVideoWidth), 1.0f / float(FVideoHeight), 0, 0};
    dev->SetPixelShaderConstantF(0, c, 2);
    ComPtr<IDirect3DSurface9> remembered;
    dev->GetRenderTarget(0, remembered.ReleaseAndGetAddressOf());
    std::size_t next = kChainFirst;
    for (const auto& shader : FpPixelShader) {
      // Skipping an entry leaves the target unswapped. With three compiled shaders the picture
      // goes to 20, 21 and 20 again, so after the first pass a shader reads one target while
      // writing the other.
      if (!shader) continue;
      dev->SetRenderTarget(0, FVideoSurface[next].Get());
      DrawShaded(0, dst, picture, filter, shader.Get());
      picture = FVideoTexture[next].Get();
      next = next == kChainFirst ? kChainSecond : kChainFirst;
    }
    dev->SetRenderTarget(0, remembered.Get());
    dev->SetPixelShader(nullptr);
  }

  // 2. The stereo target; without it the stereo shader goes for this device.
  ComPtr<IDirect3DSurface9> beforeStereo;
  if (FS3DPixelShader && !FS3DSurface) {
    // The target is as wide as the display mode, within the device's limit, and is kept for later
    // frames.
    const UINT width = std::min<UINT>(Fdm.Width, Fdevcaps.MaxTextureWidth);
    if (FAILED(dev->CreateTexture(width, UINT(FVideoHeight), 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                  FS3DTexture.ReleaseAndGetAddressOf(), nullptr)) ||
        FAILED(FS3DTexture->GetSurfaceLevel(0, FS3DSurface.ReleaseAndGetAddressOf()))) {
      FS3DTexture.Reset();
      FS3DSurface.Reset();
      FS3DPixelShader.Reset();
    }
  }
  if (FS3DPixelShader) {
    dev->GetRenderTarget(0, beforeStereo.ReleaseAndGetAddressOf());
    dev->SetRenderTarget(0, FS3DSurface.Get());
  }

  // 3. The resize. What it would draw into the stereo target is never shown (the stereo pass
  // reads the chain's picture), so with a stereo shader it is skipped.
  if (!FS3DPixelShader) {
    // Any differing edge counts, so a picture that is merely moved also goes through the resizer.
    const bool resized = !(src.left == dst.left && src.top == dst.top && src.right == dst.right && src.bottom == dst.bottom);
    const int mode = VMR9ResizerMode;
    if (resized && mode > 1) {
      if (mode != FResizerMode) {
        // Recorded before building, so a mode whose shaders fail to compile is not compiled again
        // on each frame.
        FResizerMode = mode;
        BuildResizers();
      }
      if (mode > 2 && !FIsBicubic) {
        // Set before the attempt, so a failed creation is not repeated until ReleaseShaders resets
        // it.
        FIsBicubic = true;
        // At least 2048 wide where the device allows: a 1920 display gets 2048, a 3840 one gets
        // 3840.
        const UINT width = std::min<UINT>(std::max<UINT>(Fdm.Width, 2048), Fdevcaps.MaxTextureWidth);
        if (FAILED(dev->CreateTexture(width, UINT(FVideoHeight), 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                      FResizerBicubic1stPass.ReleaseAndGetAddressOf(), nullptr)))
          FResizerBicubic1stPass.Reset();
      }
    }
    D3DSURFACE_DESC drawn{}, inter{};
    picture->GetLevelDesc(0, &drawn);
    if (FResizerBicubic1stPass) FResizerBicubic1stPass->GetLevelDesc(0, &inter);
    // The choices run from the selected quality downwards: two-pass bicubic needs its shader and
    // an intermediate large enough for the result, one-pass bicubic needs its shader alone, and
    // DrawTexture handles what is left, including unresized pictures.
    if (resized && mode == 2 && FResizer[0]) {
      DrawShaded(2, dst, picture, D3DTEXF_POINT, FResizer[0].Get());
    } else if (resized && mode > 2 && FResizer[2] && FResizerBicubic1stPass &&
               LONG(inter.Width) >= dst.right - dst.left && inter.Height >= drawn.Height) {
      ComPtr<IDirect3DSurface9> target, pass;
      dev->GetRenderTarget(0, target.ReleaseAndGetAddressOf());
      FResizerBicubic1stPass->GetSurfaceLevel(0, pass.ReleaseAndGetAddressOf());
      dev->SetRenderTarget(0, pass.Get());
      // One shader serves both passes, because DrawShaded puts the taps of either axis into the
      // same coordinate sets. Point filtering leaves the weighting to the shader.
      DrawShaded(4, dst, picture, D3DTEXF_POINT, FResizer[2].Get());
      dev->SetRenderTarget(0, target.Get());
      DrawShaded(5, dst, FResizerBicubic1stPass.Get(), D3DTEXF_POINT, FResizer[2].Get());
    } else if (resized && mode > 2 && FResizer[1]) {
      DrawShaded(3, dst, picture, D3DTEXF_POINT, FResizer[1].Get());
    } else {
      DrawTexture(src, dst, 255, 1, filter, false, true, picture);
    }
    dev->SetPixelShader(nullptr);
  }

  // 4. The stereo output over the destination, from the chain's picture.
  if (FS3DPixelShader) {
    const float dw = float(dst.right - dst.left), dh = float(dst.bottom - dst.top);
    // The size is that of the destination, as the interleaving tools count output lines; an empty
    // rectangle gives 0 instead of a division by zero.
    const float c[8] = {dw, dh, z, w, dw > 0 ? 1 / dw : 0, dh > 0 ? 1 / dh : 0, 0, 0};
    dev->SetPixelShaderConstantF(0, c, 2);
    // The original target has to be back before this pass, or the result would land in the stereo
    // texture.
    dev->SetRenderTarget(0, beforeStereo.Get());
    DrawShaded(1, dst, picture, filter, FS3DPixelShader.Get());
  }
  return S_OK;
}
