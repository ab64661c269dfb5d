#pragma once
// "영상 확장 비율 사용자 정의": the user's list of picture ratios (horizontal : vertical terms).
#include <vector>
#include "platform/vcl/ModalDialog.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class TConfigHost;

class TImageExtUDForm : public TModalDialog<TImageExtUDForm> {
 public:
  TImageExtUDForm(QWidget* owner, TConfigHost* host);
  void FormShow();
  void TntListBox1Click();
  void TntButton1Click();  // add
  void TntButton2Click();  // delete
  void TntButton3Click();  // edit
  // A term in the shortest general form of the user's number format.
  static QString TermText(double value);

  QLineEdit *TntEdit1, *TntEdit2;
  QListWidget* TntListBox1;
  QPushButton *TntButton1, *TntButton2, *TntButton3, *TntButton4;
  std::vector<double> FXScale, FYScale;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Both edits as terms of at least 1; false (after the conversion error) when one is no number.
  bool EditTerms(double& x, double& y);
};
