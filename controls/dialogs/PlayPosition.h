#pragma once
// The go-to-position window: a time ("1:02:03.5", "1 30" or plain milliseconds) or a frame
// count with an optional frame rate ("250,25") to seek to, play/pause and one frame forward,
// and the position and frame counters refreshed every 50 ms.
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include "controls/dialogs/ToolDialogHost.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TStickyWindow;

// Milliseconds of a time entry.
std::int64_t PositionEntryMs(const QString& text);
// The frame count of a frame entry and its rate after the comma (0 when none).
void FrameEntry(const QString& text, std::int64_t& frames, double& fps);
// The rate the window falls back on: the transform's, the renderer's, the renderer input's.
double ClockFrameRate(const TPlaybackClock& c);
// The time and frame texts of the two labels.
QString PositionTimeText(const TPlaybackClock& c);
QString PositionFrameText(const TPlaybackClock& c);

class TPlayPositionForm : public QDialog {
 public:
  explicit TPlayPositionForm(QWidget* owner);
  QLineEdit* TimeEdit;
  QLineEdit* FrameEdit;
  QPushButton *TimeButton, *FrameButton, *PlayButton, *StepButton, *CloseButton;
  QLabel *TimeLabel, *FrameLabel;
  QTimer Timer1;
  TStickyWindow* StickyWindow1;
  // Seeks to the entry: its milliseconds, or nothing when the frame rate is unknown.
  void GoToTime();
  void GoToFrame();
  void RefreshLabels();

 protected:
  void showEvent(class QShowEvent* event) override;
};

extern QPointer<TPlayPositionForm> PlayPositionForm;
