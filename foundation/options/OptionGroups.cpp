#include "foundation/options/OptionGroups.h"
#include <vector>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionWindows.h"
#include "foundation/options/PlayerOptions.h"

namespace {

// Where SavePlayerState takes a value from: the option's own holder, or a field of the main
// window that the loaders fill elsewhere.
enum class TSaveSource { Option, OldNextMode0, OldNextMode1, OldSkinMode, SkinName, TouchSkinFolder };

struct TSaveEntry {
  const char16_t* Name;
  TSaveSource Source = TSaveSource::Option;
};

// In the order they are written.
const TSaveEntry kSaveTable[] = {
    {u"LastEqulizerName"}, {u"VolumeLevel"}, {u"AudioBalance"}, {u"OldVolumeLevel"},
    {u"__oldnextmode0", TSaveSource::OldNextMode0}, {u"__oldnextmode1", TSaveSource::OldNextMode1},
    {u"VideoPlayNextMode"}, {u"VideoCompOperation"}, {u"AudioPlayNextMode"}, {u"AudioCompOperation"},
    {u"VisUseMode"}, {u"VisSelMode"}, {u"VisTimeMode"}, {u"VisTimeVal"},
    {u"CustomWidth"}, {u"CustomHeight"}, {u"CustomARDifWidth"}, {u"CustomARDifHeight"},
    {u"lavIDCT"}, {u"lavBugAutoSelect"}, {u"lavBugXvidDivxChroma"}, {u"lavBugOldMSMpeg4"}, {u"lavBugStandardChroma"},
    {u"lavBugXvidInterlace"}, {u"lavBugDivX52Chroma"}, {u"lavBugUMP4"}, {u"lavBugDBlockSize"}, {u"lavBugPadding"},
    {u"lavBugEdge"}, {u"lavErrorResil"}, {u"lavErrorConceal"}, {u"lm2Deinterlace"}, {u"laFastH264Dec"},
    {u"laFsstMPEG2"},
    {u"LastSkinMode", TSaveSource::OldSkinMode}, {u"LastSkinName", TSaveSource::SkinName},
    {u"SkinFolder", TSaveSource::TouchSkinFolder},
    {u"FilterDebugMode"}, {u"ColorThemeName"}, {u"DisplayPlayListIndex"}, {u"AdvTitleFormat"},
    {u"DisplayPlayListTime"}, {u"DisplayPlayListFile"}, {u"AutoGetPlayListTitle"}, {u"CannotGetTitleInfo"},
    {u"EmptyPlayList"}, {u"CheckPlayListDuplicate"}, {u"AutoPlayNextFile"}, {u"UseAutoPlayAudio"},
    {u"TitleShowPlaylistIndex"}, {u"PlayListAddLast"},
    {u"FastRepeatTime"}, {u"FastRepeatCnt"}, {u"CapRepeatCnt"}, {u"NorRepeatCnt"},
    {u"AutoRepeatStart"}, {u"VisibleMessage"},
    {u"UserDefPosLeft0"}, {u"UserDefPosTop0"}, {u"UserDefPosWidth0"}, {u"UserDefPosHeight0"},
    {u"UserDefPosLeft1"}, {u"UserDefPosTop1"}, {u"UserDefPosWidth1"}, {u"UserDefPosHeight1"},
    {u"UserDefPosLeft2"}, {u"UserDefPosTop2"}, {u"UserDefPosWidth2"}, {u"UserDefPosHeight2"},
    {u"UserDefPosLeft3"}, {u"UserDefPosTop3"}, {u"UserDefPosWidth3"}, {u"UserDefPosHeight3"},
    {u"UserDefPosLeft4"}, {u"UserDefPosTop4"}, {u"UserDefPosWidth4"}, {u"UserDefPosHeight4"},
    {u"LogoImageName"}, {u"LogoDrawMode"}, {u"LogoBkColorAutoDetect"}, {u"LogoBkColor"}, {u"LogoRandomSelect"},
    {u"OnlineCaptionSearchMode"}, {u"OnlineCaptionAutoSave"},
    {u"CurrentPixelShader"}, {u"CombinePixelShader"}, {u"CurrentKeyName"},
    {u"PlayListFontName"}, {u"PlayListFontSize"},
};

struct TResolvedSave {
  TSaveSource Source;
  QString Name;
  const TOptionInfo* Info;
  int Element;
};

// The table's options found once, not at every save.
const std::vector<TResolvedSave>& saveTable() {
  static const std::vector<TResolvedSave> resolved = [] {
    std::vector<TResolvedSave> list;
    for (const TSaveEntry& e : kSaveTable) {
      const QString name = QString::fromUtf16(e.Name);
      int element = 0;
      const TOptionInfo* info = e.Source == TSaveSource::Option ? FindOption(name, &element) : nullptr;
      list.push_back({e.Source, name, info, element});
    }
    return list;
  }();
  return resolved;
}

void writeState(const TResolvedSave& e, const TMainFormState* s) {
  switch (e.Source) {
    case TSaveSource::Option:
      if (e.Info) WriteOptionElement(*e.Info, e.Element);
      return;
    case TSaveSource::OldNextMode0:
    case TSaveSource::OldNextMode1:
      if (s) SettingsStore->WriteInteger(e.Name, s->FOldNextMode[e.Source == TSaveSource::OldNextMode1]);
      return;
    case TSaveSource::OldSkinMode:
      if (s) SettingsStore->WriteInteger(e.Name, s->FOldSkinMode);
      return;
    case TSaveSource::SkinName:
      if (s) SettingsStore->WriteString(e.Name + QString::number(s->FOldSkinMode), s->FCustomSkinName);
      return;
    case TSaveSource::TouchSkinFolder:
      if (s && s->FIsUseIntel2in1Mode) SettingsStore->WriteString(e.Name, s->FOldSkinFolderName);
      return;
  }
}

}  // namespace

void LoadAllOptions() {
  (void)LoadInterfaceOptions();
  LoadPlayerOptions(true);
  LoadSubtitleOptions();
  if (OptionWindows()) (void)OptionWindows()->LoadVideoTransformOption();
}

QString LoadInterfaceOptions() {
  QString language = QStringLiteral("*0");
  TStoreKeyBlock key(OptionAreaPath());
  if (!key.Open()) return language;
  language = ReadOptionString(QStringLiteral("LanguageIniName"), language);
  ReadOptionGroup(TOptionGroup::Interface);
  return language;
}

void LoadSubtitleOptions() {
  TStoreKeyBlock key(OptionAreaPath());
  if (!key.Open()) return;
  ReadNamedOption(u"CaptionVisible");
  ReadOptionGroup(TOptionGroup::SubtitleStyle);
  ReadOptionGroup(TOptionGroup::SubtitleStereo);
  for (const TOptionInfo& info : OptionTable())
    if (info.Group == TOptionGroup::Subtitle && std::u16string_view(info.Name) != u"CaptionVisible")
      ReadOptionValue(info);
}

void SavePlayerState() {
  // With no key open the values would land in whatever section was open last.
  if (!SettingsStore || !SettingsStore->Opened()) return;
  const TMainFormState* s = OptionWindows() ? &OptionWindows()->MainState() : nullptr;
  for (const TResolvedSave& e : saveTable()) writeState(e, s);
}
