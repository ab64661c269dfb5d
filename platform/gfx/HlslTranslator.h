#pragma once
// Direct3D 9 pixel-shader HLSL to GLSL: glslang's HLSL front end (DX9 compatible) to SPIR-V,
// then SPIRV-Cross to GLSL 3.30, with the register, sampler and texture-coordinate tables.
#include <string>
#include "platform/gfx/ShaderCode.h"

// Sources above this are refused before they reach the compiler.
inline constexpr std::size_t MaxShaderSource = 64 * 1024;
// The compiler child may take this much memory beyond what it starts with: a few lines of
// macros can expand without end.
inline constexpr std::size_t MaxShaderCompilerMemory = std::size_t(512) << 20;

// False with the compiler's messages in errors. Each source, entry and profile is translated
// once: the answer is kept for the next asking (a device reset, the next file).
bool TranslateHlslPixelShader(const std::string& source, const std::string& entry, const std::string& profile,
                              TShaderCode& code, std::string& errors);
// How many translations have run in a compiler child so far.
std::size_t HlslChildTranslations();
