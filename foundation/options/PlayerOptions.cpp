#include "foundation/options/PlayerOptions.h"
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionWindows.h"
#include "foundation/settings/EqualizerPresets.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/Program.h"

namespace {

constexpr UINT kOpenFileMessage = 2036;  // WM_USER + 1012
constexpr UINT kIdleScreenMessage = 2134;

// Step 2: capture and file-type options on the identity key.
void loadIdentity(TOptionWindows* w) {
  if (QFileInfo::exists(GetProgramFolder() + QStringLiteral("PProcDLL.dll"))) QDir().mkpath(GetPlayListFolder());
  TStoreKeyBlock key(IdentityKeyPath());
  if (!key.Open()) return;
  ReadOptionGroup(TOptionGroup::PlayerIdentity);
  if (w) w->SetWebSearchChecked(true);
}

// Step 3: the TV channel lists, "name=text" per value.
void loadChannelLists(TMainFormState& s) {
  const struct {
    const char16_t* key;
    QStringList* list;
  } lists[] = {{u"WDMChList_Ant", &s.FWDMChList_Ant},
               {u"WDMChList_Cable", &s.FWDMChList_Cable},
               {u"WDMChList_HDTV", &s.FWDMChList_HDTV}};
  for (const auto& l : lists) {
    TStoreKeyBlock key(IdentityKeyPath() + u'\\' + QString::fromUtf16(l.key));
    if (!key.Open()) continue;
    QStringList names;
    SettingsStore->GetValueNames(names);
    for (QString& name : names) name += u'=' + SettingsStore->ReadString(name);
    *l.list = names;
  }
}

// The two ratio lists of the picture-size menu, written unless both are there.
void ensureRatioLists() {
  const QString x = QStringLiteral("ImageExtXScale"), y = QStringLiteral("ImageExtYScale");
  // A missing value has size -1 (registry) or 0 (INI file).
  if (SettingsStore->GetDataSize(x) > 0 && SettingsStore->GetDataSize(y) > 0) return;
  // Doubles in memory order: little-endian IEEE 754 here.
  static const double xs[] = {4.0, 16.0, 1.85, 2.35};
  static const double ys[] = {3.0, 9.0, 1.0, 1.0, 0.0};
  SettingsStore->WriteBinaryData(x, xs, sizeof xs);
  SettingsStore->WriteBinaryData(y, ys, sizeof ys);
}

// Steps 6.2 to 6.7; true when the skin is an audio skin. The option area is open.
bool loadSkinChoice(TOptionWindows& w, TMainFormState& s) {
  ReadOptionGroup(TOptionGroup::PlayerStartup);
  s.FIsUseIntel2in1Mode = UseTabletPC && w.HasTouchInput();
  // A convertible never reports slate mode here, so the touch skin never replaces the folder.
  if (s.FIsUseIntel2in1Mode) s.FOldSkinFolderName = SkinFolder;
  if (s.FCustomSkinName.isEmpty())
    s.FCustomSkinName = ReadOptionString(QStringLiteral("LastSkinName") + QString::number(s.FStartSkinMode), QString());
  if (UseOnlyVideoSkin) {
    s.FStartSkinMode = -1;
    s.FCustomSkinName.clear();
  }
  try {
    s.FKeyIni = std::make_unique<TZuvMemIniFile>(Trim(GetKeyMapFile()), TEncoding::Unicode());
    w.RefreshRemoteControls();
    w.ResetCustomKey();
  } catch (...) {
  }
  w.ProcessLanguageTooltip();
  const bool audio = s.FCustomSkinName.toUpper().contains(QStringLiteral("AUDIO")) ||
                     s.FUserDefSkinName.toUpper().contains(QStringLiteral("AUDIO"));
  if (audio) s.FStartSkinMode = 3;
  return audio;
}

// Step 7: the window's size.
void restoreSize(TOptionWindows& w, TMainFormState& s, bool audio) {
  int ww = 0, hh = 0;
  w.GetBackScreenSize(false, ww, hh);
  s.FVideoWidth = s.FVideoPixWidth = s.FVideoOrgWidth = ww;
  s.FVideoHeight = s.FVideoPixHeight = s.FVideoOrgHeight = hh;
  if (audio) {
    ReadNamedOption(u"RestoreAudioPos");
    if (RestoreAudioPos && AudioWidth >= 0 && AudioHeight >= 0) {
      w.SetMainClientSize(AudioWidth, AudioHeight);
      return;
    }
    ReadNamedOption(u"WidthLen");
    int height = 0;
    if (s.FScreenMinHeight != 0) {
      ReadNamedOption(u"HeightLen");
      height = HeightLen;
    }
    w.SetWindowSize(WidthLen, height, false);
    return;
  }
  ReadNamedOption(u"RestoreSize");
  if (RestoreSize) {
    ReadNamedOption(u"WidthLen");
    ReadNamedOption(u"HeightLen");
    w.SetWindowSize(WidthLen, HeightLen, false);
    ReadNamedOption(u"RestoreFullState");
    if (RestoreFullState) {
      ReadNamedOption(u"ZoomedWindow");
      ReadNamedOption(u"FulledWindow");
      s.FStartWithMax = ZoomedWindow;
      s.FStartWithFull = FulledWindow;
    } else {
      s.FStartWithMax = s.FStartWithFull = false;
    }
    return;
  }
  const bool fromIdle = ControlMenuType == 2;
  w.SetWindowSize(fromIdle || s.FSkinWidth < 0 ? ww : s.FSkinWidth, fromIdle || s.FSkinHeight < 0 ? hh : s.FSkinHeight,
                  false);
}

// Step 8: the window's position, kept reachable on its monitor's work area.
void restorePosition(TOptionWindows& w, TMainFormState& s, bool audio) {
  QRect r = w.MainBounds();
  const QSize screen = w.ScreenSize(), client = w.MainClientSize();
  const int centreLeft = (screen.width() - client.width()) / 2, centreTop = (screen.height() - client.height()) / 2;
  ReadNamedOption(u"RestorePos");
  if (RestorePos) {
    s.FRestoringPosition = true;
    if (audio && RestoreAudioPos && AudioLeft != -1 && AudioTop != -1) {
      r.moveTo(AudioLeft, AudioTop);
    } else {
      LeftPos = ReadOptionInteger(QStringLiteral("LeftPos"), centreLeft);
      TopPos = ReadOptionInteger(QStringLiteral("TopPos"), centreTop);
      r.moveTo(LeftPos, TopPos);
    }
    w.SetMainBounds(r);
    s.FRestoringPosition = false;
  } else {
    r.moveTo(centreLeft, centreTop);
  }
  if (StartWindowState == 3) {
    // Below -99 keeps the window's own value.
    const int left = UserDefPosLeft[0] < -99 ? r.left() : UserDefPosLeft[0];
    const int top = UserDefPosTop[0] < -99 ? r.top() : UserDefPosTop[0];
    const int width = UserDefPosWidth[0] < -99 ? r.width() : UserDefPosWidth[0];
    const int height = UserDefPosHeight[0] < -99 ? r.height() : UserDefPosHeight[0];
    r = QRect(left, top, width, height);
  }
  const QRect work = w.WorkArea();
  int left = r.left(), top = r.top();
  const int workRight = work.x() + work.width(), workBottom = work.y() + work.height();
  if (left + r.width() < work.x() + 50) left = work.x() - r.width() + 50;
  if (top + r.height() < work.y() + 50) top = work.y() - r.height() + 50;
  if (workRight < left + 50) left = workRight - 50;
  if (workBottom < top + 50) top = workBottom - 50;
  r.moveTo(left, top);
  w.SetMainBounds(r);
}

// Step 9's path options: any failure leaves the option as it was.
void loadPaths() {
  for (const TOptionInfo& info : OptionTable()) {
    if (info.Group != TOptionGroup::PlayerPaths) continue;
    try {
      ReadOptionValue(info);
    } catch (...) {
    }
  }
}

// Step 10: the start operation.
void startOperation(TOptionWindows& w, TMainFormState& s) {
  auto lastFile = [&] {
    TStoreKeyBlock key(IdentityKeyPath());
    if (key.Open()) ReadNamedOption(u"LastFileName");
    key.Close();
    w.SetOpenDialogFileName(w.VerifyLastFile(LastFileName));
  };
  auto lastPosition = [&] {
    TStoreKeyBlock key(IdentityKeyPath());
    if (key.Open()) ReadNamedOption(u"LastPosition");
    return LastPosition;
  };
  auto initFolder = [&] {
    {
      TStoreKeyBlock key(OptionAreaPath());
      if (key.Open()) ReadNamedOption(u"InitFolder");
    }
    QString folder = InitFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    w.SetOpenDialogFileName(folder);
  };
  switch (InitOperation_1) {
    case 1:
      lastFile();
      w.PostMainMessage(kOpenFileMessage, 0, 0);
      return;
    case 4:
      if (s.FOldSkinMode != 3) break;
      [[fallthrough]];
    case 2:
      lastFile();
      w.PostMainMessage(kOpenFileMessage, 1, LPARAM(lastPosition()));
      return;
    case 3:
      initFolder();
      w.PostMainMessage(kOpenFileMessage, 0, 0);
      return;
    case 5:
      lastFile();
      w.PostMainMessage(kOpenFileMessage, 100, 0);
      return;
    case 6:
      initFolder();
      w.PostMainMessage(kOpenFileMessage, 100, 0);
      return;
    default:
      break;
  }
  w.PostMainMessage(kIdleScreenMessage, 1, 0);
}

// Step 11.3 to 11.5: lists kept below the identity key.
void loadIdentityLists(TOptionWindows* w) {
  {
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\AutoVisList"));
    if (key.Open()) {
      QStringList names;
      SettingsStore->GetValueNames(names);
      AutoVisList.assign(size_t(names.size()), 0);
      for (qsizetype i = 0; i < names.size(); ++i)
        AutoVisList[size_t(i)] = ReadOptionInteger(QString::number(i), 0);
    } else {
      AutoVisList.clear();
    }
  }
  if (!w) return;
  const QStringList plugins = w->VisualPluginNames();
  for (qsizetype i = 0; i < plugins.size(); ++i) {
    int module = -1;
    {
      TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\WinampVis"));
      if (key.Open()) module = ReadOptionInteger(plugins[i], -1);
    }
    w->InitVisualPlugin(int(i), module);
  }
  const QStringList filters = w->DScalerFilterNames();
  TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\DScaler"));
  if (!key.Open()) return;
  for (qsizetype i = 0; i < filters.size(); ++i) w->SetDScalerFilterUse(int(i), ReadOptionBool(filters[i], false));
}

// Step 11.7: values written at every load.
void writeStartValues() {
  {
    TZuvRegistry area(UseIniSettings);
    if (area.OpenKey(OptionAreaPath(), true)) {
      (void)area.ReadString(QStringLiteral("ExeDate"));
      area.WriteString(QStringLiteral("ExeDate"), QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
      // Only when missing: the user's choice of renderer type survives.
      if (!area.ValueExists(QStringLiteral("VMRRenderType"))) area.WriteInteger(QStringLiteral("VMRRenderType"), 3);
      if (!area.ValueExists(QStringLiteral("UseVideoNotUseDXVA"))) area.WriteBool(QStringLiteral("UseVideoNotUseDXVA"), false);
      if (!area.ValueExists(QStringLiteral("VideoRenderDevice"))) area.WriteInteger(QStringLiteral("VideoRenderDevice"), 5);
    }
    area.CloseKey();
  }
  TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("LAV\\Video\\HWAccel"));
  if (key.Open() && !SettingsStore->ValueExists(QStringLiteral("HWAccel")))
    SettingsStore->WriteInteger(QStringLiteral("HWAccel"), 4);
}

}  // namespace

void LoadPlayerOptions(bool ReloadMode) {
  if (!SettingsStore) return;
  TOptionWindows* w = OptionWindows();
  const bool startup = !ReloadMode && w;
  SettingsStore->CloseKey();
  WriteDefaultEqualizerPresets(false);
  loadIdentity(w);
  if (startup) loadChannelLists(w->MainState());
  {
    TStoreKeyBlock key(IdentityKeyPath());
    if (key.Open()) ReadOptionGroup(TOptionGroup::PlayerAudioWindow);
  }

  TStoreKeyBlock area(OptionAreaPath());
  if (area.Open()) {
    ReadOptionGroup(TOptionGroup::PlayerArea);
    ensureRatioLists();
    ReadOptionGroup(TOptionGroup::PlayerRects);
    SettingsStore->WriteString(QStringLiteral("InstallPath"), GetProgramFileName());
    ReadOptionGroup(TOptionGroup::PlayerArea2);
    ReadOptionGroup(TOptionGroup::PlayerMouse);
  }
  bool audio = false;
  QString skinFolder;
  if (startup && area.Open()) {
    LoadEqualizerBands();
    audio = loadSkinChoice(*w, w->MainState());
    skinFolder = SkinFolder;
  }
  area.Close();
  if (startup) w->LoadMenuBitmapList(skinFolder);
  // Start-up continues on the area opened again.
  TStoreKeyBlock area2(OptionAreaPath());
  if (startup && area2.Open()) {
    TMainFormState& s = w->MainState();
    const bool audioWindow = audio || s.FOldSkinMode == 3;
    restoreSize(*w, s, audioWindow);
    restorePosition(*w, s, audioWindow);
  }
  if (area2.Open()) {
    ReadOptionGroup(TOptionGroup::PlayerBoth);
    loadPaths();
    ReadOptionGroup(TOptionGroup::PlayerBoth2);
  }
  if (startup && area2.Open()) {
    ReadNamedOption(u"ViewPlayList");
    ReadNamedOption(u"ViewControlBox");
    ReadNamedOption(u"InitOperation_1");
    ReadNamedOption(u"MonSoundRenderer");
  }
  area2.Close();
  if (startup) {
    if (!w->StartedWithArguments()) startOperation(*w, w->MainState());
    if (ViewPlayList) w->PlayListMenuClick();
    if (ViewControlBox) {
      const std::int32_t scale = FormScaleValue;
      FormScaleValue = 100;
      w->ShowControlBox();
      FormScaleValue = scale;
    }
  }
  loadIdentityLists(w);
  if (w) {
    w->LoadAudioPlugIn(QStringLiteral("BaseAudioPlugInList"));
    w->LoadVideoPlugIn(QStringLiteral("BaseVideoPlugInList"));
  }
  writeStartValues();
  if (w) {
    w->LoadAndApplyHotKey();
    w->TrayIconProcess();
  }
}

void StoreAutoVisList() {
  TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\AutoVisList"));
  if (!key.Open()) return;
  QStringList names;
  SettingsStore->GetValueNames(names);
  for (const QString& name : names) SettingsStore->DeleteValue(name);
  for (std::size_t i = 0; i < AutoVisList.size(); ++i) SettingsStore->WriteInteger(QString::number(i), AutoVisList[i]);
}
