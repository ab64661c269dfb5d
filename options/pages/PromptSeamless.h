#pragma once
// The notice before several similar files open as one: the seamless page's options, without its
// container choices, with "확인" to go on and "무시" or "취소" (which also turns the joining off
// for good) to open the file alone.
#include "platform/vcl/ModalDialog.h"

class QPushButton;
class QWidget;
class TConfigHost;
class TConfigSeamlessForm;

class TPromptSeamlessForm : public TModalDialog<TPromptSeamlessForm> {
 public:
  TPromptSeamlessForm(QWidget* owner, TConfigHost* host);
  ~TPromptSeamlessForm() override;
  QWidget* Panel1;
  QPushButton *OKButton, *IgnoreButton, *CancelButton;
  TConfigSeamlessForm* Page = nullptr;

 protected:
  void done(int result) override;

 private:
  void EmbedPage();
  TConfigHost* FHost;
};
