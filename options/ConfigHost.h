#pragma once
// What the options window and its pages need of the main window.
#include <QDialog>
#include <QFont>
#include <QVariant>
#include <QRect>
#include <QStringList>
#include <QString>
#include <QList>
#include <QPair>
#include <functional>
#include "platform/com/ComPtr.h"
#include "platform/dshow/FilterInterfaces.h"
#include "platform/speech/SpeechVoices.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/WinTypes.h"

class QWidget;
class TCustomIniFile;
class TVisualizerManager;
struct DDCOLORCONTROL;
class TFFAudioCodec;
class TDSPPlugInList;
class TDCWAVisualPluginList;
class TSmiAnalysis;

class TConfigHost {
 public:
  virtual ~TConfigHost() = default;
  // The language file's texts for the form's section.
  virtual void TranslateForm(QWidget* form) = 0;
  // The common show step of the program's windows.
  virtual void CommonShowStep(QWidget* form) = 0;
  virtual bool StayOnTop() const = 0;
  // Receives the pages' requests (the subtitle redraw message).
  virtual HWND MessageWindow() const = 0;
  // The main menu is built again at its next opening.
  virtual void MenuRebuildPending() = 0;
  // The idle screen's background picture: its file name and its loading.
  virtual QString BackgroundImageName() const = 0;
  virtual void SetBackgroundImageName(const QString& name) = 0;
  virtual void LoadCustomBackground(const QString& name) = 0;
  // The tray icon and the taskbar button follow "ForceUseTrayIcon".
  virtual void TrayIconProcess() {}
  // The playlist window's list font, and its list drawn again after a display change.
  virtual QFont PlayListFont() const { return QFont(); }
  virtual void SetPlayListFont(const QFont&) {}
  virtual void RepaintPlayList() {}
  // Off while a page's modal chooser is open over the options window.
  virtual void SetMainEnabled(bool) {}
  // The subtitle overlay goes at once when subtitles are switched off.
  virtual void HideSubtitleOverlay() {}
  // The subtitles drawn again at once, also while a page fills.
  virtual void RefreshCaptionNow() {}
  // Whether the subtitle's screen position shows now: full or persistent screen with a caption
  // drawn on the screen rather than into the picture.
  virtual bool ScreenPosShown() const { return false; }
  // The subtitle model the player shows now (nil: none).
  virtual TSmiAnalysis* SubtitleModel() { return nullptr; }
  // Whether the last subtitle file loaded gave a base colour of its own.
  virtual bool SubtitleBaseColourSet() const { return false; }
  // The skin page's part of the main window: the skins, the control layout, a skin load, the
  // colour themes, the on-screen control's transparency.
  virtual QStringList SkinList() const { return {}; }
  virtual void SelectSkinControls(int) {}
  virtual void LoadSkin(const QString&) {}
  virtual void ApplyColorTheme() {}
  virtual void ReloadColorThemes() {}
  virtual void SetControlMenuAlpha(int) {}
  // The screen page's part: aspect keeping, the video area, stay-on-top, geometry and the
  // idle background's menu.
  virtual void AutoPersistChanged(bool) {}
  virtual void MainPanelResize() {}
  virtual void TopMostProcess() {}
  virtual void SetIdleFrameRate(int) {}
  virtual QRect MainWindowRect() const { return {}; }
  virtual QSize MainPanelSize() const { return {}; }
  virtual void RunBackgroundMenu() {}
  // The keys page's part: the main menu and its registered default shortcuts, the key map, the
  // key set applied again, the remote receivers, the global hot keys and the menu rebuild.
  virtual TMenuItem* MainMenuRoot() { return nullptr; }
  virtual TMenuItem* ComponentItem(const QString&) { return nullptr; }
  virtual TShortCut DefaultShortCutOf(const TMenuItem*) const { return 0; }
  virtual TCustomIniFile* KeyMap() { return nullptr; }
  virtual void ResetKeyData() {}
  virtual void ShortCutsChanged() {}
  virtual void SaveKeyMap() {}
  virtual void SetRemoteCapture(std::function<bool(const QString&)>) {}
  virtual void SwitchRemote(bool, bool, const QString&) {}
  virtual QList<QPair<QString, TShortCut>> GlobalHotkeys() const { return {}; }
  virtual void ApplyGlobalHotkeys() {}
  virtual bool GlobalHotkeyFree(TShortCut) { return true; }
  // A filter's settings: its own settings window, else its property pages (the main window's
  // filter dialog); and the property pages alone.
  virtual void ShowFilterDialog(QWidget*, IBaseFilter*) {}
  virtual void ShowFilterPropertyPages(QWidget*, IUnknown*) {}
  // The main window's DSP plug-ins (sound or pictures) and its visualisation plug-ins; nil without.
  virtual TDSPPlugInList* DSPPlugIns(bool audio) { (void)audio; return nullptr; }
  virtual TDCWAVisualPluginList* VisualPlugins() { return nullptr; }
  // A Winamp input plug-in plays: the player switches to its idle video first.
  virtual bool WinampSourcePlaying() const { return false; }
  virtual void StartIdleVideo() {}
  // Automatic rotation switched off: what it changed is undone and it applies nothing more.
  virtual void AutoRotationOff() {}
  // The system filter manager window, modal.
  virtual void OpenFilterManager() {}
  // The player's own audio decoder in the medium's graph; nil without one.
  virtual TFFAudioCodec* PlayingAudioCodec() { return nullptr; }
  // The filter of that name in the medium's graph; nil without one.
  virtual ComPtr<IBaseFilter> MediaGraphFilter(const QString&) { return nullptr; }
  // The theatre-mode page's part: the extensions of every enabled type group; the open folder
  // explorer showing a change at once and drawing again; the close command, which starts the
  // idle screen again, and whether any graph (idle or medium) exists.
  virtual QString AllExtensions() const { return {}; }
  virtual void FolderSearchOption(const QString&, const QVariant&) {}
  virtual void FolderSearchRedraw() {}
  virtual bool HasAnyGraph() const { return false; }
  virtual void CloseMedia() {}
  // A message shown on the video (the main window's text effect).
  virtual void LocalTextEffect(const QString&) {}
  // A dialog of a page, modal over the main window as its own dialogs are.
  virtual int ShowModal(QDialog& dialog) { return dialog.exec(); }
  // The equaliser preset chosen last (the main window keeps and stores it).
  virtual QString LastEqulizerName() const { return {}; }
  virtual void SetLastEqulizerName(const QString&) {}
  // The renderer's hardware colour controls (overlay mixer, VMR or EVR) set; nil: back to the
  // colours in force before a page changed them.
  virtual void ApplyHardwareColor(const DDCOLORCONTROL*) {}
  // Automatic pan & scan applied again to the playing video (on), or the pan & scan edges
  // cleared (off); the video is laid out again either way.
  virtual void AutoPanScan(bool) {}
  // The main window's Media Player visualisation manager, made when missing with create; nil
  // without one.
  virtual TVisualizerManager* VisualizerManager(bool create) { (void)create; return nullptr; }
  // The main window's voice list, filled by whoever first needs it.
  virtual TVoiceList& VoiceList() = 0;
};
