#pragma once
// The shader compiler module "D3DX9sab.dll": D3DXCompileShader over the HLSL translator. Its
// byte code is the stand-in's own (ShaderCode.h), which only this platform's devices take.
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"

struct ID3DXBuffer : IUnknown {
  static constexpr GUID iid = "{8BA5FB08-5195-40E2-AC58-0D989C3A0102}"_guid;
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};
using LPD3DXBUFFER = ID3DXBuffer*;

struct D3DXMACRO {
  const char* Name;
  const char* Definition;
};

using D3DXCompileShaderFunc = HRESULT (*)(const char* pSrcData, UINT srcDataLen, const D3DXMACRO* pDefines,
                                          void* pInclude, const char* pFunctionName, const char* pProfile,
                                          DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs,
                                          void** ppConstantTable);

// The compiler's failure answer (D3DXERR_INVALIDDATA is what the library gives for bad source).
constexpr HRESULT D3DXERR_INVALIDDATA = MakeHResult(0x88760B59);

// Registers "D3DX9sab.dll" with its "D3DXCompileShader".
void RegisterShaderCompilerModule();
