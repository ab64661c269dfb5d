#pragma once
// The error information window ("에러 정보"): the message, the file or address and the file type
// the program detected; or an HTML page in its place.
#include "platform/vcl/ModalDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

class TErrorInfoForm : public TModalDialog<TErrorInfoForm> {
 public:
  explicit TErrorInfoForm(QWidget* owner);
  // The page covers the form. It shows the text only: it loads nothing and follows no link, so
  // callers escape the names they put into it.
  void SetHTMLString(const QString& wsHTML);
  // Shown modally; offscreen the message goes to standard error.
  int ShowReport();

  QWidget* Panel1;
  QLabel *Label8, *Label1, *Label2;
  QLineEdit *Edit1, *Edit2;
  QPushButton* Button2;
  QTextBrowser* FBrowser = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
