/*
 * Runs a fixed-size modal notice around a live TConfigSeamlessForm set into Panel1. The
 * constructor makes the three buttons, embeds and loads the page, then translates the whole.
 * Closing goes through done(), which saves the page's options and deletes it whatever the result,
 * so even a refusal keeps what was changed on the page.
 */
#include "options/pages/PromptSeamless.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include "options/ConfigHost.h"
#include "options/pages/ConfigSeamlessForm.h"

TPromptSeamlessForm::TPromptSeamlessForm(QWidget* owner, TConfigHost* host)
    : TModalDialog<TPromptSeamlessForm>(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), FHost(host) {
  setObjectName(QStringLiteral("PromptSeamlessForm"));
  setWindowTitle(QStringLiteral("알림"));
  setFixedSize(398, 401);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 0, width(), height() - 30);
  auto button = [this](const char* name, const QString& caption, int x) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, height() - 30, 75, 25);
    return b;
  };
  // With a width of 398 the three start at x = 158, 238 and 318; 75 wide on an 80 step, they leave
  // gaps of 5.
  OKButton = button("OKButton", QStringLiteral("확인"), width() - 3 * 80);
  IgnoreButton = button("IgnoreButton", QStringLiteral("무시"), width() - 2 * 80);
  CancelButton = button("CancelButton", QStringLiteral("취소"), width() - 80);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(IgnoreButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    // Never join from now on: the page's condition becomes "사용하지 않습니다.".
    if (Page) Page->TntComboBox1->setCurrentIndex(3);
    reject();
  });
  EmbedPage();
  if (FHost) FHost->TranslateForm(this);
  OKButton->setFocus();
}

// Page is null once done() has run, so this delete matters only for a dialog destroyed without
// being closed.
TPromptSeamlessForm::~TPromptSeamlessForm() { delete Page; }

void TPromptSeamlessForm::EmbedPage() {
  Page = new TConfigSeamlessForm(Panel1, FHost);
  Page->setGeometry(8, 8, width() - 16, height() - 30);
  Page->MainPageControl->setTabText(0, windowTitle());
  Page->MainPageControl->tabBar()->hide();
  Page->LoadOption();
  for (QCheckBox* c : Page->FileTypeChecks) {
    c->hide();
    c->setEnabled(false);
  }
  Page->Bevel1->hide();
  Page->Bevel1->setEnabled(false);
  Page->Tag = -1;
  Page->show();
  // The group ends where the line was; the page ends just below it.
  for (QWidget* w = Page->GroupBox1; w && w != Page; w = w->parentWidget())
    if (w->layout()) w->layout()->activate();
  // The layouts must have placed their widgets before mapTo() is asked for the group's top;
  // otherwise the height would come from stale positions.
  if (Page->layout()) Page->layout()->activate();
  const int groupTop = Page->GroupBox1->mapTo(Page, QPoint(0, 0)).y();
  Page->resize(Page->width(), groupTop + Page->GroupBox1->sizeHint().height() + 19);
}

void TPromptSeamlessForm::done(int result) {
  if (Page) {
    // Saved before the page is deleted and for each result; this is also what stores the choice
    // CancelButton makes just before reject().
    Page->SaveOption();
    delete Page;
    Page = nullptr;
  }
  TModalDialog<TPromptSeamlessForm>::done(result);
}
