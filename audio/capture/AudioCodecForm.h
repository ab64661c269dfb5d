#pragma once
// The sound capture window: records the sound that plays into a file, through an encoder
// plug-in or the system compressor, showing the source format, the byte counts and the time.
// The audio transform hands it every processed block (CompressAudio, its streaming thread).
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include "audio/capture/AudioCompressor.h"
#include "audio/capture/CaptureFile.h"
#include "audio/capture/EncoderPlugins.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TAudioStreamResampler;
class TStickyWindow;

// What the window asks of the main window.
class TCaptureHost {
 public:
  virtual ~TCaptureHost() = default;
  // A new file name in the capture folder for the playing medium, with the extension.
  virtual QString CaptureFileName(const QString& ext, int kind) = 0;
  // The configuration file handed to plug-ins.
  virtual QString WinampIniFile() = 0;
  virtual void LoadLanguage(QObject* form) = 0;
};

class TAudioCodecForm : public QWidget {
 public:
  explicit TAudioCodecForm(TCaptureHost* host, QWidget* parent = nullptr);
  ~TAudioCodecForm() override;

  void CompressAudio(const void* Pcm, int len, int bps, int nch, int srate, bool IsFloat);
  // Start and stop, as the button does.
  void Button3Click();
  bool Recording() const { return FTag == 1; }
  bool HasOutputStream() const { return FFileStream.IsOpen(); }
  bool CaptureAfterEffects() const;
  bool CaptureAtStart() const;
  QString FileName() const;
  void SetFileName(const QString& name);
  std::int64_t PCMBytes() const { return FPCMByte; }
  std::int64_t CompressedBytes() const { return FCompressedByte; }

  QLineEdit* FilenameEdit1 = nullptr;
  QComboBox *ComboBox1 = nullptr, *TntComboBox3 = nullptr, *TntComboBox4 = nullptr;
  QRadioButton *TntRadioButton1 = nullptr, *TntRadioButton2 = nullptr;
  QCheckBox *TntCheckBox1 = nullptr, *CheckBox1 = nullptr, *TntCheckBox2 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
  QLabel *Label6 = nullptr, *Label7 = nullptr, *Label9 = nullptr;
  QTimer Timer1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormShow();
  void ComboBox1Select();
  void TntComboBox3DropDown();
  void TntComboBox3Select();
  void TntRadioButton1Click();
  void Button2Click();
  void FilenameEdit1Exit();
  void Timer1Timer();
  void setExtension(const QString& ext);
  void saveSettings();
  void endRecording();
  // The format's bytes out of a compressor run: the file opened on the first pass.
  bool openOutput(TAudioCompressor& compressor, bool wave);
  void compressWith(TAudioCompressor& compressor, bool drain, int nch, int srate);
  void encodeWithPlugin(bool drain, int nch, int srate);

  TCaptureHost* FHost;
  std::vector<std::uint8_t> FSrcMemory;  // PCM waiting to be encoded
  AudioCoder* FCodec = nullptr;
  std::atomic<std::int64_t> FCompressedByte{0}, FPCMByte{0};
  std::vector<std::uint8_t> FCompressedMem;
  std::recursive_mutex FLock;
  std::atomic<int> FInBps{0}, FInSRate{0}, FInNumch{0};
  std::int64_t FWaveHeaderPosition = 0;
  int FSelectItem = -1;
  bool FSelectAcm = false;  // the fixed item is "*시스템 ACM코덱 사용"
  QString FSelectFile;
  TAudioCompressor FAudioCompressor, FSysCompressor;
  bool FDownSample = true, FUseSystem = true, FStarting = false;
  TAudioEncoderArray FWinampAudioCodec;
  bool FUseWaveFormat = false;
  DWORD FOldTime = 0;
  QString FOldCaption;
  std::unique_ptr<TAudioStreamResampler> FAudioReSample;
  int ComboIdx = -1;
  QString Fstr;
  TCaptureFile FFileStream;
  std::atomic<int> FTag{0};
  bool FShownOnce = false;
  std::unique_ptr<TStickyWindow> StickyWindow1;
  // The format of the running recording as the encoders get it.
  int FFormatIndex = 0;
};

// The window while it exists. The streaming thread reaches it only through the two calls below,
// which hold the lock the window's close takes before it lets go of the window.
extern QPointer<TAudioCodecForm> AudioCodecForm;
// Whether a recording wants the blocks, and (afterEffects) whether after the effect chain.
bool AudioCaptureWanted(bool* afterEffects);
void AudioCaptureBlock(const void* pcm, int len, int bps, int nch, int srate, bool isFloat);
