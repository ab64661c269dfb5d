#pragma once
// The base of the subtitle pages edited per style slot: three tabs pick the slot (main, second
// and third subtitle), every slotted setting's name takes the slot's suffix, and on the second
// and third tab a box lets the slot follow the main subtitle, which locks the slot's controls.
// A tab being left is saved, the new one loaded.
#include <vector>
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class QCheckBox;
class QTabBar;

class TStyleSlotPage : public TBaseConfigForm {
 public:
  TStyleSlotPage(QWidget* owner, TConfigHost* host, const QString& formName);
  void LoadOption() override { LoadStyleSlot(FSlot); }
  void SaveOption() override { SaveStyleSlot(FSlot); }
  void LoadStyleSlot(int slot);
  void SaveStyleSlot(int slot);
  // The slot's controls locked while the follow box is on.
  void UpdateSlotControls();
  int Slot() const { return FSlot; }
  static QString SlotSuffix(int slot);

  QTabBar* XPTabControl1;
  QCheckBox* FollowBox = nullptr;

 protected:
  // The page's own controls go below the tabs, in SlotBody(); the follow box and the locked
  // groups are named by the page once made.
  QWidget* SlotBody() const { return FBody; }
  void SetFollowBox(QCheckBox* box);
  void showEvent(QShowEvent* event) override;
  TOptionRows FSlotRows, FCommonRows;
  std::vector<QWidget*> FSlotGroups;

 private:
  void TabChanged(int index);
  QWidget* FBody;
  int FSlot = 0;
};
