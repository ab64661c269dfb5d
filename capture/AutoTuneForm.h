#pragma once
// The channel scan window: a progress line and a cancel button whose Tag turns 1 when pressed;
// the scan reads it between channels.
#include <QWidget>

class QLabel;
class QPushButton;

class TAutoTuneForm : public QWidget {
 public:
  explicit TAutoTuneForm(QWidget* owner);
  void SetProgress(const QString& text);
  bool Cancelled() const { return CancelTag == 1; }

  QLabel* ProgressLabel;
  QPushButton* CancelButton;
  int CancelTag = 0;
};
