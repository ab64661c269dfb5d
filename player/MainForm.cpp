#include "player/MainForm.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLoggingCategory>
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/PlayerOptions.h"
#include "foundation/settings/SettingsStore.h"

Q_LOGGING_CATEGORY(lcMainForm, "rerudoza.mainform")

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MainForm"));
  resize(640, 360);
  if (!SettingsStore) CreateSettingsStore();
  BindMainFormOptionFields(this);
  FLanguageIniName = LoadInterfaceOptions();
}

TMainForm::~TMainForm() {
  BindMainFormOptionFields(nullptr);
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (FShownOnce) return;
  FShownOnce = true;
  LoadPlayerOptions(false);
  LoadSubtitleOptions();
}

void TMainForm::record(const QString& call) {
  ReceivedCalls << call;
  qCInfo(lcMainForm).noquote() << call;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // The running state goes into the option area once, however the close came.
  if (!FStateSaved) {
    FStateSaved = true;
    TStoreKeyBlock area(OptionAreaPath());
    if (area.Open()) SavePlayerState();
  }
  // The main window's close ends the program, also when it was never shown.
  event->accept();
  QCoreApplication::quit();
}
