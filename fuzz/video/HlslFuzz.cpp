// Shader byte code as the devices read it (CreatePixelShader takes whatever a module hands it),
// and, for inputs whose first byte is odd, pixel-shader source through the translator. The HLSL
// front end crashes on some sources; the translator runs it in a child process, so run this
// target with -handle_segv=0 and ASAN_OPTIONS=handle_segv=0 to see only this process's faults.
#include <cstddef>
#include <cstdint>
#include <string>
#include "platform/gfx/HlslTranslator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t* rest = data + 1;
  const std::size_t length = size - 1;
  if (!(data[0] & 1)) {
    const std::size_t announced = ShaderCodeSize(length >= 8 ? rest : nullptr);
    if (announced && announced <= length) UnpackShaderCode(rest, announced);
    UnpackShaderCode(rest, length);
    return 0;
  }
  static const char* profiles[] = {"ps_2_0", "ps_3_0", "ps_1_4", "ps_2_a"};
  TShaderCode code;
  std::string errors;
  if (!TranslateHlslPixelShader(std::string(reinterpret_cast<const char*>(rest), length), "main",
                                profiles[(data[0] >> 1) & 3], code, errors))
    return 0;
  const std::vector<std::uint8_t> bytes = PackShaderCode(code);
  const auto back = UnpackShaderCode(bytes.data(), bytes.size());
  if (!back || back->Fragment != code.Fragment || back->Constants.size() != code.Constants.size()) __builtin_trap();
  return 0;
}
