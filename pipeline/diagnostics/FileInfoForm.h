#pragma once
// The file information window ("파일 정보"): the MediaInfo analysis of the current file or of a
// playlist entry as a tree, copied to the clipboard as indented text; files dropped on it are
// analysed.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class TFileInfoForm : public QDialog {
 public:
  explicit TFileInfoForm(QWidget* owner);
  ~TFileInfoForm() override;
  // tag 0: "[Current File]" (currentFile) first; 1 + n: opened for playlist entry n.
  void Fill(int tag, const QStringList& entries, const QString& currentFile);
  void AnalisisFile(const QString& ws);
  // The tree as text: one node a line, three blanks per level.
  QString TreeText() const;

  QLabel* TntLabel1;
  QComboBox* TntComboBox1;
  QTreeWidget* TntTreeView1;
  QPushButton *TntButton1, *TntButton2, *TntButton3;

 protected:
  void dragEnterEvent(class QDragEnterEvent* event) override;
  void dropEvent(class QDropEvent* event) override;
  void closeEvent(class QCloseEvent* event) override;

 private:
  QString SelectedFile() const;
  void AnalyseSelected();
  void WinampInfoClick();
  QString FCurrentFile;
};

// The window while it exists, else nil.
extern TFileInfoForm* FileInfoForm;
