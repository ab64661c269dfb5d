// The main window as the diagnostics windows' host.
#include "controls/dialogs/WideDialog.h"
#include "pipeline/diagnostics/FilterMag.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/playback/FilterPropertyPages.h"
#include "playlist/PlayListForm.h"

QStringList TMainForm::PlayListEntries() {
  QStringList entries;
  TPlayListForm* pl = PlayListForm;
  // Without a playlist window the loop ends at once and the list stays empty.
  for (int i = 0; pl && i < pl->FPlayList->GetCount(); ++i) entries << pl->FPlayList->Get(i);
  return entries;
}

// -1 stands for no playlist window.
int TMainForm::SelectedPlayListEntry() { return PlayListForm ? PlayListForm->GetPlayingIndex() : -1; }

QStringList TMainForm::PlaybackInfoLines() {
  // FillAdvInfo() delivers five results in one call; only the general lines are wanted here, the
  // others just receive their share.
  QStringList lines, videoFormat, audioFormat;
  QString video, audio;
  FillAdvInfo(lines, video, audio, videoFormat, audioFormat);
  return lines;
}

void TMainForm::DiagnosticsMessage(const QString& text) { WideShowMessage(text); }

bool TMainForm::DiagnosticsQuestion(const QString& text) {
  // Any answer other than Yes, closing the box included, counts as a no.
  return WideMessageDlg(text, mtWarning, MsgButtons({mbYes, mbNo}), 0) == ModalResultOf(mbYes);
}

HRESULT TMainForm::ShowPropertyPagesOf(QWidget* owner, IUnknown* filter) { return ShowFilterPropertyPages(owner, filter, 0); }

void TMainForm::N432Click(TMenuItem* Sender) {
  // The form lives on the stack, which works because FormShowModal() is expected to return only
  // when the window is finished with.
  TFilterMagForm form(this);
  FormShowModal(form);
  MenuClickLog(Sender ? Sender->Name : QString());
}
