#pragma once
// Page 33, "여백/팬 & 스캔 자동 계산": the margins round the picture, its extension or cut to a
// ratio of the user's list, and the automatic pan & scan.
#include <vector>
#include "options/RowsPage.h"

class QComboBox;

class TConfigVidMarginForm : public TRowsConfigForm {
 public:
  TConfigVidMarginForm(QWidget* owner, TConfigHost* host);
  // "...": the ratio list edited, stored however the dialog closes, and the list rebuilt.
  void TntButton26Click();
  // "확장 기능을 사용하지 않음", then per ratio its extend and its cut item.
  void FillExtendList(const std::vector<double>& x, const std::vector<double>& y);

  QComboBox* ComboBox32;
};

void RegisterConfigVidMarginForm();
