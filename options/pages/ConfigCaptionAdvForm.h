#pragma once
// Page 52, "고급 자막": fade and translucency, antialiasing, pre-rendering, the text engine and
// the folders searched first for subtitle files (kept under the identity key, not the option
// area, and written as a whole when the page saves).
#include "options/RowsPage.h"

class QCheckBox;
class QPushButton;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;

class TConfigCaptionAdvForm : public TRowsConfigForm {
 public:
  TConfigCaptionAdvForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  QStringList Folders() const;

  QCheckBox *CheckBox36, *CheckBox35, *CheckBox1, *CheckBox103, *CheckBox110, *CheckBox121, *CheckBox55;
  QSlider* TrackBar40;
  QTreeWidget* TntTreeView1;
  QPushButton *Button4, *TntButton1, *Button5;

 private:
  void AddFolder(const QString& folder);
  void EditFolder(QTreeWidgetItem* item);
};

void RegisterConfigCaptionAdvForm();
