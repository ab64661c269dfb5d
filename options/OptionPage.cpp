#include "options/OptionPage.h"
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/general/WindowHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "options/ConfigHost.h"
#include "options/PageFit.h"

namespace {
constexpr UINT MsgRefreshCaption = 0x888;
}  // namespace

TBaseConfigForm::TBaseConfigForm(QWidget* owner, TConfigHost* host, const QString& formName)
    : QWidget(owner), FHost(host) {
  setObjectName(formName);
  setProperty("IsForm", true);  // a form of its own inside the window: its texts have their section
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A page taller than the window's page host scrolls instead of squeezing its rows.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  layout->addWidget(scroll);
  MainPageControl = new TXPPageControl(scroll);
  MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
  MainTabSheet = new QWidget(MainPageControl);
  MainTabSheet->setObjectName(QStringLiteral("MainTabSheet"));
  MainPageControl->addTab(MainTabSheet, QString());
  scroll->setWidget(MainPageControl);
  // The area active now, whatever set becomes active while the page lives.
  FSrcRegKey = FDstRegKey = OptionAreaPath();
}

void TBaseConfigForm::FormCreate() {
  FIsFirst = true;
  FIsLoading = false;
  if (FHost) FHost->TranslateForm(this);
}

void TBaseConfigForm::LoadOption() {}
void TBaseConfigForm::SaveOption() {}

void TBaseConfigForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TBaseConfigForm::FormShow() {
  FIsLoading = true;
  if (FIsFirst) {
    if (FHost) FHost->CommonShowStep(this);
    try {
      LoadOption();
    } catch (...) {
    }
    // After the load, which fills some of the lists.
    FitPage(this);
    try {
      TStoreKeyBlock key(FSrcRegKey, true);
      if (key.Open()) {
        const int tab = ReadOptionInteger(objectName(), 0);
        if (tab >= 0 && tab < MainPageControl->count()) MainPageControl->setCurrentIndex(tab);
      }
    } catch (...) {
    }
  }
  FIsLoading = false;
  FIsFirst = false;
}

void TBaseConfigForm::LastProcess() {
  FIsLoading = true;
  try {
    TStoreKeyBlock key(FSrcRegKey, true);
    if (key.Open()) SettingsStore->WriteInteger(objectName(), MainPageControl->currentIndex());
  } catch (...) {
  }
}

void TBaseConfigForm::RefreshCaption(bool Force) {
  if (FIsLoading || !FHost) return;
  PostMessageOnce(FHost->MessageWindow(), MsgRefreshCaption, Force ? 1 : 0, 0);
}
