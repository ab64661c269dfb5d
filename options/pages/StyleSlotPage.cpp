/*
 * Switches one set of controls between three style slots by changing the suffix of FSlotRows,
 * while FCommonRows keeps the same names for all slots. A tab change saves the slot being left,
 * moves FSlot and loads the new one. Loading reads from FSrcRegKey and saving writes to
 * FDstRegKey.
 */
#include "options/pages/StyleSlotPage.h"
#include <QCheckBox>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"

namespace {
// The follow setting of slots 1 and 2; slot 0 has none.
QString FollowOption(int slot) {
  if (slot == 1) return QStringLiteral("CaptionSecDefault");
  if (slot == 2) return QStringLiteral("CaptionThrDefault");
  return QString();
}
}  // namespace

TStyleSlotPage::TStyleSlotPage(QWidget* owner, TConfigHost* host, const QString& formName)
    : TBaseConfigForm(owner, host, formName), FSlotRows(this), FCommonRows(this) {
  auto* v = new QVBoxLayout(MainTabSheet);
  XPTabControl1 = new QTabBar(MainTabSheet);
  XPTabControl1->setObjectName(QStringLiteral("XPTabControl1"));
  v->addWidget(XPTabControl1);
  FBody = new QWidget(MainTabSheet);
  v->addWidget(FBody, 1);
  connect(XPTabControl1, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });
  FSlotRows.SetAfterChange([this] { RefreshCaption(false); });
  FCommonRows.SetAfterChange([this] { RefreshCaption(false); });
}

// Slot 0 keeps the plain names; slot 2 gives "_2".
QString TStyleSlotPage::SlotSuffix(int slot) { return slot <= 0 ? QString() : QStringLiteral("_%1").arg(slot); }

void TStyleSlotPage::SetFollowBox(QCheckBox* box) {
  FollowBox = box;
  // clicked fires for the user only, so the setChecked() in LoadStyleSlot does not write the
  // option back.
  connect(box, &QCheckBox::clicked, this, [this](bool on) {
    UpdateSlotControls();
    const QString option = FollowOption(FSlot);
    if (option.isEmpty()) return;
    SetNamedOption(option, on);
    RefreshCaption(false);
  });
}

void TStyleSlotPage::showEvent(QShowEvent* event) {
  if (XPTabControl1->count() == 0) {
    // The first tab added becomes current and would emit currentChanged, running TabChanged while
    // the bar is still being filled.
    const QSignalBlocker quiet(XPTabControl1);
    for (const QString& caption : CfgCaptionTabStr) XPTabControl1->addTab(caption);
    XPTabControl1->setCurrentIndex(FSlot);
  }
  TBaseConfigForm::showEvent(event);
}

void TStyleSlotPage::LoadStyleSlot(int slot) {
  try {
    TStoreKeyBlock key(FSrcRegKey, true);
    if (!key.Open()) return;
    FSlotRows.SetSuffix(SlotSuffix(slot));
    FSlotRows.Load();
    if (FollowBox) {
      const QString option = FollowOption(slot);
      // A follow setting not stored yet counts as on; slot 0 has none, so its box is cleared and
      // disabled.
      FollowBox->setChecked(!option.isEmpty() && ReadOptionBool(option, true));
      FollowBox->setEnabled(!option.isEmpty());
    }
    FCommonRows.Load();
  } catch (...) {
  }
  UpdateSlotControls();
}

void TStyleSlotPage::SaveStyleSlot(int slot) {
  TStoreKeyBlock key(FDstRegKey, true);
  if (!key.Open()) return;
  FSlotRows.SetSuffix(SlotSuffix(slot));
  FSlotRows.Save();
  const QString option = FollowOption(slot);
  if (FollowBox && !option.isEmpty()) SettingsStore->WriteBool(option, FollowBox->isChecked());
  FCommonRows.Save();
  // The caller may save a slot other than the shown one, so the rows go back to the shown slot's
  // names.
  FSlotRows.SetSuffix(SlotSuffix(FSlot));
}

void TStyleSlotPage::UpdateSlotControls() {
  const bool follow = FollowBox && FollowBox->isChecked() && FSlot > 0;
  for (QWidget* group : FSlotGroups) group->setEnabled(!follow);
}

void TStyleSlotPage::TabChanged(int index) {
  // The index is -1 when the bar has no current tab.
  if (index < 0 || index == FSlot) return;
  // Must come before FSlot changes: the controls still hold the old slot's values.
  SaveStyleSlot(FSlot);
  FSlot = index;
  FSlotRows.SetSuffix(SlotSuffix(FSlot));
  LoadStyleSlot(FSlot);
}
