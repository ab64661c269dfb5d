#include "controls/dialogs/RepeatMag.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include "controls/StickyWindow.h"
#include "controls/dialogs/OptionControls.h"
#include "controls/dialogs/ToolDialogHost.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/options/OptionVariables.h"

QPointer<TRepeatMagForm> RepeatMagForm;

namespace {

QPushButton* commandButton(QWidget* form, const char* name, const QString& caption, int tag) {
  auto* b = new QPushButton(caption, form);
  b->setObjectName(QString::fromLatin1(name));
  b->setProperty("Tag", tag);
  QObject::connect(b, &QPushButton::clicked, form, [tag] {
    if (ToolDialogHost) ToolDialogHost->PlayMenuCommand(tag);
  });
  return b;
}

QSpinBox* countEdit(QWidget* form, const char* name, const QString& label, int& option) {
  return OptionSpinBox(form, name, label, {}, {}, 0, 1000, option);
}

}  // namespace

TRepeatMagForm::TRepeatMagForm(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("RepeatMagForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("구간 반복 설정"));
  StartButton = commandButton(this, "StartButton", QStringLiteral("구간반복 시작"), 201);
  EndButton = commandButton(this, "EndButton", QStringLiteral("구간반복 종료"), 202);
  ResetEndButton = commandButton(this, "ResetEndButton", QStringLiteral("종료 재설정"), 211);
  UseButton = commandButton(this, "UseButton", QStringLiteral("구간반복 사용"), 203);
  PrevCaptionButton = commandButton(this, "PrevCaptionButton", QStringLiteral("이전자막으로"), 13);
  NextCaptionButton = commandButton(this, "NextCaptionButton", QStringLiteral("다음자막으로"), 14);
  CaptionRepeatButton = commandButton(this, "CaptionRepeatButton", QStringLiteral("자막구간반복"), 280);
  FastRepeatButton = commandButton(this, "FastRepeatButton", QStringLiteral("빠른구간반복"), 210);
  FastTimeEdit = countEdit(this, "FastTimeEdit", QStringLiteral("빠른 반복 시간:"), FastRepeatTime);
  FastCountEdit = countEdit(this, "FastCountEdit", QStringLiteral("빠른 반복 횟수:"), FastRepeatCnt);
  CaptionCountEdit = countEdit(this, "CaptionCountEdit", QStringLiteral("자막 반복 횟수:"), CapRepeatCnt);
  NormalCountEdit = countEdit(this, "NormalCountEdit", QStringLiteral("일반 반복 횟수:"), NorRepeatCnt);
  AutoStartCheck = OptionCheckBox(this, "AutoStartCheck", QStringLiteral("구간반복 종료 누를시 자동 시작/종료"), {}, AutoRepeatStart);
  CountLabel = new QLabel(QStringLiteral("0/0"), this);
  CountLabel->setObjectName(QStringLiteral("CountLabel"));

  // Laid out rather than placed, so that a language with longer captions widens the window
  // instead of cutting them off.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* buttons = new QGridLayout;
  buttons->setSpacing(4);
  QPushButton* const order[] = {StartButton,       EndButton,         ResetEndButton,      UseButton,
                                PrevCaptionButton, NextCaptionButton, CaptionRepeatButton, FastRepeatButton};
  for (int i = 0; i < 8; ++i) buttons->addWidget(order[i], i / 4, i % 4);
  layout->addLayout(buttons);
  auto* counts = new QGridLayout;
  counts->setHorizontalSpacing(8);
  QSpinBox* edits[] = {FastTimeEdit, FastCountEdit, CaptionCountEdit, NormalCountEdit};
  for (int i = 0; i < 4; ++i) {
    counts->addWidget(findChild<QLabel*>(edits[i]->objectName() + QStringLiteral("Label")), i / 2, (i % 2) * 2);
    counts->addWidget(edits[i], i / 2, (i % 2) * 2 + 1);
    edits[i]->setMinimumWidth(60);
  }
  counts->setColumnStretch(1, 1);
  counts->setColumnStretch(3, 1);
  layout->addLayout(counts);
  layout->addWidget(AutoStartCheck);
  layout->addWidget(CountLabel);
  StickyWindow1 = new TStickyWindow(this);
  StickyWindow1->SetSlack(10);
  ApplyToolLanguage(this);
  EvenButtons();
}

void TRepeatMagForm::EvenButtons() {
  // The grid's columns share the widest caption, so a section end shown as a time in place of
  // its caption leaves the window as it is.
  QList<QPushButton*> all = findChildren<QPushButton*>();
  int widest = 0;
  for (QPushButton* b : all) widest = std::max(widest, b->sizeHint().width());
  for (QPushButton* b : all) b->setMinimumWidth(std::max(widest, 95));
}

void TRepeatMagForm::showEvent(QShowEvent* event) {
  if (FStartCaption.isEmpty()) {
    FStartCaption = StartButton->text();
    FEndCaption = EndButton->text();
    EvenButtons();
  }
  FastTimeEdit->setValue(FastRepeatTime);
  FastCountEdit->setValue(FastRepeatCnt);
  CaptionCountEdit->setValue(CapRepeatCnt);
  NormalCountEdit->setValue(NorRepeatCnt);
  AutoStartCheck->setChecked(AutoRepeatStart);
  if (parentWidget() && !event->spontaneous()) {
    adjustSize();
    move(parentWidget()->frameGeometry().center() - rect().center());
  }
  QDialog::showEvent(event);
  UpdateInfo();
}

void TRepeatMagForm::UpdateInfo() {
  if (!ToolDialogHost) return;
  const TRepeatState r = ToolDialogHost->RepeatState();
  const QString start = r.start > 0 ? SecondsToTimeText(r.start / 10000000) : FStartCaption;
  const QString end = r.end > 0 ? SecondsToTimeText(r.end / 10000000) : FEndCaption;
  if (StartButton->text() != start) StartButton->setText(start);
  if (EndButton->text() != end) EndButton->setText(end);
  const QString count = r.use ? QStringLiteral("%1/%2").arg(r.index + 1).arg(r.count) : QStringLiteral("0/0");
  if (CountLabel->text() != count) CountLabel->setText(count);
}

void TRepeatMagForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F9) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}
