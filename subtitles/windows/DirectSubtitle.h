#pragma once
// The manual-subtitle window: lines typed or read from a file appear at once as captions,
// timed at the playing position.
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TStickyWindow;

class TDirectSubtitleForm : public QWidget {
 public:
  explicit TDirectSubtitleForm(QWidget* owner);
  // A caption of that text at the playing position, without end time; the current model first
  // drops a loaded subtitle file.
  void PostCaption(const QString& text);
  void LoadFile();
  QTabWidget* PageControl1;
  QPlainTextEdit *TntMemo1, *TntMemo2;
  QLineEdit* FilenameEdit1;
  QToolButton* Button1;
  QString Fstr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void enterInMemo(QPlainTextEdit* memo, Qt::KeyboardModifiers modifiers);
  void postCaretLine(QPlainTextEdit* memo);
  bool FShown = false;
  TStickyWindow* FSticky = nullptr;
};

extern QPointer<TDirectSubtitleForm> DirectSubtitleForm;
