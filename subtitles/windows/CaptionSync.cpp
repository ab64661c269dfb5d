/*
 * Edits subtitle offsets in milliseconds, either the global one or that of a single class. Each
 * show refills the drop-down from the current model and loads the offset of row 0. Choosing a row
 * loads its value into the spin box, and Apply writes the value back to the same place, then
 * announces it and refreshes the explorer if there is one. The model is fetched anew at each step
 * and never kept, so the row is checked against the class count each time.
 */
#include "subtitles/windows/CaptionSync.h"
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "subtitles/windows/SubtitleWindowHost.h"

TCaptionSyncForm::TCaptionSyncForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("CaptionSyncForm"));
  setWindowTitle(QStringLiteral("자막 싱크 설정"));
  auto* classLabel = new QLabel(QStringLiteral("자막 클래스:"), this);
  classLabel->setObjectName(QStringLiteral("TntLabel1"));
  TntComboBox1 = new QComboBox(this);
  TntComboBox1->setObjectName(QStringLiteral("TntComboBox1"));
  TntComboBox1->setMaxVisibleItems(15);
  auto* timeLabel = new QLabel(QStringLiteral("시간(ms):"), this);
  timeLabel->setObjectName(QStringLiteral("TntLabel2"));
  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  // The full int range allows negative offsets and keeps setValue from clamping a stored offset,
  // which Apply would then write back changed.
  SpinEdit1->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  auto* unit = new QLabel(QStringLiteral("1/1000초"), this);
  unit->setObjectName(QStringLiteral("TntLabel3"));
  Button1 = new QPushButton(QStringLiteral("확인(&O)"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("닫기(&C)"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button3 = new QPushButton(QStringLiteral("적용(&A)"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(classLabel, 0, 0);
  grid->addWidget(TntComboBox1, 0, 1, 1, 2);
  grid->addWidget(timeLabel, 1, 0);
  grid->addWidget(SpinEdit1, 1, 1);
  grid->addWidget(unit, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  grid->addLayout(buttons, 2, 0, 1, 3);
  // The activated signal comes only from the user's choice, not from setCurrentIndex, which is why
  // FillClasses calls LoadSelection itself.
  connect(TntComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { LoadSelection(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Apply(); });
  connect(Button1, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // The filter sees Enter and Escape before the spin box handles them.
  SpinEdit1->installEventFilter(this);
  if (SubtitleWindowHost) SubtitleWindowHost->LoadLanguage(this);
}

void TCaptionSyncForm::showEvent(QShowEvent* event) {
  TModalDialog::showEvent(event);
  FillClasses();
  SpinEdit1->setFocus();
  SpinEdit1->selectAll();
}

void TCaptionSyncForm::FillClasses() {
  TntComboBox1->clear();
  TntComboBox1->addItem(QStringLiteral("<전체 자막 시간>"));
  if (TSmiAnalysis* m = SubtitleWindowHost ? SubtitleWindowHost->GetSmiAnalysis(-1, false) : nullptr)
    for (const TCaptionClassList& c : m->FClassList) TntComboBox1->addItem(c.ClassName);
  TntComboBox1->setCurrentIndex(0);
  LoadSelection();
}

void TCaptionSyncForm::LoadSelection() {
  if (!SubtitleWindowHost) return;
  const int row = TntComboBox1->currentIndex();
  TSmiAnalysis* m = SubtitleWindowHost->GetSmiAnalysis(-1, false);
  // Row 0, or no row at all, means the global offset; row 3 means class index 2. A row beyond the
  // current classes leaves the value alone.
  if (row <= 0) SpinEdit1->setValue(SubtitleWindowHost->SamiSyncPos());
  else if (m && row - 1 < m->ClassCount()) SpinEdit1->setValue(m->FClassList[std::size_t(row - 1)].SyncTime);
}

void TCaptionSyncForm::Apply() {
  const int value = SpinEdit1->value();
  if (SubtitleWindowHost && TntComboBox1->isEnabled()) {
    const int row = TntComboBox1->currentIndex();
    TSmiAnalysis* m = SubtitleWindowHost->GetSmiAnalysis(-1, false);
    // SamiSyncPos gives a reference, so this assignment changes the host's own offset.
    if (row <= 0) SubtitleWindowHost->SamiSyncPos() = value;
    else if (m && row - 1 < m->ClassCount()) m->FClassList[std::size_t(row - 1)].SyncTime = value;
  }
  FRecordTime = value;
  // The message takes seconds: a value of 1500 is passed as 1.5.
  if (SubtitleWindowHost) SubtitleWindowHost->LocalTextEffect(FormatMessageText(CaptionSyncMsg, value / 1000.0));
  if (CaptionExplorerForm) CaptionExplorerForm->PrintSyncPrint();
}

bool TCaptionSyncForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SpinEdit1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Typed digits may not have reached value() yet. They are committed first, because the click
      // runs Apply at once and Apply reads value().
      SpinEdit1->interpretText();
      Button1->click();
      return true;
    }
    if (key == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return TModalDialog::eventFilter(watched, event);
}
