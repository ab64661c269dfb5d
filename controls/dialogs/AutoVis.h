#pragma once
// The automatic visualisation choice: whether the effect changes by itself, how it is chosen and
// when, and the user's list of effects with presets. Automatic switching rests while it is open.
#include <memory>
#include "platform/vcl/Menus.h"
#include "platform/vcl/ModalDialog.h"

class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class TVisualizerManager;

class TAutoVisForm : public TModalDialog<TAutoVisForm> {
 public:
  TAutoVisForm(QWidget* owner, TVisualizerManager& manager);

  QTreeWidget* XPListView1;
  QPushButton *UpButton, *DownButton, *AddButton, *RemoveButton, *OKButton;
  QRadioButton* UseButtons[3];
  QRadioButton* SelButtons[3];
  QRadioButton* TimeButtons[2];
  QSpinBox* SpinEdit1;
  TPopupMenu VisPopupMenu;

  // Adds the visualisation and preset current now (after the pop-up chose one).
  void AddCurrent();
  void MoveSelected(int by);
  void RemoveSelected();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void addEntry(int index, int preset);
  void fitToTexts();
  TVisualizerManager& FManager;
  bool FShown = false;
};
