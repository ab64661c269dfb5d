#pragma once
// What the shader editor and the combination dialog need of the main window: its shader state
// and the two operations that apply shaders to the playing picture.
#include <QString>

class QObject;

class TShaderHost {
 public:
  virtual ~TShaderHost() = default;
  // The active shader file, "_*ShaderCombine*_" for the combination, or empty.
  virtual QString& CurrentPixelShader() = 0;
  // The combination: shader file names, one a line.
  virtual QString& CombinePixelShader() = 0;
  // One source into a shader slot (no source clears it); the compiler's text or "OK!".
  virtual QString ApplyShader(int index, const QString& source, const QString& profile) = 0;
  virtual void LoadPixelShader(const QString& name, bool stereo) = 0;
  virtual void LoadLanguage(QObject* form) = 0;
};
