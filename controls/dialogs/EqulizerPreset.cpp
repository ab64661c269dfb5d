/*
 * Serves both saving and deleting equaliser presets, as the tag given at construction fixes the
 * captions and the action. The name travels through the edit: a click in the list copies the
 * preset's name there, and Apply reads nothing but the edit, so a typed name works equally.
 * Restoring the default presets refills the list and leaves the window open, while the action
 * closes it.
 */
#include "controls/dialogs/EqulizerPreset.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include "controls/dialogs/ToolDialogHost.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/EqualizerPresets.h"
#include "foundation/settings/SettingsStore.h"

TEqulizerPresetForm::TEqulizerPresetForm(QWidget* owner, int tag) : TModalDialog<TEqulizerPresetForm>(owner), Tag(tag) {
  setObjectName(QStringLiteral("EqulizerPresetForm"));
  const bool save = tag == 0;
  // The mode's title and action: the dialog's own until a language file replaces the equaliser
  // messages, then theirs.
  setWindowTitle(save ? TranslatedOr(EQSaveCaptionStr, QStringLiteral("이퀄라이져 설정 저장"))
                      : TranslatedOr(EQDelCaptionStr, QStringLiteral("이퀄라이져 설정 삭제")));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setMinimumSize(281, 236);
  ActionButton = new QPushButton(save ? TranslatedOr(EQSaveBtnStr, QStringLiteral("저장(&S)")) : TranslatedOr(EQDelBtnStr, QStringLiteral("삭제(&D)")), this);
  ActionButton->setObjectName(QStringLiteral("ActionButton"));
  ActionButton->setDefault(true);
  RestoreButton = new QPushButton(QStringLiteral("기본 프리셋 복구(&P)"), this);
  RestoreButton->setObjectName(QStringLiteral("RestoreButton"));
  CloseButton = new QPushButton(QStringLiteral("닫기(&C)"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  // Laid out, so that a language with longer captions widens the window.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  // The window follows the layout's preferred size and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(Edit1);
  layout->addWidget(ListBox1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ActionButton);
  buttons->addWidget(RestoreButton);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);
  connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Edit1->setText(item->text()); });
  connect(ActionButton, &QPushButton::clicked, this, [this] {
    // The name is read and acted on before the dialog ends. Its result is not used here, so the
    // window closes either way.
    Apply();
    accept();
  });
  connect(RestoreButton, &QPushButton::clicked, this, [this] {
    WriteDefaultEqualizerPresets(true);
    LoadNames();
  });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  ApplyToolLanguage(this);
  // Filled after the language pass, so that pass meets an empty list and no preset names.
  LoadNames();
  Edit1->setFocus();
}

void TEqulizerPresetForm::LoadNames() {
  // addItems appends, so a refill without clearing would show the names twice.
  ListBox1->clear();
  ListBox1->addItems(EqualizerPresetNames());
}

bool TEqulizerPresetForm::Apply() {
  const QString name = Edit1->text();
  // Deleting needs just the name; the bands are read for saving alone.
  if (Tag != 0) return DeleteEqualizerPreset(name);
  int bands[10];
  // Rounds to the nearest whole number with halves away from zero: 2.5 is stored as 3 and -2.5 as
  // -3, where a plain conversion would cut them to 2 and -2.
  for (int i = 0; i < 10; ++i) bands[i] = int(std::lround(EqualizerBands[i]));
  return WriteEqualizerPreset(name, bands);
}
