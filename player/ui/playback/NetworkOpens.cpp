// Opening network media: a typed address, an FTP file, and the media addresses of web pages.
#include <QApplication>
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/playback/WindowMessages.h"
#include "player/ui/window/NetworkOpenForms.h"
#include "playlist/window/URLInputForm.h"
#include "platform/win32/messages/WindowMessages.h"
#include "playlist/PlayListForm.h"

void TMainForm::BeforeModal() {
  FModalReturnTo = QApplication::activeWindow();
  if (FIsHideMouse) {
    FIsHideMouse = false;
    if (MainPanel) MainPanel->unsetCursor();
  }
  activateWindow();
}

void TMainForm::AfterModal() {
  if (FModalReturnTo) FModalReturnTo->activateWindow();
  FModalReturnTo = nullptr;
  MenuStateDirty = true;
}

void TMainForm::URLOpenMenuClick(TMenuItem* Sender) {
  const QString senderName = Sender ? Sender->Name : QString();
  int result = 2;
  QString address;
  {
    TURLInputForm form(this);
    LoadLanguage(&form);
    result = FormShowModal(form);
    address = form.ComboBox1->currentText().trimmed();
  }
  if (result == 1 && !address.isEmpty()) {
    if (PlayListForm) {
      PlayListForm->FPlayList->BeginUpdate();
      PlayListForm->SwitchDefaultAlbum();
      PlayListForm->FPlayList->Clear();
      PlayListForm->AddFileToList(address, QString(), -1, 0);
      PlayListForm->FPlayList->EndUpdate();
    }
    FOpenDialogFileName = address;
    FSession.FHiddenURL = false;
    PostMessage(FSession.FHandle, MsgMainWindowRequest, 1, 0);
  } else if (result == TURLInputForm::ResultOpenFile) {
    if (TMenuItem* open = MenuItem(QStringLiteral("FileOpenMenu"))) open->Click();
  }
  MenuClickLog(senderName);
}

void TMainForm::FTPOpenMenuClick(TMenuItem* Sender) {
  if (!FFTPOpenForm) {
    FFTPOpenForm = new TFTPOpenForm(this);
    QObject::connect(FFTPOpenForm, &QDialog::accepted, this, [this] {
      const QString address = FFTPOpenForm->Address();
      if (!address.isEmpty()) OpenAsNewPlaylist(address, 0);
    });
  }
  // It opens over the main window, as the dialogs do.
  if (!FFTPOpenForm->isVisible()) {
    FFTPOpenForm->adjustSize();
    FFTPOpenForm->move(frameGeometry().center() - QPoint(FFTPOpenForm->width() / 2, FFTPOpenForm->height() / 2));
  }
  FFTPOpenForm->show();
  FFTPOpenForm->raise();
  MenuClickLog(Sender ? Sender->Name : QString());
}

void TMainForm::IEOpenMenuClick(TMenuItem* Sender) {
  const QString senderName = Sender ? Sender->Name : QString();
  QStringList chosen;
  {
    TIEMediaForm form(this);
    if (FormShowModal(form) == 1) chosen = form.Checked();
  }
  if (!chosen.isEmpty()) {
    TMyWideStrings list;
    for (const QString& a : chosen) list.Add(a);
    PlayFileList(list, chosen.front());
  }
  MenuClickLog(senderName);
}
