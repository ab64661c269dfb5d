#pragma once
// Page 10, "Splitter 필터": the splitter of each container, built in or one of the user's
// external filters of its kind.
#include "options/RowsPage.h"
#include "options/pages/ExtChoiceRows.h"

class QCheckBox;
class QComboBox;
class QPushButton;

constexpr int SplitterLists = 11;

class TConfigSplitterForm : public TRowsConfigForm {
 public:
  TConfigSplitterForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  // The external entries of each list's kind after its fixed items.
  void FillExtFilterCombos();

  // In the order "ExtMP3Splitter", "ExtAACSplitter", "ExtRMSplitter", "ExtMKVSplitter",
  // "ExtOGGSplitter", "MPEG1SeekFix", "MPEG2SeekFix", "ExtTPSplitter", "MPEG4Splitter",
  // "ExtFLVSplitter", "ExtEtcSplitter".
  QComboBox* Lists[SplitterLists];
  QPushButton* SettingsButtons[SplitterLists];
  QPushButton* TntButton3;
  QCheckBox *CheckBox182, *TntCheckBox44, *TntCheckBox1, *TntCheckBox42, *TntCheckBox43, *TntCheckBox63, *TntCheckBox41;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TExtChoiceRows FChoices;
};

void RegisterConfigSplitterForm();
