#pragma once
// What the options window's and pages' tests share: a widget application and a main window
// stand-in that counts what it was asked.
#include <QApplication>
#include <QStringList>
#include <vector>
#include "foundation/language/TranslateForm.h"
#include "options/ConfigHost.h"
#include "pipeline/dshowutil/DShowExtras.h"

inline void EnsureWidgetApplication() {
  static int argc = 1;
  static char name[] = "options";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

class TTestConfigHost : public TConfigHost {
 public:
  void TranslateForm(QWidget*) override {}
  void CommonShowStep(QWidget*) override {}
  bool StayOnTop() const override { return false; }
  HWND MessageWindow() const override { return nullptr; }
  void MenuRebuildPending() override { ++rebuilds; }
  QString BackgroundImageName() const override { return background; }
  void SetBackgroundImageName(const QString& name) override { background = name; }
  void LoadCustomBackground(const QString&) override {}
  void TrayIconProcess() override { ++trays; }
  void SetMainEnabled(bool on) override { mainEnabled.push_back(on); }
  void HideSubtitleOverlay() override { ++overlayHidden; }
  void RefreshCaptionNow() override { ++redrawsNow; }
  bool ScreenPosShown() const override { return screenPosShown; }
  TSmiAnalysis* SubtitleModel() override { return model; }
  bool SubtitleBaseColourSet() const override { return baseColour; }
  TVoiceList& VoiceList() override { return voices; }
  QStringList SkinList() const override { return skins; }
  void SelectSkinControls(int index) override { calls << QStringLiteral("controls %1").arg(index); }
  void LoadSkin(const QString& name) override { calls << QStringLiteral("skin ") + name; }
  void ApplyColorTheme() override { calls << QStringLiteral("theme"); }
  void SetControlMenuAlpha(int alpha) override { calls << QStringLiteral("alpha %1").arg(alpha); }
  void AutoPersistChanged(bool on) override { calls << QStringLiteral("auto persist %1").arg(on); }
  void MainPanelResize() override { calls << QStringLiteral("resize"); }
  void TopMostProcess() override { calls << QStringLiteral("top most"); }
  QRect MainWindowRect() const override { return window; }
  void ShowFilterDialog(QWidget*, IBaseFilter* filter) override {
    GUID id = GUID_NULL;
    if (filter) filter->GetClassID(&id);
    shownFilters.push_back(id);
  }
  void ShowFilterPropertyPages(QWidget*, IUnknown*) override { calls << QStringLiteral("property pages"); }
  QString AllExtensions() const override { return allExt; }
  void FolderSearchOption(const QString& name, const QVariant& value) override {
    calls << name + u' ' + value.toString();
  }
  void FolderSearchRedraw() override { calls << QStringLiteral("explorer redraw"); }
  bool HasAnyGraph() const override { return anyGraph; }
  void CloseMedia() override { calls << QStringLiteral("close"); }
  TDSPPlugInList* DSPPlugIns(bool audio) override { return audio ? audioPlugIns : videoPlugIns; }
  TDCWAVisualPluginList* VisualPlugins() override { return visual; }
  bool WinampSourcePlaying() const override { return winampPlaying; }
  void StartIdleVideo() override { calls << QStringLiteral("idle video"); }
  void AutoRotationOff() override { calls << QStringLiteral("rotation off"); }
  void LocalTextEffect(const QString& text) override { calls << QStringLiteral("message ") + text; }
  int ShowModal(QDialog& dialog) override {
    calls << QStringLiteral("modal ") + dialog.objectName();
    return 2;
  }
  QString LastEqulizerName() const override { return lastEqualizer; }
  void SetLastEqulizerName(const QString& name) override { lastEqualizer = name; }
  TMenuItem* ComponentItem(const QString& name) override { return name == QStringLiteral("AudioRenSelMenu") ? renderers : nullptr; }
  void ApplyHardwareColor(const DDCOLORCONTROL* c) override {
    calls << (c ? QStringLiteral("colour %1 %2 %3 %4 %5 %6 flags %7")
                      .arg(c->lBrightness).arg(c->lContrast).arg(c->lHue).arg(c->lSaturation).arg(c->lSharpness).arg(c->lGamma)
                      .arg(c->dwFlags)
                : QStringLiteral("colour restored"));
  }
  void AutoPanScan(bool on) override { calls << QStringLiteral("pan scan %1").arg(on); }
  TMenuItem* renderers = nullptr;  // the audio-renderer menu
  QString lastEqualizer;
  TDSPPlugInList *audioPlugIns = nullptr, *videoPlugIns = nullptr;
  TDCWAVisualPluginList* visual = nullptr;
  bool winampPlaying = false;
  std::vector<GUID> shownFilters;  // the class of each filter whose settings were asked for
  QString allExt = QStringLiteral(".AVI .MKV .MP4");
  bool anyGraph = false;
  QStringList skins, calls;  // what the main window was asked, in order
  QRect window;
  TSmiAnalysis* model = nullptr;
  bool baseColour = false;
  TVoiceList voices;
  int rebuilds = 0, trays = 0, overlayHidden = 0, redrawsNow = 0;
  bool screenPosShown = false;
  std::vector<bool> mainEnabled;
  QString background;
};

// The main window's part in a language: a page's texts from the language file as it is made.
class TTranslatingHost : public TTestConfigHost {
 public:
  explicit TTranslatingHost(TCustomIniFile& file) : FFile(file) {}
  void TranslateForm(QWidget* form) override { ::TranslateForm(FFile, form); }

 private:
  TCustomIniFile& FFile;
};
