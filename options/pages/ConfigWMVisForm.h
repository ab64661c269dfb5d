#pragma once
// Page 47, "시각화 설정": what shows while media without video plays, when a visualisation runs,
// and the picture slide show (timing, transition, fit, resolution, folders, text).
#include "options/RowsPage.h"

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TConfigWMVisForm : public TRowsConfigForm {
 public:
  TConfigWMVisForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  void Button39Click();
  void Button4Click();
  void Button5Click();
  void TntTreeView1DblClick();

  QComboBox* ComboBox5;
  QRadioButton* RadioButton47;
  QPushButton *Button39, *Button4, *Button5, *TntButton1;
  QPlainTextEdit* TntMemo1;
  QListWidget* TntTreeView1;  // the extra picture folders, in order
  QString FLastBrowseFolder;  // the folder last chosen in the page's folder dialog

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void LoadFolderList();
  void SaveFolderList();
};

void RegisterConfigWMVisForm();
