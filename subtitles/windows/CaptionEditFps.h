#pragma once
// The frame-rate window: every entry of the current model re-timed by the ratio of two frame
// rates, with named presets kept in the settings store under "FPSConvList".
#include <memory>
#include <vector>
#include "platform/vcl/ModalDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TVirtualListBox;

struct TCaptionFPSPreset {
  QString name, DstFPS, SrcFPS;
};

class TCaptionEditFpsForm : public TModalDialog<TCaptionEditFpsForm> {
 public:
  explicit TCaptionEditFpsForm(QWidget* owner);
  ~TCaptionEditFpsForm() override;
  void LoadPresets();
  void SavePresets();
  void AddPreset();
  void DeletePreset();
  void MovePreset(int by);
  void ApplyConversion();
  void SelectPreset(int row);

  TVirtualListBox* TntListBox1;
  QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6;
  QLineEdit* TntEdit1;
  QComboBox *TntComboBox2, *TntComboBox3;
  std::vector<std::unique_ptr<TCaptionFPSPreset>> FList;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void boxesEdited();
  bool FFilling = false;
};
