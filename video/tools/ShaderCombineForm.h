#pragma once
// The pixel-shader combination: shader files in the order they are applied, tried on the
// playing picture, stopped, and kept by the main window on OK.
#include "platform/vcl/ModalDialog.h"

class QComboBox;
class QListWidget;
class QPushButton;
class TShaderHost;

class TShaderCombineForm : public TModalDialog<TShaderCombineForm> {
 public:
  TShaderCombineForm(TShaderHost& host, QWidget* owner);
  // The list made from FDefShaderList (what showing the dialog does).
  void FillList();
  // The list's text: one name a line.
  QString ListText() const;
  void Add();
  void Up();
  void Down();
  void Delete();
  void Test();
  void Stop();

  QString FDefShaderList;
  QListWidget* TntListBox1;
  QComboBox* TntComboBox1;
  QPushButton *TntButton1, *TntButton2, *TntButton3, *TntButton4, *TntButton5, *TntButton6, *TntButton7, *TntButton8;

 private:
  TShaderHost& FHost;
};

// The main window's menu command: the dialog over the host's combination, which OK keeps (and
// applies again when the combination is the active choice).
void EditShaderCombination(TShaderHost& host, QWidget* owner);
