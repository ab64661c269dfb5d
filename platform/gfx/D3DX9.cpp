/*
 * Offers a D3DXCompileShader that translates HLSL pixel shader source and packs the result as byte
 * code. Code and error messages both go back as ID3DXBuffer objects, each owned by the caller.
 * Registering the module makes the function available by name.
 */
#include "platform/gfx/D3DX9.h"

#include <cstring>
#include <vector>
#include "platform/com/ComObject.h"
#include "platform/gfx/HlslTranslator.h"
#include "platform/win32/Library.h"

namespace {

class TBuffer final : public TComObject<TBCUnknown, ID3DXBuffer> {
 public:
  std::vector<std::uint8_t> FBytes;
  void* GetBufferPointer() override { return FBytes.data(); }
  DWORD GetBufferSize() override { return DWORD(FBytes.size()); }
};

// Copies the bytes, so the buffer does not depend on the source staying alive. Gives null when the
// object cannot be made.
ID3DXBuffer* makeBuffer(const void* data, std::size_t size) {
  auto b = MakeComObject<ID3DXBuffer, TBuffer>();
  if (!b) return nullptr;
  auto& bytes = static_cast<TBuffer*>(b.Get())->FBytes;
  bytes.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
  return b.Detach();
}

HRESULT CompileShaderStandIn(const char* src, UINT len, const D3DXMACRO* defines, void*, const char* function,
                             const char* profile, DWORD, LPD3DXBUFFER* shader, LPD3DXBUFFER* errors, void** table) {
  // Cleared before the checks, so a failing call leaves no stale pointers behind.
  if (shader) *shader = nullptr;
  if (errors) *errors = nullptr;
  if (table) *table = nullptr;
  auto fail = [&](const std::string& text, HRESULT hr) {
    // The library's messages end in a NUL.
    if (errors) *errors = makeBuffer(text.c_str(), text.size() + 1);
    return hr;
  };
  if (!src || !function || !profile || !shader) return E_INVALIDARG;
  // A macro list ends with an entry whose Name is null, so an empty list is accepted.
  if (defines && defines->Name) return fail("Macros are not supported", E_NOTIMPL);
  if (len > MaxShaderSource) return fail("The shader source is larger than 64 KiB", E_INVALIDARG);
  TShaderCode code;
  std::string messages;
  // strnlen stops at a NUL within len, so a source passed with its terminator counted gives the
  // same text.
  if (!TranslateHlslPixelShader(std::string(src, strnlen(src, len)), function, profile, code, messages))
    return fail(messages, D3DXERR_INVALIDDATA);
  const std::vector<std::uint8_t> bytes = PackShaderCode(code);
  *shader = makeBuffer(bytes.data(), bytes.size());
  return *shader ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

void RegisterShaderCompilerModule() {
  RegisterVirtualModule(QStringLiteral("D3DX9sab.dll"), {{"D3DXCompileShader", ExportAddress(&CompileShaderStandIn)}});
}
