#include "controls/dialogs/StrInput.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include "controls/dialogs/ToolDialogHost.h"

namespace {
TInputQueryHandler& handlerSlot() {
  static TInputQueryHandler handler;
  return handler;
}
}  // namespace

TStrInputForm::TStrInputForm(QWidget* owner) : TModalDialog<TStrInputForm>(owner, Qt::Tool) {
  setObjectName(QStringLiteral("StrInputForm"));
  setFixedSize(352, 101);
  setFont(QFont(QStringLiteral("굴림체"), 9));
  TntLabel1 = new QLabel(this);
  TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
  TntLabel1->setGeometry(12, 12, 329, 16);
  TntEdit1 = new QLineEdit(this);
  TntEdit1->setObjectName(QStringLiteral("TntEdit1"));
  TntEdit1->setGeometry(12, 32, 329, 22);
  Button1 = new QPushButton(QStringLiteral("확인(&O)"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(186, 66, 75, 25);
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("취소(&C)"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(266, 66, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(TntEdit1, &QLineEdit::returnPressed, this, &QDialog::accept);
  ApplyToolLanguage(this);
}

void SetInputQueryHandler(TInputQueryHandler handler) { handlerSlot() = std::move(handler); }

bool StrInputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value) {
  if (handlerSlot()) return handlerSlot()(caption, prompt, value);
  TStrInputForm form(owner ? owner : ToolDialogHost ? ToolDialogHost->MainWindowWidget() : nullptr);
  form.setWindowTitle(caption);
  form.TntLabel1->setText(prompt);
  form.TntEdit1->setText(value);
  if (const QScreen* screen = form.screen()) form.move(screen->geometry().center() - form.rect().center());
  if (ToolDialogHost) ToolDialogHost->BeforeModal();
  const int result = form.ShowModal();
  if (ToolDialogHost) ToolDialogHost->AfterModal();
  if (result != 1) return false;
  value = form.TntEdit1->text();
  return true;
}

bool StrInputQuery(const QString& caption, const QString& prompt, QString& value) {
  return StrInputQuery(nullptr, caption, prompt, value);
}
