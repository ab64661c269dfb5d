#pragma once
// The open-address dialog: an address or path with its history, and two preset lists read from
// "URLList.txt" and "UserList.txt" (one tab per section). The caller reads ComboBox1's text and
// FTitle (the preset chosen, cleared by typing) after an OK; 6 asks for the file dialog.
#include <QComboBox>
#include <QPushButton>
#include <functional>
#include "platform/vcl/ModalDialog.h"

class QTabBar;
class QTabWidget;
class QTreeWidget;
class QLabel;

class TURLInputForm : public TModalDialog<TURLInputForm> {
 public:
  static constexpr int ResultOpenFile = 6;
  explicit TURLInputForm(QWidget* owner);
  ~TURLInputForm() override;

  QComboBox* ComboBox1;
  QPushButton *Button1, *Button2, *Button3, *TntButton1;
  QPushButton *Button4, *Button5, *TntButton2;
  QTabWidget* XPPageControl1;
  QTabBar* XPTabControl1;
  QTreeWidget* ListView1;
  QWidget* Panel1;
  QLabel *Label1, *Label2;
  bool FFirst = true;
  QString FTitle;

  // The list file of a page (0 presets, 1 the user's).
  static QString ListFileOf(int page);
  // Reads the page's list into the tabs; the tab index is kept when valid.
  void FillTabs(int tabIndex);
  void TabChanged();
  void PageChanged();
  // "자동 업데이트": the preset list from the download address (a ZIP whose first entry it is).
  void AutoUpdate();
  // The main window's history keeper, run with the address "열기" opens.
  static std::function<void(const QString&)> AddURLHistroy;
  // Answers the update's download in tests (the address in, the bytes out).
  static std::function<bool(const QString&, QByteArray&)> Downloader;

 protected:
  void showEvent(QShowEvent*) override;
  void done(int result) override;

 private:
  void ShowSteps();
  void placeSharedParts();
  void saveSettings();
  bool FShowing = false;
  int FSortColumn = 0;
  bool FSortAscending = true;
};
