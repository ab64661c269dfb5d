#pragma once
// Page 5, "키 재설정/리모콘 설정": the shortcut of every main-menu item, named key sets, remote
// buttons bound to menu items, the two remote receivers and the global hot keys. Key-map edits
// act on the main window's key map at once and reach its file when the page saves.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class THotKeyEdit;
class TMenuItem;

class TConfigKeyForm : public TRowsConfigForm {
 public:
  TConfigKeyForm(QWidget* owner, TConfigHost* host);
  ~TConfigKeyForm() override;
  void LoadOption() override;
  void SaveOption() override;
  void FillKeyPresetList();
  void RefreshKeyData();
  QTreeWidgetItem* NodeOf(const TMenuItem* item) const;

  QTreeWidget* TreeView5;
  THotKeyEdit *HotKey1, *HotKey2;
  QPushButton *Button70, *Button69, *Button6, *Button7, *TntButton1, *TntButton2;
  QComboBox* ComboBox4;
  QLineEdit *Edit11, *Edit9, *Edit10;
  QCheckBox *CheckBox199, *CheckBox205, *TntCheckBox1;
  QLabel *Label242, *Label243;
  QTreeWidget* TntListView1;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  TMenuItem* Selected() const;
  void BuildTree();
  void ShowNode(QTreeWidgetItem* node);
  void PaintNode(QTreeWidgetItem* node);
  void AssignKey();
  void ChoosePreset(int index);
  void NewPreset();
  void DeletePreset();
  void AddHotkeyRow();
  void HotkeyChanged();
  void LoadHotkeyList();
  QString RemoteSection() const;
  bool FShowing = false;
};

void RegisterConfigKeyForm();
