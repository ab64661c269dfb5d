#pragma once
// The main window's user-side state: the menu tree, the skinned controls it made, the seek and
// repeat helpers and the heartbeat's counters. Program-wide values of the command road beside it.
#include <QHash>
#include <QPointer>
#include "foundation/misc/ZuvMisc.h"
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QPoint>
#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <cstdint>
#include <memory>
#include <vector>
#include "foundation/graphics/FastDIB.h"
#include "foundation/zip/UnZipManager.h"
#include "player/ui/menus/MenuSettingsCache.h"
#include "player/ui/window/ColorControls.h"
#include "platform/dshow/BCSync.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/vcl/Menus.h"

class TMainMenuTree;
class TSkinPanel;
class TSkinButton;
class TSkinLabel;
class TSkinSlider;
class TOutlineText;

// The seek bar and the other sliders count tenths of a second (100-ns units per step).
inline constexpr std::int64_t SliderUnit = 1000000;

// A skin's logo picture and its frame grid (no grid when a frame size is 0).
struct TSkinLogo {
  std::shared_ptr<TFastDIB> Image;
  QRect Rect;
  int Mode = 0, FrameWidth = 0, FrameHeight = 0, Animation = 0, Speed = 1, Columns = 0, Rows = 0;
};

// A window geometry stored for a kind of media, put back when that kind plays again.
struct TGeometryRestore {
  QRect Bounds;
  bool Zoomed = false, Full = false;
};

struct TMainFormUi {
  std::unique_ptr<TMainMenuTree> FMenus;
  TMenuSettingsCache FMenuSettings;
  // The control whose command runs now, and the skinned button clicked last.
  TControl* FSkinPopupControl = nullptr;
  TControl* FOldSkinCtrl = nullptr;
  QString FOldURLString;
  QString FOldPlayListSkin, FOldControlBoxSkin, FOldWebSearchSkin, FOldWebSearchPanelSkin, FOldBoxSkin;
  // What the skin loader made; the generation counts the skins made, so that a message naming a
  // panel of an earlier skin finds nothing.
  std::vector<TSkinPanel*> FSkinPanelList;
  // The panels by their section name in upper case, for the sections that name a parent.
  QHash<QString, TSkinPanel*> FSkinPanelNames;
  std::uint32_t FSkinGeneration = 0;
  std::vector<TSkinButton*> FSkinButtonList;
  std::vector<class TSkinStatic*> FSkinStaticList;
  // The audio skin's "AlbumArtImg" static, which shows the cover; one of FSkinStaticList.
  class TSkinStatic* FAlbumArtStatic = nullptr;
  std::vector<TSkinLabel*> FSkinLabelList;
  std::vector<class TSkinPicLabel*> FSkinPicLabelList;
  std::vector<TSkinSlider*> FSkinSliderList;
  std::vector<class TMyWebBrowser*> FWebCtrlList;
  std::vector<class TSkinTabControl*> FSkinAlbumList;
  // The skin's sound displays; the audio chain walks them under FAudioLock.
  std::vector<class TSkinAudioVisual*> FVisualList;
  // The idle screen's web page, while one is chosen.
  std::unique_ptr<class TMyWebBrowser> FBkgndHTM;
  std::unique_ptr<TUnZipManager> FDefaultZip;
  // Where the skin comes from and what the loader keeps.
  std::unique_ptr<TUnZipManager> FSkinZip;
  std::unique_ptr<class TMemoryStream> FSkinStream;
  // A file of the skin being switched to that was refused as larger than a screen needs: the
  // switch then goes to the built-in skin.
  QString FSkinRefusal;
  QStringList FSkinList;
  std::vector<std::pair<QString, TFastDIB*>> FMainSkinBmpList;
  TFastDIB FGenBmp, FGenExBmp;
  std::vector<TSkinPanel*> FSkinPopupPanelist;
  std::vector<TSkinLogo> FSkinLogoList;
  // The side-panel buttons the loader put on the right-aligned panels (their panels own them);
  // the last one is the side-panel bar button.
  std::vector<TSkinButton*> FWingsButtons;
  TSkinButton* FWingsBtn = nullptr;
  // The window's client as a control: skin panels dock in it around the video host.
  std::unique_ptr<TWinControl> FSkinRoot;
  TWinControl* FVideoHost = nullptr;
  QString FOldSkinName, FLoadSkinTitle;
  int FBkgndColor = 0;
  bool FSkinLoading = false, FBackStretch = true;
  // The skin shows sound without a visualisation picture ("NotUsingAudioVisual").
  bool FAudioSkinVisual = false;
  // A start with a file on its command line leaves the first Flash background out.
  bool FIsFirstTimeSWFLogoSkip = false;
  TBCCritSec FAudioLock;
  std::optional<TGeometryRestore> FGeometryRestore;
  // The skin's user menus, by name.
  std::vector<std::unique_ptr<TPopupMenu>> FUserMenus;
  // Seek presses that add up.
  std::uint32_t FSumTimeTick = 0;
  int FSumTimeVal = 0;
  std::array<QString, 5> FVoiceSubList;
  // The class name the subtitle-language query answered with last (the caller reads it).
  QString FSubtitleClassNameReply;
  // The one-line message over the video.
  QPointer<TOutlineText> OutlineTextMsg;
  std::vector<TSkinSlider*> FSkinTrackBarList;
  // The heartbeat and its clocks (milliseconds of the tick counter, seconds of the day); tests
  // put their own clocks in.
  QTimer IdleTimer;
  int IdleTimerCount = 0;
  std::function<std::uint32_t()> FTickClock;
  std::function<int()> FSecondOfDay;
  std::function<QPoint()> FCursorPos;
  QPoint FOldMousePos;
  int FOldMouseTime = 0;
  bool FIsHideMouse = false;
  std::uint32_t FOldTimeTick = 0;
  std::int64_t FOldTimeVal = 0;
  // The volume, the level a mute goes back to and the balance as the settings last got them.
  std::optional<std::array<int, 3>> FStoredSoundLevels;
  // The seek bar's preview picture: its panel (Tag 1 while a preview source is ready), the delay
  // before one is made, and the pause after a seek from the bar.
  QWidget* SliderThumbnailPanel = nullptr;
  class QLabel* SliderThumbnailImage = nullptr;  // the preview picture inside the panel's border
  int SliderThumbnailPanelTag = 0;
  QTimer ThumbDelayTimer, tmSlidebarMouseMoveEnable;
  bool FSliderThumbnailCreated = false;
  // The SMPTE timecode generator runs.
  bool FIsTimecodeGen = false;
  // The main caption as the skin labels show it (the user-interface thread's copy).
  TCaptionStyleList FSkinCaptionStyles;
  int FDebugMsgUpdate = 0;
  // The caption panel: each slot's picture (3: the information picture) and place, and its text
  // (under the subtitle lock: the caption put thread writes them).
  std::array<std::unique_ptr<TFastDIB>, 4> FOvrCaptionMap;
  std::array<int, 3> FOvrCaptionX{}, FOvrCaptionY{};
  std::array<QString, 3> FOverlayCaption;
  HWND FOverlayHandle = 0;
  QWidget* OverlayPanel = nullptr;  // owned by the video panel or the overlay window
  class TOverlayForm* FOverlayForm = nullptr;
  bool OverlayCaptionWindowShown = false;
  std::atomic<bool> FCaptionPanelRedrawPosted{false};
  // The information switches: the playback information panel (its command toggles it) and the
  // time display ("TimeDisplayCond"); the transform reads them per frame.
  std::atomic<bool> FPlayInfoOn{false}, FTimeDisplayOn{false};
  ComPtr<IPin> FSoundRendererPin;  // the audio renderer's input, for the information panel
  QString FOldSkinTitle;
  // Window and video geometry: the video rectangle before the edge offsets, the offsets in
  // percent, the aspect-keeping state of full screen and the mini size to come back to.
  int FLastVideoLeft = 0, FLastVideoTop = 0, FLastVideoWidth = 0, FLastVideoHeight = 0;
  int FPanDx = 0, FPanDy = 0, FPanDw = 0, FPanDh = 0;
  bool FInternalPersist = false, FInternalRatio = false, FIsMaximizing = false;
  int FOldMinSize = 0;
  HWND FDeskTopHan = 0;  // the wallpaper window while the video plays on the desktop
  // The wallpaper hook library and its entries, bound at the first desktop play.
  HMODULE FDeskTopDLL = nullptr;
  HWND (*FStartDeskTopHook)() = nullptr;
  void (*FStopDeskTopHook)() = nullptr;
  HWND (*FGetDeskTopHandle)() = nullptr;
  // Mouse: the system command a left drag starts (0 none, 0xF001..0xF008 size, 0xF009 move),
  // the on-video bar being dragged (1 seek, 2 volume), a live seek ran during this drag.
  int FMoveCode = 0, BtmMenuState = 0;
  // Magnetic docking: the main window carries the windows docked to it.
  class TStickyWindow* StickyWindow1 = nullptr;
  bool FSkinSliderMove = false;
  // Touch gestures: the last pan point and zoom distance, cleared 100 ms after the gesture.
  int FTGOldX = 0, FTGOldY = 0, FTGOldZoom = 0;
  QTimer FTGTimer;
  // The 360-degree view drag.
  bool FVR360Drag = false;
  QPoint FVR360Origin, FVR360Last;
  // Keys: the tick of the last menu refresh made for a key and the TV channel being typed.
  std::uint32_t FLastMenuTick = 0;
  QString FWDMChStr;
  std::uint32_t FWDMChTime = 0;
  bool FWDMKeyPADUsing = false;
  // The text the Winamp video bridge stored before its message.
  QString FWinampMessage;
  QString FWinampTitle;  // the title the playing stream reported itself
  // Languages: the open file (nil: the built-in Korean), the files the menu offers (names in the
  // "Language/" folder), the language's name and the skin tooltips (text, element id).
  std::unique_ptr<class TZuvMemIniFile> FLangIni;
  QStringList FLangFileList;
  QString FUILanguage = QStringLiteral("Korean");
  std::vector<std::pair<QString, int>> FTooltipList;
  // The idle screen: the user's background picture (empty: the skin's), the Flash or web
  // background chosen, and the background folder's files in menu order.
  TFastDIB FSkinDIBUser;
  QString FBkgndSWFName, FBkgndHTMName;
  QStringList FBkgndFileList;
  // A move or size loop runs; the window was resized in it; where the window was when it began.
  bool FIsSizeMoveEnter = false, FIsSizeChanged = false;
  // The window has come to lie inside a monitor's work area since it was made.
  bool FIsPosInDeskTop = false;
  int FOldWindowX = 0, FOldWindowY = 0;
  // The previous sample of the measured frame rate: its tick (ms) and the presenter's frame count.
  std::uint32_t FLastOSDTime = 0, FFrameCount = 0;
  // The hardware's own colour values, put back when the hardware colour control goes off.
  DDCOLORCONTROL FOldColCtl = NeutralColorControls();
  // The group panels that showed when the bars hid, shown again with them.
  std::vector<TSkinPanel*> FGroupPanelsShown;
  // The tick of the last reveal of the bars over a Flash or web background (0 none).
  std::uint32_t FCheckSkinTopBottom = 0;
  // The timed visualisation change: the tick of the last change (0 none yet) and the seconds
  // until the next.
  std::uint32_t FVisChangeTick = 0;
  int FVisChangeInterval = 0;
  // The colour-theme list (section "ColorTheme"); the theme in use is in the option fields.
  std::unique_ptr<class TZuvMemIniFile> FColorThemeIni;
  // The main panel's Tag: 1 while a menu command or a menu this window popped up resizes it.
  int MainPanelTag = 0;
};

// True while the skin command reloads the main window's skin.
extern bool SkinChanging;
// The play-next mode to return to when the album-repeat cycle leaves repeat-one ([1] audio skin).
extern int SavedPlayNextMode[2];
extern int VR360ViewStep;
// The DVD scan step: 0..3 forward, -1..-4 backward, at speeds 1, 2, 4, 8.
extern int DVDScanLevel;
// A frame step by seeking is under way.
extern bool FrameStepBusy;
// Set by "/INSTALLERCALL".
extern bool StartedByInstaller;
// Names the shell's drop target stored for a start by it ("-EMBEDDING"), CR between them;
// "__PROCESSED_@@" once taken.
extern QString DropTargetFileList;
