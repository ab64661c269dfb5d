#include "controls/dialogs/EqulizerPreset.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include "controls/dialogs/ToolDialogHost.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/EqualizerPresets.h"
#include "foundation/settings/SettingsStore.h"

TEqulizerPresetForm::TEqulizerPresetForm(QWidget* owner, int tag) : TModalDialog<TEqulizerPresetForm>(owner), Tag(tag) {
  setObjectName(QStringLiteral("EqulizerPresetForm"));
  setFixedSize(297, 314);
  const bool save = tag == 0;
  setWindowTitle(save ? QStringLiteral("이퀄라이져 설정 저장") : QStringLiteral("이퀄라이져 설정 삭제"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(8, 8, 281, 22);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setGeometry(8, 36, 281, 236);
  ActionButton = new QPushButton(save ? QStringLiteral("저장(&S)") : QStringLiteral("삭제(&D)"), this);
  ActionButton->setObjectName(QStringLiteral("ActionButton"));
  ActionButton->setGeometry(8, 280, 75, 25);
  ActionButton->setDefault(true);
  RestoreButton = new QPushButton(QStringLiteral("기본 프리셋 복구(&P)"), this);
  RestoreButton->setObjectName(QStringLiteral("RestoreButton"));
  RestoreButton->setGeometry(88, 280, 120, 25);
  CloseButton = new QPushButton(QStringLiteral("닫기(&C)"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setGeometry(214, 280, 75, 25);
  connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Edit1->setText(item->text()); });
  connect(ActionButton, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(RestoreButton, &QPushButton::clicked, this, [this] {
    WriteDefaultEqualizerPresets(true);
    LoadNames();
  });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  ApplyToolLanguage(this);
  LoadNames();
  Edit1->setFocus();
}

void TEqulizerPresetForm::LoadNames() {
  ListBox1->clear();
  ListBox1->addItems(EqualizerPresetNames());
}

bool TEqulizerPresetForm::Apply() {
  const QString name = Edit1->text();
  if (Tag != 0) return DeleteEqualizerPreset(name);
  int bands[10];
  for (int i = 0; i < 10; ++i) bands[i] = int(std::lround(EqualizerBands[i]));
  return WriteEqualizerPreset(name, bands);
}
