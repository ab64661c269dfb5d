#include "controls/dialogs/PromptShutDown.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include "controls/dialogs/ToolDialogHost.h"
#include "platform/shell/PowerOff.h"

QPointer<TPromptShutSystemForm> PromptShutSystemForm;

TPromptShutSystemForm::TPromptShutSystemForm(QWidget* owner)
    : TModalDialog<TPromptShutSystemForm>(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("PromptShutSystemForm"));
  setFixedSize(285, 123);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setGeometry(rect());
  auto* v = new QVBoxLayout(panel);
  TntLabel1 = new QLabel(QStringLiteral("10"), panel);
  TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
  TntLabel1->setAlignment(Qt::AlignCenter);
  QFont big = TntLabel1->font();
  big.setPixelSize(64);
  TntLabel1->setFont(big);
  v->addWidget(TntLabel1);
  TntButton1 = new QPushButton(QStringLiteral("취소"), panel);
  TntButton1->setObjectName(QStringLiteral("TntButton1"));
  v->addWidget(TntButton1, 0, Qt::AlignHCenter);
  connect(TntButton1, &QPushButton::clicked, this, &QDialog::reject);
  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, &TPromptShutSystemForm::Timer1Timer);
  Timer1.start();
  if (const QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
  ApplyToolLanguage(this);
  TntButton1->setFocus();
}

void TPromptShutSystemForm::Timer1Timer() {
  --FTimeLimit;
  if (FTimeLimit < 0) {
    Timer1.stop();
    done(1);
    return;
  }
  TntLabel1->setText(QString::number(FTimeLimit));
}

void ShutDownSystemWithPrompt(QWidget* owner, const std::function<void()>& closeMedia, const std::function<void()>& closeProgram) {
  if (closeMedia) closeMedia();
  if (PromptShutSystemForm) return;
  int result = 2;
  {
    TPromptShutSystemForm form(owner);
    PromptShutSystemForm = &form;
    if (ToolDialogHost) ToolDialogHost->BeforeModal();
    result = form.ShowModal();
    if (ToolDialogHost) ToolDialogHost->AfterModal();
  }
  if (result != 1) return;
  PowerOffSystem();  // a refusal is not reported: the program closes all the same
  if (closeProgram) closeProgram();
}
