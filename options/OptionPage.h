#pragma once
// The base of every option page: made inside the options window's page host, it reads its
// values from the option area active when it was made, writes them back when the user leaves it,
// remembers its last tab, and tells its handlers a fill from a user's change.
#include <QString>
#include <QWidget>
#include <functional>
#include "controls/XPPageCtrl.h"
#include <vector>

class QTabWidget;
class TConfigHost;

class TBaseConfigForm : public QWidget {
 public:
  TBaseConfigForm(QWidget* owner, TConfigHost* host, const QString& formName);
  // The shared creation step: the page's texts from the language file. A page runs it once its
  // controls exist.
  void FormCreate();
  // Reads the page's values into its controls; empty in the base. Failures are the page's.
  virtual void LoadOption();
  // Writes the controls' values; empty in the base.
  virtual void SaveOption();
  // The page's first show loads it and opens its last tab; later shows load nothing.
  void FormShow();
  // Stores the page's tab; from then on the page is loading for good.
  void LastProcess();
  // Asks the main window to draw the subtitles again (not while the page fills).
  void RefreshCaption(bool Force);

  TXPPageControl* MainPageControl;
  QWidget* MainTabSheet;
  bool FIsFirst = true;
  bool FIsLoading = false;
  QString FSrcRegKey, FDstRegKey;
  int Tag = 0;  // the page id; -1000 marks a page being replaced

 protected:
  void showEvent(QShowEvent* event) override;
  TConfigHost* FHost;
};
