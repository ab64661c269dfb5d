#pragma once
// Page 55, "환경 관리": the named option sets (new from the initial or the current values, rename,
// delete, order, which take part in automatic selection) and each set's selection rules.
#include "options/OptionPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

class TConfigSetupRestoreForm : public TBaseConfigForm {
 public:
  TConfigSetupRestoreForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  void FillSetList();
  void RenumberSets();
  void EnableDisableOption();
  // fromCurrent: a copy of the page's option area, else every option at its default.
  void NewSet(bool fromCurrent);
  void RenameSet(QTreeWidgetItem* row, const QString& newName);
  void DeleteSet();
  void MoveSet(int offset);

  QTreeWidget* ListView1;
  QCheckBox *TntCheckBox2, *TntCheckBox5, *TntCheckBox1, *TntCheckBox3, *CheckBox1, *CheckBox2, *CheckBox3, *TntCheckBox4;
  QLineEdit *Edit12, *Edit1;
  QSpinBox *SpinEdit30, *SpinEdit31, *SpinEdit1;
  QComboBox *ComboBox26, *ComboBox27;
  QPushButton *Button55, *TntButton1, *Button56, *Button57, *Button103, *Button104, *Button102, *TntButton2;

 private:
  void ShowRules();
  void WriteRules();
  QString SetKey(const QString& name) const;
  bool NameTaken(const QString& name, const QTreeWidgetItem* except) const;
  int FFilling = 0;  // the list's Tag: 100 while the rule controls are filled
};

void RegisterConfigSetupRestoreForm();
