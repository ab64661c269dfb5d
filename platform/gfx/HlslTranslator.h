#pragma once
// Direct3D 9 pixel-shader HLSL to GLSL: glslang's HLSL front end (DX9 compatible) to SPIR-V,
// then SPIRV-Cross to GLSL 3.30, with the register, sampler and texture-coordinate tables.
#include <string>
#include "platform/gfx/ShaderCode.h"

// Sources above this are refused before they reach the compiler.
inline constexpr std::size_t MaxShaderSource = 64 * 1024;

// False with the compiler's messages in errors.
bool TranslateHlslPixelShader(const std::string& source, const std::string& entry, const std::string& profile,
                              TShaderCode& code, std::string& errors);
