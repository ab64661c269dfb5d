#include "player/MainForm.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMainForm, "rerudoza.mainform")

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MainForm"));
  resize(640, 360);
}

TMainForm::~TMainForm() {
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::record(const QString& call) {
  ReceivedCalls << call;
  qCInfo(lcMainForm).noquote() << call;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // The main window's close ends the program, also when it was never shown.
  event->accept();
  QCoreApplication::quit();
}
