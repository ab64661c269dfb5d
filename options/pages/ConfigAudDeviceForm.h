#pragma once
// Page 42, "음성 처리": whether the audio transform is used, which renderer plays the sound
// and which sound renderer each monitor uses.
#include <memory>
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class TSystemFilterList;

class TConfigAudDeviceForm : public TRowsConfigForm {
 public:
  TConfigAudDeviceForm(QWidget* owner, TConfigHost* host);
  ~TConfigAudDeviceForm() override;
  // The renderer behind a list's index (item 0 and the null renderers: none) shows its pages.
  void ShowRendererSettings(int index);

  QComboBox *ComboBox35, *ComboBox2, *TntComboBox1;
  QCheckBox *TntCheckBox59, *TntCheckBox60, *TntCheckBox61, *CheckBox253, *TntCheckBox30;
  QPushButton *TntButton37, *Button23, *TntButton1;
  QCheckBox* Mon_CheckBox_Enable;
  QComboBox* MonitorLists[5];

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillRendererLists();
  std::unique_ptr<TSystemFilterList> FARenList;
};

void RegisterConfigAudDeviceForm();
