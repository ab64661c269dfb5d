// The menu items that open a tool window: the pan & scan preset editor, the essential-files window,
// the stream recorder and the file information window.
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/window/EssFileMagForm.h"
#include "pipeline/diagnostics/FileInfoForm.h"
#include "player/ui/window/PanScanPresetForm.h"
#include "player/ui/window/TPWriteForm.h"
#include "capture/TPWriteFilter.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "playlist/PlayListForm.h"
#include "sources/winamp/WinampServices.h"

void TMainForm::N31Click(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QString();
  TPanScanPresetForm form(this, IdentityKeyPath() + QStringLiteral("\\PanScanList"));
  LoadLanguage(&form);
  form.OnApply = [this](int x, int y, int w, int h) { ScreenSizeCtrl(x, y, w, h, true); };
  form.OnCurrent = [this] { return std::array<int, 4>{FPanDx, FPanDy, FPanDw, FPanDh}; };
  form.LoadPresets();
  FormShowModal(form);
  form.SavePresets();
  // The preset menu lists the edited presets at its next opening.
  FMenuSettings.Refresh();
  MenuStateDirty = true;
  MenuClickLog(name);
}

void TMainForm::ESSFileMagMenuClick(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QString();
  TEssFileMagForm form(this);
  LoadLanguage(&form);
  FormShowModal(form);
  MenuClickLog(name);
}

// The recorder window stays once made; it records what the playing graph's recorder receives.
void TMainForm::PPS1Click(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QString();
  if (!TPWriteForm) {
    new TTPWriteForm(this, [this]() -> TTPWriteFilter* {
      if (!FSession.FMediaGraphBuilder) return nullptr;
      ComPtr<IBaseFilter> f = FindFilterByCLSID(FSession.FMediaGraphBuilder.Get(), CLSID_TPWriteFilter);
      return f ? dynamic_cast<TTPWriteFilter*>(f.Get()) : nullptr;
    });
    LoadLanguage(TPWriteForm);
  }
  TPWriteForm->show();
  TPWriteForm->raise();
  MenuClickLog(name);
}

void TMainForm::StopStreamRecording() {
  if (TPWriteForm && TPWriteForm->isVisible()) TPWriteForm->StopRecording();
}

void TMainForm::FileInfoMenuClick(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QString();
  if (FileInfoForm) FileInfoForm->close();
  else ShowFileInfo(0);
  MenuClickLog(name);
}

void TMainForm::ToggleFileInfo(int row) {
  if (FileInfoForm) FileInfoForm->close();
  else ShowFileInfo(row + 1);
}

bool TMainForm::WinampInfoBox(const QString& file) { return ::WinampInfoBox(file, FSession.FHandle); }

// Tag 0: the current file first; 1 + n: the playlist's entry n.
void TMainForm::ShowFileInfo(int Tag) {
  if (!FileInfoForm) new TFileInfoForm(this);
  LoadLanguage(FileInfoForm);
  FileInfoForm->Fill(Tag, PlayListEntries(), CurrentMediaInfoFile);
  FileInfoForm->show();
  FileInfoForm->raise();
}
