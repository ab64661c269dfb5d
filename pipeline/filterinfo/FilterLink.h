#pragma once
// The filter information dialog that the graph builder shows in its filter debug mode: the
// filter's name, class id and module report, and two check boxes the caller reads afterwards.
#include <QDialog>
#include "platform/win32/Guid.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Applies the current language file to a form; the main window installs it. Nil: forms keep
// their built-in texts.
using TFormLanguageLoader = void (*)(QWidget* form);
extern TFormLanguageLoader FilterLinkLanguageLoader;

class TFilterLinkInfo : public QDialog {
 public:
  // The form "FilterLinkInfo", already translated.
  explicit TFilterLinkInfo(QWidget* owner = nullptr);

  // Name in Edit1, class id in Edit2, the class's module report in Memo1.
  void ShowFilter(const QString& filterName, REFCLSID clsid);

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QPlainTextEdit* Memo1;
  QPushButton* Button1;
  QCheckBox* CheckBox1;  // show no more dialogs for this graph builder
  QCheckBox* CheckBox2;  // switch the filter debug mode off for this run

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void TntFormCreate();
};
