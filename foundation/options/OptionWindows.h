#pragma once
#include <atomic>
// What the option loaders need of the player's windows: the fields they fill and read, and the
// operations they call. The player implements it; tests use a recording double.
#include <QRect>
#include <QSize>
#include <QStringList>
#include <memory>
#include "foundation/misc/ZuvMisc.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/WinTypes.h"

#define ZUV_HELD_FIELD_MainForm(type, field) ZUV_OPTION_CTYPE_##type field{};
#define ZUV_HELD_FIELD_PlayListForm(type, field)
#define ZUV_HELD_FIELD_VisualPlugins(type, field)
// The main window's fields that hold options, as the option table names them.
struct TMainFormOptionFields {
#define OPTION(group, type, Name, def)
#define OPTION_ARRAY(group, type, Name, count, first, suffix, def)
#define HELD(group, type, Name, holder, field, def) ZUV_HELD_FIELD_##holder(type, field)
#include "foundation/options/OptionTable.inc"
#undef HELD
#undef ZUV_HELD_FIELD_MainForm
#undef ZUV_HELD_FIELD_PlayListForm
#define ZUV_HELD_FIELD_MainForm(type, field)
#define ZUV_HELD_FIELD_PlayListForm(type, field) ZUV_OPTION_CTYPE_##type field{};
};
// The playlist window's.
struct TPlayListFormOptionFields {
#define HELD(group, type, Name, holder, field, def) ZUV_HELD_FIELD_##holder(type, field)
#include "foundation/options/OptionTable.inc"
#undef OPTION
#undef OPTION_ARRAY
#undef HELD
};
#undef ZUV_HELD_FIELD_PlayListForm
#undef ZUV_HELD_FIELD_VisualPlugins
#define ZUV_HELD_FIELD_PlayListForm(type, field)
#define ZUV_HELD_FIELD_VisualPlugins(type, field) ZUV_OPTION_CTYPE_##type field{};
// The visualisation plug-in list's settings, applied to the list once all are read.
struct TVisualPluginOptionFields {
#define OPTION(group, type, Name, def)
#define OPTION_ARRAY(group, type, Name, count, first, suffix, def)
#define HELD(group, type, Name, holder, field, def) ZUV_HELD_FIELD_##holder(type, field)
#include "foundation/options/OptionTable.inc"
#undef OPTION
#undef OPTION_ARRAY
#undef HELD
};
#undef ZUV_HELD_FIELD_MainForm
#undef ZUV_HELD_FIELD_PlayListForm
#undef ZUV_HELD_FIELD_VisualPlugins

// Lends the fields to the option table (nullptr withdraws them).
void BindMainFormOptionFields(TMainFormOptionFields* fields);
void BindPlayListFormOptionFields(TPlayListFormOptionFields* fields);
void BindVisualPluginOptionFields(TVisualPluginOptionFields* fields);

// The rest of the main window's state that the loaders write or read.
struct TMainFormState : TMainFormOptionFields {
  bool FStartWithMax = false, FStartWithFull = false;
  std::int32_t FSliderThumbnailTime = 0;
  bool FThumbnailRetryConverter = false;  // a failed thumbnail is tried again with the converter
  bool FIsUseIntel2in1Mode = false;       // touch skin
  QString FOldSkinFolderName, FCustomSkinName, FUserDefSkinName;
  std::int32_t FOldSkinMode = 0;
  std::int32_t FScreenMinHeight = 0, FSkinWidth = 0, FSkinHeight = 0;
  std::unique_ptr<TZuvMemIniFile> FKeyIni;
  QStringList FWDMChList_Ant, FWDMChList_Cable, FWDMChList_HDTV;
  std::int32_t FVideoWidth = 0, FVideoHeight = 0, FVideoPixWidth = 0, FVideoPixHeight = 0;
  std::int32_t FVideoOrgWidth = 0, FVideoOrgHeight = 0;
  // The target captions go to; the caption put thread writes it.
  std::atomic<std::int32_t> FCaptionDrawType{0};
  std::int32_t FStereo3DMode = 0;           // the current stereoscopic output mode, 0 off
  std::int32_t FVisTimerCount = 0;          // the visualisation timer's count
  std::int32_t FVisCounters = 0;            // the visualisation's running counters
  bool FRestoringPosition = false;          // one DPI change is ignored while set
  std::int32_t FOldNextMode[2] = {0, 0};    // the two remembered end-of-file modes
};

class TOptionWindows {
 public:
  virtual ~TOptionWindows() = default;

  virtual TMainFormState& MainState() = 0;
  // The program was started with command-line arguments (no start operation then).
  virtual bool StartedWithArguments() = 0;

  // Main window geometry: frame bounds, client size, its monitor.
  virtual QRect MainBounds() = 0;
  virtual void SetMainBounds(const QRect& bounds) = 0;
  virtual QSize MainClientSize() = 0;
  virtual void SetMainClientSize(int width, int height) = 0;
  virtual QSize ScreenSize() = 0;
  virtual QRect WorkArea() = 0;
  virtual void SetWindowSize(int width, int height, bool force) = 0;
  virtual void GetBackScreenSize(bool openSettings, int& width, int& height) = 0;
  // Alpha-blend value of the main (or playlist) window; blending is on below 255.
  virtual void SetAlphaBlend(bool playList, int value) = 0;
  virtual void SetPlayListFont(const QString& name, int size) = 0;
  virtual bool HasTouchInput() = 0;

  // Skins, keys, remote controls.
  virtual QString GetTouchSkinName() = 0;
  virtual void LoadMenuBitmapList(const QString& skin) = 0;
  virtual void ProcessLanguageTooltip() = 0;
  virtual void ResetCustomKey() = 0;
  virtual void RefreshRemoteControls() = 0;

  // Dialogs, messages and windows.
  virtual QString VerifyLastFile(const QString& fileName) = 0;
  virtual void SetOpenDialogFileName(const QString& fileName) = 0;
  virtual void SetBrowseFolder(const QString& folder) = 0;
  virtual void SetWebSearchChecked(bool checked) = 0;
  virtual void PostMainMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual void PlayListMenuClick() = 0;
  virtual void ShowControlBox() = 0;

  // Plug-ins, hot keys, tray.
  // The visualisation plug-in list: its owner window, folder, thread priority and frame rate.
  virtual void ConfigureVisualPlugins(const TVisualPluginOptionFields& options) = 0;
  virtual QStringList VisualPluginNames() = 0;
  virtual void InitVisualPlugin(int plugin, int module) = 0;
  virtual QStringList DScalerFilterNames() = 0;
  virtual void SetDScalerFilterUse(int filter, bool use) = 0;
  virtual void LoadAudioPlugIn(const QString& name) = 0;
  virtual void LoadVideoPlugIn(const QString& name) = 0;
  virtual void LoadAndApplyHotKey() = 0;
  virtual void TrayIconProcess() = 0;

  // Playback and the other windows.
  virtual void SetDefaultSubtitleClass(const QString& classes) = 0;
  // The active video transform's LoadOption; false when there is none.
  virtual bool LoadVideoTransformOption() = 0;
  virtual void ReLoadMovie(bool fastMode) = 0;
  virtual void LoadPixelShader(const QString& name, bool stereo) = 0;
  virtual void ConfigListFill() = 0;
};

// The windows the loaders talk to; nullptr (none) leaves every window-side step out.
void SetOptionWindows(TOptionWindows* windows);
TOptionWindows* OptionWindows();
