#pragma once
// The control box: a small borderless skinned window of six pages of quick controls (equaliser
// with presets, DVD navigation, picture, audio effects, subtitles, frame capture). Its buttons
// run the main window's menu handlers by tag; its sliders set the in-memory options.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include "platform/vcl/Menus.h"

class TControlBoxHost;
class TFastDIB;
class TPageControlEx;
class TSkinButton;
class TSkinImage;
class TSkinPanel;
class TSlider;
class TStickyWindow;
class TTransTabSet;

class TControlBoxForm : public QWidget {
 public:
  explicit TControlBoxForm(TControlBoxHost* host, QWidget* parent = nullptr);
  ~TControlBoxForm() override;

  void LoadSkin(const QString& Skin, const QString& ini);
  // The equaliser page from the in-memory options.
  void EqulizerUpdate();
  void VisibleDefaultControl();
  // Draws the frame; only the title row when the activation changed (full false).
  void CtrlBoxResize(bool full);
  void SetAlphaValue(int alpha);
  int AlphaValue() const { return FAlphaValue; }
  // The presets: the list offered, one loaded into the bands, saved and deleted (by the name
  // in the list's text).
  void PresetDropDown();
  void PresetSelected(const QString& name);
  void SavePreset();
  void DeletePreset();

  TSkinPanel* CtrlBox;
  TSkinButton *CB_MenuButton, *CB_CloseButton;
  TTransTabSet* Control_Button;
  TPageControlEx* Control_Box;
  TSkinImage *CB_Equlizer, *CB_DVD, *CB_Video, *CB_Audio, *CB_Caption, *CB_Capture;
  std::array<TSlider*, 10> Bands{};  // Slider4 .. Slider13
  TSlider *Slider1, *Slider2, *Slider3, *Slider14, *Slider15, *Slider16, *Slider17, *Slider18, *Slider19;
  QPushButton *EqualizerButton, *ZeroDBButton, *SaveButton, *DeleteButton, *CB_JSFixButton;
  QComboBox* ComboBox4;
  QLineEdit* DirectoryEdit1;
  TPopupMenu SysPopupMenu;
  TStickyWindow* StickyWindow1;
  bool IsFirst = true;
  int FActive = 1;
  TFastDIB* FSkinImg;
  int FSkinRoundRect = 0;
  bool FUseInactiveMode = false;
  QString FLastLayout;  // the layout INI the skin was last loaded with

 protected:
  void showEvent(QShowEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void changeEvent(QEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void buildEqualizerPage(QWidget* page);
  void buildVideoPage(QWidget* page);
  void buildAudioPage(QWidget* page);
  void buildDvdPage(QWidget* page);
  void buildCaptionPage(QWidget* page);
  void buildCapturePage(QWidget* page);
  QWidget* addPage(const char* imageName, TSkinImage*& image);
  QPushButton* button(QWidget* page, const char16_t* caption, int tag, QRect r, std::function<void(int)> run);
  TSlider* slider(QWidget* page, const char* name, bool vertical, int min, int max, int start, QRect r);
  void bandChanged(TSlider* moved);
  void amplifierChanged();
  void colorControlsChanged();
  void showHint(TSlider* s, const QString& text);
  void frameMouseDown(int x, int y);

  TControlBoxHost* FHost;
  int FAlphaValue = 255;
  bool FEqualizerLoading = false;
};

// The one control box while it exists.
extern TControlBoxForm* ControlBoxForm;
