/*
 * Gives option-loading code a way to read and change the player's windows through the virtual
 * methods of a base class, so that it needs no window type itself. TPlayerWindows holds one such
 * object, installs it with SetOptionWindows before it creates the main window, and takes it out
 * again before it deletes the windows. Calls can therefore arrive while the main window is still
 * being built, which is why a fallback state is kept here.
 */
#pragma once
// The option loaders' view of the main window and the playlist window.
#include "foundation/options/OptionWindows.h"

class TPlayerOptionWindows : public TOptionWindows {
 public:
  // Returns a reference, so it cannot answer "no window" with null; an object has to stand behind
  // the reference at any time.
  TMainFormState& MainState() override;
  bool StartedWithArguments() override;

  QRect MainBounds() override;
  void SetMainBounds(const QRect& bounds) override;
  QSize MainClientSize() override;
  void SetMainClientSize(int width, int height) override;
  QSize ScreenSize() override;
  QRect WorkArea() override;
  void SetWindowSize(int width, int height, bool force) override;
  void GetBackScreenSize(bool openSettings, int& width, int& height) override;
  void SetAlphaBlend(bool playList, int value) override;
  void SetPlayListFont(const QString& name, int size) override;
  bool HasTouchInput() override;

  QString GetTouchSkinName() override;
  void LoadMenuBitmapList(const QString& skin) override;
  void ProcessLanguageTooltip() override;
  void ResetCustomKey() override;
  void RefreshRemoteControls() override;

  QString VerifyLastFile(const QString& fileName) override;
  void SetOpenDialogFileName(const QString& fileName) override;
  void SetBrowseFolder(const QString& folder) override;
  void SetWebSearchChecked(bool checked) override;
  void PostMainMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PlayListMenuClick() override;
  void ShowControlBox() override;

  void ConfigureVisualPlugins(const TVisualPluginOptionFields& options) override;
  QStringList VisualPluginNames() override;
  void InitVisualPlugin(int plugin, int module) override;
  QStringList DScalerFilterNames() override;
  void SetDScalerFilterUse(int filter, bool use) override;
  void LoadAudioPlugIn(const QString& name) override;
  void LoadVideoPlugIn(const QString& name) override;
  void LoadAndApplyHotKey() override;
  void TrayIconProcess() override;

  void SetDefaultSubtitleClass(const QString& classes) override;
  bool LoadVideoTransformOption() override;
  void ReLoadMovie(bool fastMode) override;
  void LoadPixelShader(const QString& name, bool stereo) override;
  void ConfigListFill() override;

 private:
  // A member and not a local, because a reference handed out by MainState must stay valid after
  // the call returns.
  TMainFormState FNoWindow;  // before the main window exists
};
