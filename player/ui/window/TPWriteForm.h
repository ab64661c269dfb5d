#pragma once
// The stream recorder window: records the transport or program stream that the playing graph's
// recorder receives into a file of the user's choice. It stays for the run once made.
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TTPWriteFilter;

class TTPWriteForm : public QWidget {
 public:
  // findRecorder: the playing graph's recorder, or nil.
  TTPWriteForm(QWidget* owner, std::function<TTPWriteFilter*()> findRecorder);
  ~TTPWriteForm() override;
  void StartRecording();
  void StopRecording();
  // The buttons and the state line follow the graph's recorder; refreshed twice a second while
  // the window shows.
  void ShowState();
  QLineEdit* FileEdit;
  QPushButton* BrowseButton;
  QPushButton* StartButton;
  QPushButton* StopButton;
  QLabel* StateLabel;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  std::function<TTPWriteFilter*()> FFindRecorder;
  QTimer* FTimer;
};

// The window once made, else nil.
extern TTPWriteForm* TPWriteForm;
