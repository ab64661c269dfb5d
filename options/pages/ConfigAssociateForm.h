#pragma once
// Page 54, "확장자 정의/파일 연결/캡처": the extension groups the open dialogs and drops go by,
// the file associations of the player (written to the system only when applied), and the
// folder and picture format of frame capture. Its values live under the identity key, shared
// by every option set.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TConfigAssociateForm : public TRowsConfigForm {
 public:
  TConfigAssociateForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  // The rows; each caption, description, icon file and icon index.
  QTreeWidgetItem* AddAssociationRow(const QString& extension, int iconIndex, const QString& description);
  void FillDefaultList();
  void RefreshCheckStates();
  void CheckExtensions(const QString& list);
  void Apply();
  bool FileAssChanged() const { return FFileAssChanged; }

  QLineEdit* GroupEdits[7];
  QCheckBox* GroupUses[7];
  QPushButton* GroupDefaults[7];
  QTreeWidget* TntListView1;
  QLineEdit *TntEdit2, *TntEdit3;
  QPushButton *TntButton28, *TntButton29, *TntButton31, *TntButton30, *TntButton32, *Button12, *Button13, *TntButton1,
      *TntButton2, *Button60, *TntButton33;
  QCheckBox *TntCheckBox10, *TntCheckBox12, *TntCheckBox13, *TntCheckBox14, *TntCheckBox15, *TntCheckBox6;
  QLineEdit* DirectoryEdit1;
  QPushButton* DirectoryButton1;
  QComboBox* TntComboBox1;
  bool myRegOpenOK = false;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowAssociations();
  void ReadStoredList();
  void AddGroupAssociationRows(const QString& list, const QString& description);
  QTreeWidgetItem* AppendRow(const QString& caption, const QString& description, const QString& iconFile, int iconIndex,
                             bool checked);
  // Without administrator rights some actions warn first, then carry on.
  void WarnWithoutRights();
  void AddRow();
  void DeleteRow();
  void ModifyRow();
  void ChangeIcon(QTreeWidgetItem* row);
  void RestoreDefaults();
  void RestorePrevious();
  void CleanUserOverrides(const QString& extension);
  void MarkChanged();
  bool FFileAssChanged = false;
};

void RegisterConfigAssociateForm();
