/*
 * Collects NAME=VALUE texts, writes them to the settings store and the in-memory options, and puts
 * the store's values back on destruction. Apply records in each entry what the store held before,
 * and the destructor relies on those records. Both leave quietly when there is no settings store
 * or its key doesn't open.
 */
#include "foundation/options/OptionHelpers.h"
#include "tools/graphplay/RunOptions.h"

#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"

namespace {
QString optionArea() { return SettingsRegistryKey + SettingsIdentityKey + u'\\' + OptionAreaKey; }
}  // namespace

bool TRunOptions::Add(const QString& assignment) {
  const int eq = assignment.indexOf(u'=');
  // Rejects a text without '=' (index -1) as well as one that starts with it. The first '='
  // splits, so "A=b=c" gives the value "b=c", and "A=" is accepted with an empty value.
  if (eq <= 0) return false;
  FEntries.push_back({assignment.left(eq), assignment.mid(eq + 1)});
  return true;
}

bool TRunOptions::Has(const QString& name) const {
  for (const TEntry& e : FEntries)
    if (e.name.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void TRunOptions::Apply() {
  if (FEntries.empty() || !SettingsStore) return;
  if (!SettingsStore->OpenKey(optionArea(), true)) return;
  try {
    for (TEntry& e : FEntries) {
      // The old state must be read before the write below replaces it.
      e.existed = SettingsStore->ValueExists(e.name);
      if (e.existed) {
        e.wasInteger = SettingsStore->GetDataType(e.name) == rdInteger;
        if (e.wasInteger) e.oldInteger = SettingsStore->ReadInteger(e.name);
        else e.oldText = SettingsStore->ReadString(e.name);
      }
      bool number = false;
      const int v = e.value.toInt(&number);
      // "12" is stored as an integer, while "1.5" fails toInt and is stored as text.
      if (number) SettingsStore->WriteInteger(e.name, v);
      else SettingsStore->WriteString(e.name, e.value);
      // The in-memory option, which the audio chain reads for every block, too.
      int element = 0;
      if (const TOptionInfo* info = FindOption(e.name, &element)) {
        switch (info->Type) {
          // A number counts as true when it isn't zero; of the other texts only "true", in any
          // case, does.
          case TOptionType::Bool: SetOptionValue(*info, element, number ? v != 0 : e.value.compare(u"true", Qt::CaseInsensitive) == 0); break;
          case TOptionType::Int: SetOptionValue(*info, element, std::int32_t(v)); break;
          case TOptionType::Float: SetOptionValue(*info, element, e.value.toDouble()); break;
          case TOptionType::Str: SetOptionValue(*info, element, e.value); break;
        }
      }
    }
    // Values kept with the options outside their table, read once into memory.
    LoadEqualizerBands();
    FApplied = true;
  } catch (...) {
  }
  SettingsStore->CloseKey();
}

TRunOptions::~TRunOptions() {
  if (!FApplied || !SettingsStore || !SettingsStore->OpenKey(optionArea(), true)) return;
  try {
    for (const TEntry& e : FEntries) {
      // A value that Apply created is deleted, not emptied, so the key ends up without it again.
      if (!e.existed) SettingsStore->DeleteValue(e.name);
      else if (e.wasInteger) SettingsStore->WriteInteger(e.name, e.oldInteger);
      else SettingsStore->WriteString(e.name, e.oldText);
    }
  } catch (...) {
  }
  SettingsStore->CloseKey();
}
