/*
 * Defines the option variables and builds the one table that describes them, by including
 * OptionTable.inc several times with different macros. ReadOptionValue and the write functions
 * move values between SettingsStore and memory, using the table row for name, type, default and
 * rules. Memory access goes through OptionStorage, which finds either a variable of this module or
 * a field lent by BindOptionHolder. InitializeOptionVariables sets the defaults before anything is
 * loaded. Reading and writing work on whichever key SettingsStore has open, so the caller opens
 * the right one first.
 */
#include "foundation/options/OptionVariables.h"
#include <map>
#include <unordered_map>
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionRules.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/utils/ZuvUtils.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Program.h"


// Held options expand to nothing here, as their storage belongs to a window or list. The table
// must define each remaining name once for these definitions to compile.
#define OPTION(group, type, Name, def) ZUV_OPTION_CTYPE_##type Name{};
#define OPTION_ARRAY(group, type, Name, count, first, suffix, def) ZUV_OPTION_CTYPE_##type Name[count]{};
#define HELD(group, type, Name, holder, field, def)
#include "foundation/options/OptionTable.inc"
#undef OPTION
#undef OPTION_ARRAY
#undef HELD

// The names and the three band arrays share one index, so their order has to stay in step.
const char16_t* const EqualizerBandNames[10] = {u"EqFreq80",   u"EqFreq170",  u"EqFreq310",   u"EqFreq600",
                                                u"EqFreq1000", u"EqFreq3000", u"EqFreq6000",  u"EqFreq12000",
                                                u"EqFreq14000", u"EqFreq16000"};
float EqualizerBands[10] = {};
float EqualizerBandsDB[10] = {};
float EqualizerBands12[10] = {};
std::atomic<bool> EQParamsChanged{true}, EQCoefsChanged{true};
std::vector<std::int32_t> AutoVisList;
int AutoVisListIndex = 0;
std::vector<QString> SubtitleExtList;
QString CurrentRemoteKeyName;
QString CurrentMediaInfoFile;

namespace {

// These defaults are functions, called anew by each OptionDefault, because the table is built once
// while what they return may change later, such as a font name replaced by a language file.
TOptionValue DefaultCaptionFont() { return DefaultCaptionFontName; }
TOptionValue DefaultMessageFont() { return DefaultMessageFontName; }
TOptionValue DefaultCaptionCharset() { return std::int32_t(GetDefaultCodePage() == 949 ? 0 : 2); }
TOptionValue DefaultCaptionBlur() { return !CaptionDirectWrite; }
TOptionValue DefaultCaptureFolder() { return GetCaptureFolder(); }
// One folder for every kind of plug-in: the one the module loader searches.
TOptionValue DefaultPlugInFolder() { return GetProgramFolder() + QStringLiteral("PlugIns"); }
TOptionValue DefaultVideoRenderDevice() { return GetDefaultVideoRenderDevice(); }
TOptionValue DefaultDScalerFolder() { return GetProgramFolder() + QStringLiteral("DScaler"); }

// A type of its own, so that overloads can tell a computed default from a constant. A bare
// function pointer passed to spec_Bool would silently convert to true.
struct TDyn {
  TOptionDefaultProc proc;
};
#define DYN(proc) TDyn{&proc}

// When proc is set it wins, and value is only a placeholder of the right type.
struct TDefaultSpec {
  TOptionValue value;
  TOptionDefaultProc proc = nullptr;
};
// Each overload fixes the type held in the variant. It must match the option's Type, because
// readStored fetches the default with std::get, which throws on another type.
TDefaultSpec spec_Bool(bool v) { return {v}; }
TDefaultSpec spec_Bool(TDyn d) { return {false, d.proc}; }
TDefaultSpec spec_Int(std::int32_t v) { return {v}; }
TDefaultSpec spec_Int(TDyn d) { return {std::int32_t(0), d.proc}; }
TDefaultSpec spec_Str(const char16_t* v) { return {QString::fromUtf16(v)}; }
TDefaultSpec spec_Str(TDyn d) { return {QString(), d.proc}; }
TDefaultSpec spec_Float(double v) { return {v}; }
// Atomic options use the plain default of their value type; the template lets both a constant and
// a DYN default through to the matching overload.
template <class T>
TDefaultSpec spec_ABool(T v) { return spec_Bool(v); }
template <class T>
TDefaultSpec spec_AInt(T v) { return spec_Int(v); }

// Each expands to two arguments of entry: the value type and whether the variable is atomic.
#define ZUV_OPTION_KIND_Bool TOptionType::Bool, false
#define ZUV_OPTION_KIND_Int TOptionType::Int, false
#define ZUV_OPTION_KIND_Str TOptionType::Str, false
#define ZUV_OPTION_KIND_Float TOptionType::Float, false
#define ZUV_OPTION_KIND_ABool TOptionType::Bool, true
#define ZUV_OPTION_KIND_AInt TOptionType::Int, true

TOptionInfo entry(const char16_t* name, TOptionGroup group, TOptionType type, bool atomic, TOptionHolder holder,
                  const char16_t* field, void* variable, int count, int first, TOptionSuffix suffix,
                  TDefaultSpec def, bool again = false) {
  // Filled by position, so the order here must follow the member order of TOptionInfo; the rules
  // stay null until applyRules runs.
  TOptionInfo info{name, group, type, holder, field, variable, count, first, suffix, def.value, def.proc};
  info.Atomic = atomic;
  info.Again = again;
  return info;
}

struct TRule {
  const char16_t* name;
  TOptionCorrectProc correct = nullptr;
  TOptionConditionProc readIf = nullptr;
  TOptionActionProc afterRead = nullptr;
};

// Includes the table once more, this time keeping only its rule lines, and attaches them to the
// rows of the same name.
void applyRules(std::vector<TOptionInfo>& options) {
  static const TRule rules[] = {
#define CORRECT(Name, proc) TRule{u"" #Name, &proc, nullptr, nullptr},
#define READ_IF(Name, proc) TRule{u"" #Name, nullptr, &proc, nullptr},
#define AFTER_READ(Name, proc) TRule{u"" #Name, nullptr, nullptr, &proc},
#define OPTION(group, type, Name, def)
#define OPTION_ARRAY(group, type, Name, count, first, suffix, def)
#define HELD(group, type, Name, holder, field, def)
#include "foundation/options/OptionTable.inc"
#undef OPTION
#undef OPTION_ARRAY
#undef HELD
#undef CORRECT
#undef READ_IF
#undef AFTER_READ
  };
  for (const TRule& rule : rules) {
    // Every read of the option (a second read in a later group too) follows its rules.
    for (TOptionInfo& info : options) {
      // Compares the texts, with case, because equal literals need not share an address.
      if (std::u16string_view(info.Name) != std::u16string_view(rule.name)) continue;
      // Only the part that a rule carries is copied, so a correction, a condition and an action
      // for one option add up instead of clearing each other.
      if (rule.correct) info.Correct = rule.correct;
      if (rule.readIf) info.ReadIf = rule.readIf;
      if (rule.afterRead) info.AfterRead = rule.afterRead;
    }
  }
}

// Built on first use and not changed afterwards. FindOption hands out pointers into this vector,
// so adding or removing rows later would leave them dangling.
const std::vector<TOptionInfo>& table() {
  static const std::vector<TOptionInfo> options = [] {
    std::vector<TOptionInfo> list = {
#define OPTION(group, type, Name, def)                                                                          \
  entry(u"" #Name, TOptionGroup::group, ZUV_OPTION_KIND_##type, TOptionHolder::Variable, nullptr, &Name, 1, 0, \
        TOptionSuffix::None, spec_##type(def)),
#define OPTION_AGAIN(group, type, Name, def)                                                                    \
  entry(u"" #Name, TOptionGroup::group, ZUV_OPTION_KIND_##type, TOptionHolder::Variable, nullptr, &Name, 1, 0, \
        TOptionSuffix::None, spec_##type(def), true),
#define OPTION_ARRAY(group, type, Name, count, first, suffix, def)                                         \
  entry(u"" #Name, TOptionGroup::group, ZUV_OPTION_KIND_##type, TOptionHolder::Variable, nullptr, Name, count, \
        first, TOptionSuffix::suffix, spec_##type(def)),
#define HELD(group, type, Name, holder, field, def)                                                             \
  entry(u"" #Name, TOptionGroup::group, ZUV_OPTION_KIND_##type, TOptionHolder::holder, u"" #field, nullptr, 1, 0, \
        TOptionSuffix::None, spec_##type(def)),
#include "foundation/options/OptionTable.inc"
#undef OPTION
#undef OPTION_AGAIN
#undef OPTION_ARRAY
#undef HELD
    };
    applyRules(list);
    return list;
  }();
  return options;
}

// Maps the lower-case option name to the lent field. The map holds bare addresses and owns
// nothing.
std::map<QString, void*>& boundHolders() {
  static std::map<QString, void*> holders;
  return holders;
}

}  // namespace

// Tells which key must be open before ReadOptionGroup is called for a group.
TOptionKey OptionGroupKey(TOptionGroup group) {
  switch (group) {
    case TOptionGroup::PlayerIdentity:
    case TOptionGroup::PlayerAudioWindow:
    case TOptionGroup::PlayerStartIdentity:
      return TOptionKey::Identity;
    default:
      return TOptionKey::Area;
  }
}

std::span<const TOptionInfo> OptionTable() { return table(); }

QString OptionValueName(const TOptionInfo& info, int element) {
  const QString name = QString::fromUtf16(info.Name);
  // The suffix follows the stored index, not the element: with FirstIndex 1 and Number, element 0
  // ends in "1". With CaptionStyle and FirstIndex 0, element 2 of "CaptionAlign" becomes
  // "CaptionAlign_2" while element 0 stays bare.
  const int index = info.FirstIndex + element;
  switch (info.Suffix) {
    case TOptionSuffix::None:
      return name;
    case TOptionSuffix::Number:
      return name + QString::number(index);
    case TOptionSuffix::CaptionStyle:
      return index == 0 ? name : name + u'_' + QString::number(index);
  }
  return name;
}

const TOptionInfo* FindOption(const QString& name, int* element) {
  // Every stored name once, built on first use: loaders and savers look names up often.
  static const std::unordered_map<QString, std::pair<const TOptionInfo*, int>> byName = [] {
    std::unordered_map<QString, std::pair<const TOptionInfo*, int>> names;
    for (const TOptionInfo& info : table()) {
      // A repeated row shares its variable with the earlier one, so lookups lead to the first row.
      // emplace likewise keeps the first entry when two names coincide.
      if (info.Again) continue;
      for (int i = 0; i < info.Count; ++i) names.emplace(OptionValueName(info, i).toLower(), std::pair{&info, i});
    }
    return names;
  }();
  const auto found = byName.find(name.toLower());
  // *element is left untouched when the name is unknown.
  if (found == byName.end()) return nullptr;
  if (element) *element = found->second.second;
  return found->second.first;
}

TOptionValue GetNamedOption(const QString& name) {
  int element = 0;
  const TOptionInfo* info = FindOption(name, &element);
  // The empty value is a variant holding its first alternative, the bool false.
  return info ? GetOptionValue(*info, element) : TOptionValue{};
}

void SetNamedOption(const QString& name, const TOptionValue& value) {
  int element = 0;
  if (const TOptionInfo* info = FindOption(name, &element)) SetOptionValue(*info, element, value);
}

TOptionValue OptionDefault(const TOptionInfo& info) { return info.DefaultProc ? info.DefaultProc() : info.Default; }

// The holder must withdraw its field before the field is destroyed, since later reads and writes
// go straight through the stored address. Binding a name whose row has the holder Variable has no
// effect, as OptionStorage looks at the holder first.
void BindOptionHolder(const QString& name, void* field) {
  if (field)
    boundHolders()[name.toLower()] = field;
  else
    boundHolders().erase(name.toLower());
}

void* OptionStorage(const TOptionInfo& info) {
  if (info.Holder == TOptionHolder::Variable) return info.Variable;
  const auto found = boundHolders().find(QString::fromUtf16(info.Name).toLower());
  return found == boundHolders().end() ? nullptr : found->second;
}

TOptionValue GetOptionValue(const TOptionInfo& info, int element) {
  void* storage = OptionStorage(info);
  // An unbound option or an element outside 0 to Count - 1 reads as the default, so the result
  // still has the option's type.
  if (!storage || element < 0 || element >= info.Count) return OptionDefault(info);
  // Has to come before the switch: the storage holds std::atomic objects and must not be accessed
  // as plain bool or std::int32_t. Only Bool and Int rows can be atomic.
  if (info.Atomic) {
    if (info.Type == TOptionType::Bool) return static_cast<std::atomic<bool>*>(storage)[element].load();
    return static_cast<std::atomic<std::int32_t>*>(storage)[element].load();
  }
  switch (info.Type) {
    case TOptionType::Bool:
      return static_cast<bool*>(storage)[element];
    case TOptionType::Int:
      return static_cast<std::int32_t*>(storage)[element];
    case TOptionType::Str:
      return static_cast<QString*>(storage)[element];
    case TOptionType::Float:
      return static_cast<double*>(storage)[element];
  }
  return OptionDefault(info);
}

void SetOptionValue(const TOptionInfo& info, int element, const TOptionValue& value) {
  void* storage = OptionStorage(info);
  if (!storage || element < 0 || element >= info.Count) return;
  if (info.Atomic) {
    if (auto v = std::get_if<bool>(&value)) static_cast<std::atomic<bool>*>(storage)[element] = *v;
    if (auto v = std::get_if<std::int32_t>(&value)) static_cast<std::atomic<std::int32_t>*>(storage)[element] = *v;
    return;
  }
  // For plain storage nothing is converted: a std::int32_t 1 given to a Bool option leaves it
  // unchanged.
  switch (info.Type) {
    case TOptionType::Bool:
      if (auto v = std::get_if<bool>(&value)) static_cast<bool*>(storage)[element] = *v;
      break;
    case TOptionType::Int:
      if (auto v = std::get_if<std::int32_t>(&value)) static_cast<std::int32_t*>(storage)[element] = *v;
      break;
    case TOptionType::Str:
      if (auto v = std::get_if<QString>(&value)) static_cast<QString*>(storage)[element] = *v;
      break;
    case TOptionType::Float:
      if (auto v = std::get_if<double>(&value)) static_cast<double*>(storage)[element] = *v;
      break;
  }
}

void SetOptionToDefault(const TOptionInfo& info) {
  // Computed once, so all elements of an array start with the same value.
  const TOptionValue def = OptionDefault(info);
  for (int i = 0; i < info.Count; ++i) SetOptionValue(info, i, def);
}

namespace {

// Reads one stored name from the open key and returns it in the option's type, which
// SetOptionValue and writeStored rely on.
TOptionValue readStored(const TOptionInfo& info, const QString& name, const TOptionValue& def) {
  switch (info.Type) {
    case TOptionType::Bool:
      return ReadOptionBool(name, std::get<bool>(def));
    case TOptionType::Int:
      return ReadOptionInteger(name, std::get<std::int32_t>(def));
    case TOptionType::Str:
      return ReadOptionString(name, std::get<QString>(def));
    case TOptionType::Float: {
      double value = std::get<double>(def);
      // Floats are stored as text. The default is assigned again after a failed conversion, so the
      // result does not depend on what the attempt left in value.
      if (!TryStrToFloat(ReadOptionString(name, QString()), value)) value = std::get<double>(def);
      return value;
    }
  }
  return def;
}

// std::get throws if the value has another type than the option, so a correction must return the
// type it was given.
void writeStored(const TOptionInfo& info, const QString& name, const TOptionValue& value) {
  switch (info.Type) {
    case TOptionType::Bool:
      SettingsStore->WriteBool(name, std::get<bool>(value));
      break;
    case TOptionType::Int:
      SettingsStore->WriteInteger(name, std::get<std::int32_t>(value));
      break;
    case TOptionType::Str:
      SettingsStore->WriteString(name, std::get<QString>(value));
      break;
    case TOptionType::Float:
      // Fifteen significant digits keep decimal input short: 0.1 is written as "0.1", where 17
      // digits would give 0.10000000000000001.
      SettingsStore->WriteString(name, QString::number(std::get<double>(value), 'g', 15));
      break;
  }
}

}  // namespace

void ReadOptionValue(const TOptionInfo& info) {
  if (!SettingsStore) return;
  // A refused read leaves the value in memory as it is and skips the action too.
  if (info.ReadIf && !info.ReadIf()) return;
  const TOptionValue def = OptionDefault(info);
  for (int i = 0; i < info.Count; ++i) {
    const QString name = OptionValueName(info, i);
    TOptionValue value = readStored(info, name, def);
    if (info.Correct) {
      const TOptionValue corrected = info.Correct(value);
      // Written only when the correction changed something. CorrectCompOperation turns 4 into 2,
      // so 2 is stored, and the next read passes without a write.
      if (corrected != value) writeStored(info, name, corrected);
      value = corrected;
    }
    SetOptionValue(info, i, value);
  }
  // Runs once, after all elements are in memory, because actions work from the stored variables
  // and not from an argument.
  if (info.AfterRead) info.AfterRead();
}

// Writes what GetOptionValue gives, so for an option whose holder is not bound this is the
// default. An element out of range writes nothing.
void WriteOptionElement(const TOptionInfo& info, int element) {
  if (SettingsStore && element >= 0 && element < info.Count)
    writeStored(info, OptionValueName(info, element), GetOptionValue(info, element));
}

void WriteOptionValue(const TOptionInfo& info) {
  if (!SettingsStore) return;
  for (int i = 0; i < info.Count; ++i) writeStored(info, OptionValueName(info, i), GetOptionValue(info, i));
}

// Goes through the whole table, repeated rows included, so an option listed again in a later group
// is read a second time with its rules.
void ReadOptionGroup(TOptionGroup group) {
  for (const TOptionInfo& info : table())
    if (info.Group == group) ReadOptionValue(info);
}

// Works in memory only and runs no read rules. Options of windows and lists are left to their
// holders.
void InitializeOptionVariables() {
  // In table order, so a default that follows another option (CaptionBlur) sees it set.
  for (const TOptionInfo& info : table())
    if (info.Holder == TOptionHolder::Variable) SetOptionToDefault(info);
  for (int i = 0; i < 10; ++i) EqualizerBands[i] = EqualizerBandsDB[i] = EqualizerBands12[i] = 0;
  // Raised so that the equaliser is applied once from the start, without waiting for a change of
  // the bands.
  EQParamsChanged = EQCoefsChanged = true;
  AutoVisList.clear();
  SubtitleExtList.clear();
  CurrentRemoteKeyName.clear();
  CurrentMediaInfoFile.clear();
}

void FinalizeOptionVariables() {
  for (const TOptionInfo& info : table()) {
    // Repeated rows are skipped because their variable is already emptied through the first row.
    // Numbers and flags hold no memory to release.
    if (info.Holder != TOptionHolder::Variable || info.Type != TOptionType::Str || info.Again) continue;
    for (int i = 0; i < info.Count; ++i) static_cast<QString*>(info.Variable)[i] = QString();
  }
  AutoVisList = {};
  SubtitleExtList = {};
  CurrentRemoteKeyName = QString();
  CurrentMediaInfoFile = QString();
  // After this, options held by windows or lists read as their defaults and writes to them in
  // memory are dropped.
  boundHolders().clear();
}
