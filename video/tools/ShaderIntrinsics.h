#pragma once
// The editor's help list: the HLSL intrinsics, each with its signature and what it computes
// ("abs(value a)|Absolute value (per component).").
#include <QString>
#include <vector>

struct TShaderIntrinsic {
  const char* Name;
  const char* Help;
};

const std::vector<TShaderIntrinsic>& ShaderIntrinsics();
// The help as the editor shows it: the signature a statement line, the description below.
QString ShaderIntrinsicHelpText(const TShaderIntrinsic& intrinsic);
