#pragma once
// The pan & scan preset editor: named edge offsets (percent) kept under "PanScanList", one
// numbered sub-key per preset in list order, rewritten whole when the editor closes.
#include <array>
#include <functional>
#include <vector>
#include "platform/vcl/ModalDialog.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

struct TPanScanPreset {
  QString name;
  int x = 0, y = 0, ww = 0, hh = 0;
  bool operator==(const TPanScanPreset&) const = default;
};

// The stored presets (a sub-key that does not open is left out) and their rewrite; listKey is
// the full path of "PanScanList".
std::vector<TPanScanPreset> ReadPanScanPresets(const QString& listKey);
void WritePanScanPresets(const QString& listKey, const std::vector<TPanScanPreset>& presets);

class TPanScanPresetForm : public TModalDialog<TPanScanPresetForm> {
 public:
  TPanScanPresetForm(QWidget* owner, QString listKey);
  // Reads the list (the window's show) and writes it back (its close).
  void LoadPresets();
  void SavePresets();
  const std::vector<TPanScanPreset>& Presets() const { return FList; }
  void SelectPreset(int index);
  void AddPreset();
  void DeletePreset();
  void MovePreset(int offset);

  // Apply: x, y, width, height offsets as absolute values; Get current: the ones in force.
  std::function<void(int x, int y, int w, int h)> OnApply;
  std::function<std::array<int, 4>()> OnCurrent;

  QListWidget* ListBox1;
  QLineEdit* Edit1;
  // SpinEdit1 x, SpinEdit2 width, SpinEdit3 y, SpinEdit4 height.
  std::array<QSpinBox*, 4> SpinEdits;
  QPushButton *AddButton, *DeleteButton, *UpButton, *DownButton, *ApplyButton, *CurrentButton, *ResetButton,
      *CloseButton;

 private:
  void ShowSelected();
  void StoreSelected();
  void RefreshList();
  QString FListKey;
  std::vector<TPanScanPreset> FList;
  bool FTag = false;  // the controls are being filled: their changes are not the user's
};
