#pragma once
// The option loaders' windows as a test sees them: fields bound to the table, one line per call.
#include <QStringList>
#include "foundation/options/OptionWindows.h"

class TRecordingOptionWindows : public TOptionWindows {
 public:
  TRecordingOptionWindows() {
    BindMainFormOptionFields(&State);
    BindPlayListFormOptionFields(&PlayList);
    BindVisualPluginOptionFields(&VisualPluginFields);
    SetOptionWindows(this);
  }
  ~TRecordingOptionWindows() override {
    SetOptionWindows(nullptr);
    BindMainFormOptionFields(nullptr);
    BindPlayListFormOptionFields(nullptr);
    BindVisualPluginOptionFields(nullptr);
  }

  TMainFormState State;
  TPlayListFormOptionFields PlayList;
  TVisualPluginOptionFields VisualPluginFields;   // bound to the table
  TVisualPluginOptionFields VisualPluginOptions;  // as the list was configured
  QStringList Calls;
  bool Arguments = false;
  QRect Bounds{100, 100, 640, 400};
  QSize Client{620, 360};
  QSize Screen{1920, 1080};
  QRect Work{0, 0, 1920, 1040};
  QString OpenDialogFile;
  QString BrowseFolder;

  TMainFormState& MainState() override { return State; }
  bool StartedWithArguments() override { return Arguments; }
  QRect MainBounds() override { return Bounds; }
  void SetMainBounds(const QRect& r) override { Bounds = r; }
  QSize MainClientSize() override { return Client; }
  void SetMainClientSize(int w, int h) override { Client = QSize(w, h); }
  QSize ScreenSize() override { return Screen; }
  QRect WorkArea() override { return Work; }
  void SetWindowSize(int w, int h, bool force) override { log(QStringLiteral("SetWindowSize %1 %2 %3").arg(w).arg(h).arg(force)); }
  void GetBackScreenSize(bool, int& w, int& h) override { w = 480, h = 270; }
  void SetAlphaBlend(bool playList, int value) override {
    log(QStringLiteral("SetAlphaBlend %1 %2").arg(playList ? "playlist" : "main").arg(value));
  }
  void SetPlayListFont(const QString& name, int size) override { log(QStringLiteral("SetPlayListFont %1 %2").arg(name).arg(size)); }
  bool HasTouchInput() override { return false; }
  QString GetTouchSkinName() override { return QString(); }
  void LoadMenuBitmapList(const QString& skin) override { log(QStringLiteral("LoadMenuBitmapList ") + skin); }
  void ProcessLanguageTooltip() override { log(QStringLiteral("ProcessLanguageTooltip")); }
  void ResetCustomKey() override { log(QStringLiteral("ResetCustomKey")); }
  void RefreshRemoteControls() override { log(QStringLiteral("RefreshRemoteControls")); }
  QString VerifyLastFile(const QString& f) override { return f; }
  void SetOpenDialogFileName(const QString& f) override { OpenDialogFile = f; }
  void SetBrowseFolder(const QString& f) override { BrowseFolder = f; }
  void SetWebSearchChecked(bool) override {}
  void PostMainMessage(UINT msg, WPARAM w, LPARAM l) override { log(QStringLiteral("Post %1 %2 %3").arg(msg).arg(w).arg(l)); }
  void PlayListMenuClick() override { log(QStringLiteral("PlayListMenuClick")); }
  void ShowControlBox() override { log(QStringLiteral("ShowControlBox %1").arg(FormScaleValue)); }
  void ConfigureVisualPlugins(const TVisualPluginOptionFields& options) override { VisualPluginOptions = options; }
  QStringList VisualPluginNames() override { return {}; }
  void InitVisualPlugin(int, int) override {}
  QStringList DScalerFilterNames() override { return {}; }
  void SetDScalerFilterUse(int, bool) override {}
  void LoadAudioPlugIn(const QString&) override {}
  void LoadVideoPlugIn(const QString&) override {}
  void LoadAndApplyHotKey() override {}
  void TrayIconProcess() override {}
  void SetDefaultSubtitleClass(const QString& c) override { log(QStringLiteral("SetDefaultClass ") + c); }
  bool LoadVideoTransformOption() override {
    log(QStringLiteral("LoadVideoTransformOption"));
    return true;
  }
  void ReLoadMovie(bool fast) override { log(QStringLiteral("ReLoadMovie %1").arg(fast)); }
  void LoadPixelShader(const QString& name, bool stereo) override {
    log(QStringLiteral("LoadPixelShader %1 %2").arg(name).arg(stereo));
  }
  void ConfigListFill() override { log(QStringLiteral("ConfigListFill")); }

  // The calls that start with prefix.
  QStringList CallsTo(const QString& prefix) const { return Calls.filter(QRegularExpression(u'^' + prefix)); }

 private:
  void log(const QString& line) { Calls << line; }
};
