#pragma once
// The pixel-shader editor: a shader file of the "Shader" folder in an edit box, checked by the
// compiler as it is typed (off the window's thread, a moment after the last key), saved as
// UTF-16, tried on the playing picture and stopped again; beside it the intrinsics' help.
#include <QWidget>
#include <atomic>
#include <memory>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TShaderHost;

class TShaderEditorForm : public QWidget {
 public:
  static constexpr int kCompileDelayMs = 300;
  TShaderEditorForm(TShaderHost& host, QWidget* owner);
  ~TShaderEditorForm() override;

  // The file list filled again and the first file loaded (what showing the window does).
  void FillFiles();
  void LoadFile(const QString& name);
  // The first line made to name the chosen profile.
  void RewriteProfileLine();
  void Save();
  void Delete();
  void Test();
  void Stop();
  // The live check, now (it runs on its own thread; the answer reaches Memo2 later).
  void Compile();
  // The number of compiles answered so far (tests wait for it).
  int CompilesAnswered() const { return FAnswered; }

  QPlainTextEdit* Memo1;
  QComboBox* ComboBox2;
  QComboBox* TntComboBox1;
  QPlainTextEdit* Memo2;
  QListWidget* ListBox1;
  QPushButton *TntButton1, *TntButton2, *TntButton3, *TntButton4, *TntButton5;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString FileName() const;
  TShaderHost& FHost;
  QTimer* FCompileTimer;
  // Answers of older compiles are dropped.
  std::shared_ptr<std::atomic<int>> FGeneration = std::make_shared<std::atomic<int>>(0);
  int FAnswered = 0;
};
