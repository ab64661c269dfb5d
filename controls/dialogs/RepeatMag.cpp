#include "controls/dialogs/RepeatMag.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include "controls/StickyWindow.h"
#include "controls/dialogs/OptionControls.h"
#include "controls/dialogs/ToolDialogHost.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/options/OptionVariables.h"

QPointer<TRepeatMagForm> RepeatMagForm;

namespace {

QPushButton* commandButton(QWidget* form, const char* name, const QString& caption, int tag, QRect at) {
  auto* b = new QPushButton(caption, form);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(at);
  b->setProperty("Tag", tag);
  QObject::connect(b, &QPushButton::clicked, form, [tag] {
    if (ToolDialogHost) ToolDialogHost->PlayMenuCommand(tag);
  });
  return b;
}

QSpinBox* countEdit(QWidget* form, const char* name, const QString& label, int& option, QPoint at) {
  return OptionSpinBox(form, name, label, {at.x(), at.y() + 3, 100, 16}, {at.x() + 100, at.y(), 60, 22}, 0, 1000, option);
}

}  // namespace

TRepeatMagForm::TRepeatMagForm(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("RepeatMagForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("구간 반복 설정"));
  setFixedSize(408, 182);
  StartButton = commandButton(this, "StartButton", QStringLiteral("구간반복 시작"), 201, {8, 8, 95, 25});
  EndButton = commandButton(this, "EndButton", QStringLiteral("구간반복 종료"), 202, {107, 8, 95, 25});
  ResetEndButton = commandButton(this, "ResetEndButton", QStringLiteral("종료 재설정"), 211, {206, 8, 95, 25});
  UseButton = commandButton(this, "UseButton", QStringLiteral("구간반복 사용"), 203, {305, 8, 95, 25});
  PrevCaptionButton = commandButton(this, "PrevCaptionButton", QStringLiteral("이전자막으로"), 13, {8, 38, 95, 25});
  NextCaptionButton = commandButton(this, "NextCaptionButton", QStringLiteral("다음자막으로"), 14, {107, 38, 95, 25});
  CaptionRepeatButton = commandButton(this, "CaptionRepeatButton", QStringLiteral("자막구간반복"), 280, {206, 38, 95, 25});
  FastRepeatButton = commandButton(this, "FastRepeatButton", QStringLiteral("빠른구간반복"), 210, {305, 38, 95, 25});
  FastTimeEdit = countEdit(this, "FastTimeEdit", QStringLiteral("빠른 반복 시간:"), FastRepeatTime, {8, 72});
  FastCountEdit = countEdit(this, "FastCountEdit", QStringLiteral("빠른 반복 횟수:"), FastRepeatCnt, {206, 72});
  CaptionCountEdit = countEdit(this, "CaptionCountEdit", QStringLiteral("자막 반복 횟수:"), CapRepeatCnt, {8, 100});
  NormalCountEdit = countEdit(this, "NormalCountEdit", QStringLiteral("일반 반복 횟수:"), NorRepeatCnt, {206, 100});
  AutoStartCheck = OptionCheckBox(this, "AutoStartCheck", QStringLiteral("구간반복 종료 누를시 자동 시작/종료"), {8, 130, 300, 20},
                                  AutoRepeatStart);
  CountLabel = new QLabel(QStringLiteral("0/0"), this);
  CountLabel->setObjectName(QStringLiteral("CountLabel"));
  CountLabel->setGeometry(8, 156, 392, 18);
  StickyWindow1 = new TStickyWindow(this);
  StickyWindow1->SetSlack(10);
  ApplyToolLanguage(this);
}

void TRepeatMagForm::showEvent(QShowEvent* event) {
  if (FStartCaption.isEmpty()) {
    FStartCaption = StartButton->text();
    FEndCaption = EndButton->text();
  }
  FastTimeEdit->setValue(FastRepeatTime);
  FastCountEdit->setValue(FastRepeatCnt);
  CaptionCountEdit->setValue(CapRepeatCnt);
  NormalCountEdit->setValue(NorRepeatCnt);
  AutoStartCheck->setChecked(AutoRepeatStart);
  if (parentWidget() && !event->spontaneous()) move(parentWidget()->frameGeometry().center() - rect().center());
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
