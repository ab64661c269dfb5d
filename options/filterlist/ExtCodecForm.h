#pragma once
// The codec manager ("외부 코덱/필터 관리"): the external codec list with each entry's format
// kinds. Nothing is stored before OK.
#include <array>
#include "platform/vcl/ModalDialog.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class TConfigHost;
class TExtFilterCheckList;
class TFakeFilter;

constexpr int ExtCodecKindBoxes = 28;

class TExtCodecForm : public TModalDialog<TExtCodecForm> {
 public:
  TExtCodecForm(QWidget* owner, TConfigHost* host);
  ~TExtCodecForm() override;

  void FormShow();
  void CheckListBox2Click();
  void KindBoxClick();
  void AddRegisteredClick();
  void AddFromModuleClick();
  void SearchAndAddClick();
  void DeleteClick();
  void MoveClick(int step);
  void FilterInfoClick();
  void OKClick();
  // The entry a kind box bit or the buttons act on; nil without a current item.
  TFakeFilter* CurrentEntry() const;

  TExtFilterCheckList* CheckListBox2;
  QGroupBox* GroupBox1;
  // Box n stands for kind bit n.
  std::array<QCheckBox*, ExtCodecKindBoxes> KindBoxes{};
  QPushButton *TntButton1, *TntButton9, *TntButton2, *TntButton3, *TntButton4, *TntButton5, *TntButton8, *TntButton6,
      *TntButton7;
  int Tag = 0;

 protected:
  void done(int result) override;

 private:
  // Appends an entry with its kinds, current, selected and checked.
  void AddEntry(TFakeFilter* entry);
  TConfigHost* FHost;
};
