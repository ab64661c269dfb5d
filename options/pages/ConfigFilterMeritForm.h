#pragma once
// Page 21, "필터 우선순위 변경": the filter priority list that every graph build reads, each entry
// with its use mode and merit, or as the source filter for listed extensions. Shared by all
// option sets.
#include "options/OptionPage.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class TExtFilterCheckList;
class TFakeFilter;

class TConfigFilterMeritForm : public TBaseConfigForm {
 public:
  TConfigFilterMeritForm(QWidget* owner, TConfigHost* host);
  ~TConfigFilterMeritForm() override;
  void LoadOption() override;
  void SaveOption() override;
  void CheckListBox2Click();
  void AddRegisteredClick();
  void AddModuleClick();
  void DeleteClick();
  void FilterInfoClick();
  void MeritInfoClick();
  // A filter without an input pin free is a source: its mode becomes "소스 필터로 사용합니다.".
  static void DetectSourceMode(TFakeFilter& entry);
  TFakeFilter* CurrentEntry() const;

  TExtFilterCheckList* CheckListBox2;
  QLineEdit *Edit8, *Edit1;
  // By use mode: RadioButton34, RadioButton48, RadioButton85, TntRadioButton4.
  QRadioButton* Modes[4];
  QPushButton *Button90, *Button91, *Button92, *Button95, *Button94, *Button93, *Button96, *TntButton1;

 private:
  void AddEntry(TFakeFilter* entry);
};

void RegisterConfigFilterMeritForm();
