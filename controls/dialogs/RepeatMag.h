#pragma once
// The A-B repeat window: set and reset the section's ends, turn the repeat on, step between
// subtitles, repeat a subtitle's section or a quick section, and the counts of each kind.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TStickyWindow;

class TRepeatMagForm : public QDialog {
 public:
  explicit TRepeatMagForm(QWidget* owner);
  // The window from the main window's repeat state.
  void UpdateInfo();
  QPushButton* StartButton;
  QPushButton* EndButton;
  QPushButton *ResetEndButton, *UseButton, *PrevCaptionButton, *NextCaptionButton, *CaptionRepeatButton, *FastRepeatButton;
  QSpinBox *FastTimeEdit, *FastCountEdit, *CaptionCountEdit, *NormalCountEdit;
  QCheckBox* AutoStartCheck;
  QLabel* CountLabel;
  TStickyWindow* StickyWindow1;

 protected:
  void showEvent(class QShowEvent* event) override;
  void keyPressEvent(class QKeyEvent* event) override;

 private:
  void EvenButtons();
  QString FStartCaption, FEndCaption;
};

// The one A-B repeat window, while it is open.
extern QPointer<TRepeatMagForm> RepeatMagForm;
