#pragma once
// "내장 오디오 코덱 설정": the settings of the player's own audio decoder, on the decoder that
// plays (heard at once) or on a temporary one; the decoder stores its part after every change.
// Six values of the dialog itself live in memory and are stored when it closes.
#include <QTimer>
#include "platform/vcl/ModalDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class TConfigHost;
class TFFAudioCodec;

class TAudioCodecPropForm : public TModalDialog<TAudioCodecPropForm> {
 public:
  TAudioCodecPropForm(QWidget* owner, TConfigHost* host);
  // Shows the decoder's values and the dialog's own (also on the timer).
  void FormShow();

  TFFAudioCodec* FZuvACodec = nullptr;  // not owned
  int Tag = 0;
  QTimer Timer1;
  QLabel *Label5, *Label6, *Label7;
  QComboBox *ComboBox10, *TntComboBox3, *TntComboBox1, *TntComboBox2;
  QCheckBox *TntCheckBox5, *CheckBox3, *CheckBox4, *TntCheckBox3, *TntCheckBox4, *TntCheckBox6;
  // Voice, surround, LFE levels in percent.
  QSlider* Levels[3];
  QLabel* LevelLabels[3];
  QSpinBox* SpinEdit3;
  QSlider *TrackBar53, *StatusTrackBar1, *StatusTrackBar2, *StatusTrackBar3;
  QLabel *DolbyLabel, *HeadphoneLabel, *LFEFreqLabel, *LFEGainLabel;
  QCheckBox *TntCheckBox1, *TntCheckBox2;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void ModeEnabling();
  void LFEEnabling();
  // The decoder's output mode applied again (a format change reaches the output).
  void ReapplyMode();
  void DecoderChanged(bool reapply, bool timer);
  TConfigHost* FHost;
};
