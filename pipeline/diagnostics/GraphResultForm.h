#pragma once
// The graph result window ("알림!!"): the output pins nothing could render with the media types
// each offered, or the first kilobyte of a file nothing could read, the file and system report,
// the playback information, and the ways out: a codec search, the essential-files manager and
// the repair of the system's media runtime.
#include "pipeline/diagnostics/GraphResult.h"
#include "platform/vcl/ModalDialog.h"

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class TCustomGraphBuilder;

class TGraphResultForm : public TModalDialog<TGraphResultForm> {
 public:
  explicit TGraphResultForm(QWidget* owner);
  // Fills the window for the builder's dead ends (not owned) and shows it modally.
  int ReportGraphBuilder(TCustomGraphBuilder* Builder, const QString& FileName);
  // The selected dead end's report (the combo box's selection handler).
  void ComboBox1Change();
  void byAnyFile1Click();
  void N2Click();

  QLabel *Label1, *Label2;
  QWidget* Panel1;
  QComboBox* ComboBox1;
  QPlainTextEdit* Memo1;
  QPushButton *Button1, *Button2, *TntButton1;
  QMenu* PopupMenu1;
  QAction *byAnyFile1, *N1, *N2;

  TCustomGraphBuilder* FCustomGraphBuilder = nullptr;
  TDumpState FDump;
  QString FFileName;

 private:
  void Report(const QStringList& lines);
};
