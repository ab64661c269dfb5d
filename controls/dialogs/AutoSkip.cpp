/*
 * Binds a small modal window directly to the global skip options. The helpers hand each option by
 * reference to the shared option controls, and the radio buttons write theirs from a toggled
 * handler, so there is nothing to collect on closing. The OK button therefore just accepts, and
 * leaving the window another way restores no earlier value. The controls are first set from the
 * options and then stay in step with them for as long as the window lives.
 */
#include "controls/dialogs/AutoSkip.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include "controls/dialogs/OptionControls.h"
#include "controls/dialogs/ToolDialogHost.h"
#include "foundation/options/OptionVariables.h"

namespace {

// Lays out a caption and its box as one row. y is the top of the box, and the label starts 3
// pixels lower to line up with its text: y = 78 puts the label at 81. The option is passed on by
// reference, so it must outlive the box; the callers pass globals.
QSpinBox* secondsEdit(QWidget* parent, const char* name, const QString& caption, int y, int& option) {
  QSpinBox* edit = OptionSpinBox(parent, name, caption, {14, y + 3, 164, 16}, {180, y, 70, 22}, 0, 10000, option);
  edit->setValue(option);
  return edit;
}

QCheckBox* optionCheck(QWidget* parent, const char* name, const QString& caption, QRect at, bool& option) {
  QCheckBox* check = OptionCheckBox(parent, name, caption, at, option);
  check->setChecked(option);
  return check;
}

}  // namespace

TAutoSkipForm::TAutoSkipForm(QWidget* owner) : TModalDialog<TAutoSkipForm>(owner) {
  setObjectName(QStringLiteral("AutoSkipForm"));
  setWindowTitle(QStringLiteral("스킵 설정"));
  setFixedSize(287, 289);
  auto* intro = new QGroupBox(QStringLiteral("인트로 기능"), this);
  intro->setObjectName(QStringLiteral("IntroGroup"));
  intro->setGeometry(8, 8, 271, 130);
  const QString captions[3] = {QStringLiteral("사용 안함"), QStringLiteral("스킵(인트로 스킵)"), QStringLiteral("재생(인트로 재생)")};
  for (int i = 0; i < 3; ++i) {
    IntroButtons[i] = new QRadioButton(captions[i], intro);
    IntroButtons[i]->setObjectName(QStringLiteral("IntroButton%1").arg(i));
    IntroButtons[i]->setProperty("Tag", i);
    IntroButtons[i]->setGeometry(10, 20 + i * 20, 250, 18);
    // Set before the handler is connected, so showing the stored choice does not write it back. A
    // stored value outside 0 to 2 leaves the three buttons unchecked.
    IntroButtons[i]->setChecked(SkipStarModet == i);
    // Both the button that loses the mark and the one that gains it report here. Going from 0 to
    // 2, button 0 reports false and is ignored, and button 2 stores 2.
    connect(IntroButtons[i], &QRadioButton::toggled, this, [i](bool on) {
      if (on) SkipStarModet = i;
    });
  }
  StartPosEdit = secondsEdit(intro, "StartPosEdit", QStringLiteral("스킵할 시간(초):"), 78, SkipStartPos);
  PlayLengthEdit = secondsEdit(intro, "PlayLengthEdit", QStringLiteral("재생할 시간(초):"), 102, SkipPlayLength);
  auto* ending = new QGroupBox(QStringLiteral("엔딩 스킵 기능"), this);
  ending->setObjectName(QStringLiteral("EndingGroup"));
  ending->setGeometry(8, 144, 271, 72);
  UseSkipEndCheck = optionCheck(ending, "UseSkipEndCheck", QStringLiteral("사용"), {10, 20, 250, 18}, UseSkipEnd);
  EndPosEdit = secondsEdit(ending, "EndPosEdit", QStringLiteral("끝나기 전 시간(초):"), 42, SkipEndPos);
  OnlyVideoCheck = optionCheck(this, "OnlyVideoCheck", QStringLiteral("비디오 모드에서만 사용합니다."), {12, 222, 267, 18},
                               UseSkipOnlyVideo);
  OnSeamlessCheck = optionCheck(this, "OnSeamlessCheck", QStringLiteral("끊김없는 재생 모드에서도 동작합니다."),
                                {12, 242, 267, 18}, UseOnSeamless);
  OKButton = new QPushButton(QStringLiteral("확인(&O)"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(204, 262, 75, 24);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  ApplyToolLanguage(this);
  // The clamp keeps the index inside the array whatever was stored: 7 focuses button 2.
  IntroButtons[std::clamp(SkipStarModet, 0, 2)]->setFocus();
}
