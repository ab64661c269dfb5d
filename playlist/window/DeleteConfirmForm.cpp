/*
 * Builds the warning dialog and carries its three tick boxes to and from the option area. The
 * constructor leaves the boxes unticked, so LoadSettings has to run before the dialog closes. Both
 * buttons end in done(), which stores the boxes before the base class finishes the dialog.
 */
#include "playlist/window/DeleteConfirmForm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"

TDeleteConfirmForm::TDeleteConfirmForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("DeleteConfirmForm"));
  setWindowTitle(QStringLiteral("경고"));
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  auto* text = new QLabel(QStringLiteral("선택한 파일을 지울까요?"), this);
  text->setObjectName(QStringLiteral("Label1"));
  CheckBox1 = new QCheckBox(QStringLiteral("자막 파일도 같이 지움니다."), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox2 = new QCheckBox(QStringLiteral("삭제 대신 휴지통으로 보냅니다."), this);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBox3 = new QCheckBox(QStringLiteral("재생중인 파일 삭제시 다음 파일 자동 재생"), this);
  CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
  // Ticking this box changes the running program's option at once, before the dialog closes and
  // the setting is stored.
  QObject::connect(CheckBox3, &QCheckBox::toggled, this, [](bool on) { AutoPlayDeleteFile = on; });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(1); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(2); });
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(CheckBox1);
  layout->addWidget(CheckBox2);
  layout->addWidget(CheckBox3);
  layout->addWidget(buttons);
}

void TDeleteConfirmForm::LoadSettings() {
  TOptionAreaKey key;
  // If the area does not open, the && keeps the key from being read and all three boxes come up
  // unticked.
  const bool open = key.Open();
  CheckBox1->setChecked(open && key.Bool(QStringLiteral("DeleteWithSubtitle"), false));
  CheckBox2->setChecked(open && key.Bool(QStringLiteral("DeleteRecycleBin"), false));
  // Without the blocker, a changed tick would fire the toggled handler, and merely loading the box
  // would overwrite AutoPlayDeleteFile.
  const QSignalBlocker quiet(CheckBox3);
  CheckBox3->setChecked(open && key.Bool(QStringLiteral("AutoPlayDeleteFile"), false));
}

void TDeleteConfirmForm::SaveSettings() {
  TOptionAreaKey key;
  if (!key.Open(true)) return;
  key.WriteBool(QStringLiteral("DeleteWithSubtitle"), CheckBox1->isChecked());
  key.WriteBool(QStringLiteral("DeleteRecycleBin"), CheckBox2->isChecked());
  key.WriteBool(QStringLiteral("AutoPlayDeleteFile"), CheckBox3->isChecked());
}

// Runs for OK (1) and Cancel (2) alike, so the ticks are stored even when the deletion is
// declined.
void TDeleteConfirmForm::done(int result) {
  SaveSettings();
  TModalDialog::done(result);
}
