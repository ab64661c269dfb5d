#pragma once
// A compiled pixel shader as the stand-in's byte code carries it: GLSL for the fragment stage and
// the tables that bind the Direct3D 9 registers, samplers and texture coordinates to its names.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TShaderConstant {
  std::string Name;      // the GLSL uniform ("_12.c0")
  int Register = 0;      // the first c register
  int Rows = 1;          // registers per element (4 for a 4x4 matrix)
  int Components = 4;    // 1 to 4 floats per register
  int Count = 1;         // array elements
};

struct TShaderSampler {
  std::string Name;
  int Stage = 0;
};

struct TShaderInput {
  std::string Name;
  std::string Type;      // "vec2", "vec4", ...
  int TexCoord = -1;     // the TEXCOORD index, -1 for other semantics (they read 0)
};

struct TShaderCode {
  std::string Fragment;
  std::vector<TShaderConstant> Constants;
  std::vector<TShaderSampler> Samplers;
  std::vector<TShaderInput> Inputs;
};

// The byte code: a tag, the length of the rest, the record.
std::vector<std::uint8_t> PackShaderCode(const TShaderCode& code);
// The whole length the header of byte code announces, 0 when it is not such code.
std::size_t ShaderCodeSize(const void* bytes);
// Nothing for bytes that are not a whole record of this form.
std::optional<TShaderCode> UnpackShaderCode(const void* bytes, std::size_t size);
