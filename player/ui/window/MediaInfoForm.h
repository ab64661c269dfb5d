#pragma once
// The advanced playback information window: the report and the decoders and formats in use.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TMediaInfoForm : public QDialog {
 public:
  explicit TMediaInfoForm(QWidget* owner);
  QPlainTextEdit* Memo1;
  QPushButton* VideoDecoderButton;
  QPushButton* AudioDecoderButton;
  QLabel* VideoFormatLabel;
  QLabel* AudioFormatLabel;
};
