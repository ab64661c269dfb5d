#pragma once
// The program-wide in-memory option values: one variable per stored option, named as stored,
// declared from the one option table (OptionTable.inc), and the table itself so that the option
// loaders, the options dialog and the option sets read and write through one place.
#include <QString>
#include <atomic>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

enum class TOptionType : std::uint8_t { Bool, Int, Str, Float };

// The loader groups, in reading order; each is read from one key.
enum class TOptionGroup : std::uint8_t {
  Interface,
  Subtitle,
  SubtitleStyle,
  SubtitleStereo,
  PlayerIdentity,
  PlayerAudioWindow,
  PlayerArea,
  PlayerRects,
  PlayerArea2,
  PlayerMouse,
  PlayerStartup,
  PlayerGeometry,
  PlayerBoth,
  PlayerPaths,
  PlayerBoth2,
  PlayerStartOperation,
  PlayerStartIdentity,
  VideoFilter,
  GraphPolicy,
  GraphSeamless,
};

// The identity key (SettingsRegistryKey + SettingsIdentityKey) or the option area below it.
enum class TOptionKey : std::uint8_t { Identity, Area };
TOptionKey OptionGroupKey(TOptionGroup group);

// Who keeps the value in memory: a variable of this module, or a window or list that binds its
// field with BindOptionHolder.
enum class TOptionHolder : std::uint8_t { Variable, MainForm, PlayListForm, VisualPlugins };

// How the elements of an array are named: Number appends the index; CaptionStyle appends "_"
// and the index except for element 0.
enum class TOptionSuffix : std::uint8_t { None, Number, CaptionStyle };

using TOptionValue = std::variant<bool, std::int32_t, QString, double>;
using TOptionDefaultProc = TOptionValue (*)();
// The value as read, corrected (a change is written back).
using TOptionCorrectProc = TOptionValue (*)(const TOptionValue& read);
using TOptionConditionProc = bool (*)();
using TOptionActionProc = void (*)();

struct TOptionInfo {
  const char16_t* Name;
  TOptionGroup Group;
  TOptionType Type;
  TOptionHolder Holder;
  const char16_t* Field;  // the holder's field, for the non-variable holders
  void* Variable;         // the variable (first element); bound holders are found at run time
  int Count;
  int FirstIndex;
  TOptionSuffix Suffix;
  TOptionValue Default;
  TOptionDefaultProc DefaultProc;  // when set, computes the default instead
  bool Atomic = false;             // the variable is a std::atomic of the type
  bool Again = false;              // a second read of an option listed in an earlier group
  TOptionCorrectProc Correct = nullptr;
  TOptionConditionProc ReadIf = nullptr;
  TOptionActionProc AfterRead = nullptr;
};

// The whole table in reading order.
std::span<const TOptionInfo> OptionTable();
// By stored name, without case; an array element's name ("CaptionAlign_2") gives its array
// and the element in *element. nullptr when the name is no option.
const TOptionInfo* FindOption(const QString& name, int* element = nullptr);
QString OptionValueName(const TOptionInfo& info, int element);
TOptionValue OptionDefault(const TOptionInfo& info);

// A window or list lends the field that holds an option (nullptr withdraws it). The field has
// the option's type: bool, std::int32_t, QString or double (an array of Count of them).
void BindOptionHolder(const QString& name, void* field);
// Where the value lives now: the variable, the bound field, or nullptr.
void* OptionStorage(const TOptionInfo& info);

// Element access; no effect (default value) when nothing holds the option.
TOptionValue GetOptionValue(const TOptionInfo& info, int element = 0);
void SetOptionValue(const TOptionInfo& info, int element, const TOptionValue& value);
void SetOptionToDefault(const TOptionInfo& info);
// The same by stored name ("CaptionBold_1" names an element); a name that is no option reads
// as an empty value and writes nothing.
TOptionValue GetNamedOption(const QString& name);
void SetNamedOption(const QString& name, const TOptionValue& value);

// On the key SettingsStore has open: every element of the option with its default (a float
// text that does not convert gives the default), through the option's read rules (its
// condition, correction and action); and the writes of the same.
void ReadOptionValue(const TOptionInfo& info);
void WriteOptionValue(const TOptionInfo& info);
void WriteOptionElement(const TOptionInfo& info, int element);
// Every option of a group, in table order.
void ReadOptionGroup(TOptionGroup group);

// Module start (every option takes its default) and end (texts and lists released).
void InitializeOptionVariables();
void FinalizeOptionVariables();

// Defaults that other modules may change before the options load.
// DefaultCaptionFontName and DefaultMessageFontName are message texts: a language file may replace them.

// The variables.
#define ZUV_OPTION_CTYPE_Bool bool
#define ZUV_OPTION_CTYPE_Int std::int32_t
#define ZUV_OPTION_CTYPE_Str QString
#define ZUV_OPTION_CTYPE_Float double
#define ZUV_OPTION_CTYPE_ABool std::atomic<bool>
#define ZUV_OPTION_CTYPE_AInt std::atomic<std::int32_t>
#define OPTION(group, type, Name, def) extern ZUV_OPTION_CTYPE_##type Name;
#define OPTION_ARRAY(group, type, Name, count, first, suffix, def) extern ZUV_OPTION_CTYPE_##type Name[count];
#define HELD(group, type, Name, holder, field, def)
#include "foundation/options/OptionTable.inc"
#include "foundation/language/MessageTexts.h"
#undef OPTION
#undef OPTION_ARRAY
#undef HELD

// Values kept with the options that are not stored under a name of their own.
// The equaliser: stored as "EqFreq80" .. "EqFreq16000" in tenths of a decibel.
extern const char16_t* const EqualizerBandNames[10];
extern float EqualizerBands[10];      // as loaded, tenths of a decibel
extern float EqualizerBandsDB[10];    // decibels
extern float EqualizerBands12[10];    // loaded × 12 ÷ 20
// Set by whoever changes the bands (and when the sound's format changes); cleared by the audio
// transform's chain once it has applied them: its parametric equaliser and its filters.
extern std::atomic<bool> EQParamsChanged, EQCoefsChanged;
// The automatic visualisation list (key "AutoVisList").
extern std::vector<std::int32_t> AutoVisList;
// The entry of that list shown now (the timed change moves it).
extern int AutoVisListIndex;
// Subtitle extensions such as ".smi", from BuildSubtitleExtList.
extern std::vector<QString> SubtitleExtList;
// The remote-control key set that goes with CurrentKeyName.
extern QString CurrentRemoteKeyName;
// The file the media-information report analyses for the medium being played.
extern QString CurrentMediaInfoFile;
