// The pixel shaders the user chose, read from the "Shader" folder for the session's presenter: one
// file or the combination, each file's profile from its first line; and the stereo menu.
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "video/tools/ShaderFiles.h"
#include "foundation/utils/CaughtErrors.h"

void TMainForm::LoadPixelShader(const QString& Name, bool AIsApplyS3DShader) {
  try {
    ChkHdr2SdrDetect(0);
    if (!Name.isEmpty()) {
      const QStringList lines = Name == ShaderCombinationName ? FCombinePixelShader.split(u'\n') : QStringList{Name};
      QString profile;
      for (int i = 0; i < lines.size(); ++i) {
        const QString name = lines[i].trimmed();
        if (name.isEmpty()) continue;
        // Only plain file names of the folder: a list line cannot reach outside it.
        const QString text = ReadShaderFile(name);
        if (text.isEmpty()) continue;
        if (const QString named = ShaderProfileOf(text); !named.isEmpty()) profile = named;
        ApplyShader(i, text, profile.isEmpty() ? QStringLiteral("ps_2_0") : profile);
      }
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  if (AIsApplyS3DShader) FSession.ApplyS3DShader();
}

void TMainForm::PixelShaderItemClick(TMenuItem* Sender) {
  if (!Sender) return;
  FCurrentPixelShader = Sender->Hint;
  if (Sender->Tag == 0 || Sender->Hint.isEmpty()) ApplyShader(0, QString(), QString());
  LoadPixelShader(Sender->Hint, false);
  LocalTextEffect(Sender->Caption, false, false);
  MenuClickLog(Sender->Name);
}

// The stereo menu: tags 16 to 20 the view (off, side by side, top and bottom, each shown flat),
// 512 the swap, 256 to 266 the anaglyph or interlaced output.
void TMainForm::Screen3DViewMenuClick(TMenuItem* Sender) {
  if (Sender) {
    const int tag = Sender->Tag;
    if (tag >= 16 && tag <= 20) FSession.Stereo3DViewMode = tag - 16;
    else if (tag == 512) S3DFilterSwap = !S3DFilterSwap;
    else if (tag >= 256 && tag <= 266) S3DFilterType = tag - 256;
    LocalTextEffect(Sender->Caption, false, false);
    MenuClickLog(Sender->Name);
  }
  FSession.ApplyS3DShader();
}
