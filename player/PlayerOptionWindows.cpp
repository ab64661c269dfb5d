#include "player/PlayerOptionWindows.h"

#include <QFileInfo>
#include <QScreen>
#include "audio/visual/WinampVisPlugins.h"
#include "foundation/numeric/CpuFeatures.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/startup/Application.h"
#include "platform/win32/messages/WindowMessages.h"
#include "options/ConfigForm.h"
#include "player/MainForm.h"
#include "player/ui/playback/MainWindowHelpers.h"
#include "playlist/PlayListForm.h"
#include "subtitles/SmiAnalysis.h"
#include "video/tools/DScalerHost.h"

namespace {

void record(const QString& call) {
  if (MainForm) MainForm->RecordCall(call);
}

QScreen* mainScreen() { return MainForm ? MainForm->screen() : nullptr; }

}  // namespace

TMainFormState& TPlayerOptionWindows::MainState() { return MainForm ? *MainForm : FNoWindow; }
bool TPlayerOptionWindows::StartedWithArguments() { return !ProgramParams().isEmpty(); }

QRect TPlayerOptionWindows::MainBounds() { return MainForm ? MainForm->geometry() : QRect(); }
void TPlayerOptionWindows::SetMainBounds(const QRect& bounds) {
  if (MainForm) MainForm->setGeometry(bounds);
}
QSize TPlayerOptionWindows::MainClientSize() { return MainForm ? MainForm->size() : QSize(); }
void TPlayerOptionWindows::SetMainClientSize(int width, int height) {
  if (MainForm) MainForm->resize(width, height);
}
QSize TPlayerOptionWindows::ScreenSize() {
  QScreen* s = mainScreen();
  return s ? s->size() : QSize(1920, 1080);
}
QRect TPlayerOptionWindows::WorkArea() {
  QScreen* s = mainScreen();
  return s ? s->availableGeometry() : QRect(QPoint(0, 0), ScreenSize());
}

void TPlayerOptionWindows::SetWindowSize(int width, int height, bool force) {
  if (!MainForm) return;
  MainForm->SetWindowSize(width, height == 0 ? MainForm->height() : height, force);
  record(QStringLiteral("SetWindowSize %1 %2 %3").arg(width).arg(height).arg(force));
}

void TPlayerOptionWindows::GetBackScreenSize(bool openSettings, int& width, int& height) {
  if (MainForm) MainForm->GetBackScreenSize(openSettings, width, height);
}

void TPlayerOptionWindows::SetAlphaBlend(bool playList, int value) {
  QWidget* window = playList ? static_cast<QWidget*>(PlayListForm) : static_cast<QWidget*>(MainForm);
  if (window) window->setWindowOpacity(value < 255 ? std::clamp(value, 0, 255) / 255.0 : 1.0);
}

void TPlayerOptionWindows::SetPlayListFont(const QString& name, int size) {
  if (!PlayListForm || !PlayListForm->OldPlayList) return;
  QFont font = PlayListForm->OldPlayList->font();
  if (!name.isEmpty()) font.setFamily(name);
  if (size > 0) font.setPointSize(size);
  PlayListForm->OldPlayList->setFont(font);
}

// The tablet mode wants both, as found when the main window was made.
bool TPlayerOptionWindows::HasTouchInput() { return TouchInputAvailable && MultiTouchDigitizer; }

QString TPlayerOptionWindows::GetTouchSkinName() { return MainForm ? MainForm->GetTouchSkinName() : QString(); }
// The skin comes before the window's stored size, which is its video area's: the skin's panels
// are added around it.
void TPlayerOptionWindows::LoadMenuBitmapList(const QString& skin) {
  record(QStringLiteral("LoadMenuBitmapList ") + skin);
  if (MainForm) MainForm->LoadListedSkin(skin);
}
void TPlayerOptionWindows::ProcessLanguageTooltip() {
  if (MainForm) MainForm->ProcessLanguageTooltip();
}
void TPlayerOptionWindows::ResetCustomKey() {
  if (MainForm) MainForm->ResetCustomKey();
}
// The receivers read the window's key map at each button, so the map just loaded is theirs
// already; their connections stay: a server serves the client it accepted.
void TPlayerOptionWindows::RefreshRemoteControls() { record(QStringLiteral("RefreshRemoteControls")); }

QString TPlayerOptionWindows::VerifyLastFile(const QString& fileName) {
  return TMainForm::VerifyLastFile(fileName);
}

void TPlayerOptionWindows::SetOpenDialogFileName(const QString& fileName) {
  if (MainForm) MainForm->FOpenDialogFileName = fileName;
}
void TPlayerOptionWindows::SetBrowseFolder(const QString& folder) {
  if (MainForm) MainForm->FBrowseFolderName = folder;
}
void TPlayerOptionWindows::SetWebSearchChecked(bool checked) {
  if (MainForm) MainForm->FWebSearchChecked = checked;
}

void TPlayerOptionWindows::PostMainMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  record(QStringLiteral("Post %1 %2 %3").arg(msg).arg(wParam).arg(lParam));
  if (MainForm) PostMessage(MainForm->Handle(), msg, wParam, lParam);
}

void TPlayerOptionWindows::PlayListMenuClick() {
  if (MainForm) MainForm->PlayListMenuClick(nullptr);
  else if (PlayListForm) PlayListForm->setVisible(!PlayListForm->isVisible());
}

void TPlayerOptionWindows::ShowControlBox() {
  record(QStringLiteral("ShowControlBox"));
  if (MainForm) MainForm->ShowControlBox();
}
void TPlayerOptionWindows::ConfigureVisualPlugins(const TVisualPluginOptionFields& options) {
  if (!MainForm) return;
  TDCWAVisualPluginList& list = MainForm->VisualPlugins();
  list.SetOwnerWindow(MainForm->Handle());
  list.SetDirectory(options.Directory);
  list.SetPriority(options.ThreadPriority);
  list.SetFPS(options.FPS);
}

QStringList TPlayerOptionWindows::VisualPluginNames() {
  QStringList names;
  if (!MainForm) return names;
  TDCWAVisualPluginList& list = MainForm->VisualPlugins();
  for (int i = 0; i < list.Count(); ++i) names << list.Items(i)->PluginName();
  return names;
}

void TPlayerOptionWindows::InitVisualPlugin(int plugin, int module) {
  if (!MainForm) return;
  if (TDCWAVisualPluginItem* item = MainForm->VisualPlugins().Items(plugin)) item->Init(module);
}

// The saved DSP plug-ins of the option area come back with their modules switched on.
void TPlayerOptionWindows::LoadAudioPlugIn(const QString& name) {
  record(QStringLiteral("LoadAudioPlugIn ") + name);
  if (MainForm) MainForm->AudioPlugInList.Load(OptionAreaPath() + u'\\' + name);
}
void TPlayerOptionWindows::LoadVideoPlugIn(const QString& name) {
  record(QStringLiteral("LoadVideoPlugIn ") + name);
  if (MainForm) MainForm->VideoPlugInList.Load(OptionAreaPath() + u'\\' + name);
}
void TPlayerOptionWindows::LoadAndApplyHotKey() {
  record(QStringLiteral("LoadAndApplyHotKey"));
  if (MainForm) MainForm->LoadAndApplyHotKey();
}
void TPlayerOptionWindows::TrayIconProcess() { record(QStringLiteral("TrayIconProcess")); }
void TPlayerOptionWindows::SetDefaultSubtitleClass(const QString& classes) {
  record(QStringLiteral("SetDefaultClass ") + classes);
  if (!MainForm) return;
  if (TSmiAnalysis* model = MainForm->GetSmiAnalysis(-1, false)) model->SetDefaultClass(classes);
}
bool TPlayerOptionWindows::LoadVideoTransformOption() {
  TVideoTransform* t = MainForm ? MainForm->FSession.GetVideoTrans() : nullptr;
  if (t) t->LoadOption();
  return t != nullptr;
}
void TPlayerOptionWindows::ReLoadMovie(bool fastMode) {
  if (MainForm) MainForm->ReLoadMovie(fastMode);
  else record(QStringLiteral("ReLoadMovie %1").arg(fastMode));
}
void TPlayerOptionWindows::LoadPixelShader(const QString& name, bool stereo) {
  record(QStringLiteral("LoadPixelShader %1 %2").arg(name).arg(stereo));
  if (MainForm) MainForm->LoadPixelShader(name, stereo);
}
void TPlayerOptionWindows::ConfigListFill() {
  record(QStringLiteral("ConfigListFill"));
  if (ConfigFormInstance) ConfigFormInstance->ConfigListFill();
}

QStringList TPlayerOptionWindows::DScalerFilterNames() {
  // The plug-ins are loaded once the folder is known; the options page reloads them itself.
  if (DScalerPluginCount() == 0 && !DScalerFilterPath.isEmpty()) {
    LoadDScalerPlugins(DScalerFilterPath, GetDScalerCpuFlags(ProgramCpuFlagBits()));
  }
  return DScalerPluginNames();
}

void TPlayerOptionWindows::SetDScalerFilterUse(int filter, bool use) { SetDScalerPluginUse(filter, use); }
