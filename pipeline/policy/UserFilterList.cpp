// The user's filter priority list: preferred, blocked and merit entries become candidates of the
// whole build; source entries are tried as the file's source for their extensions.
#include <QRegularExpression>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "pipeline/extfilters/ExtFilterEntries.h"
#include "pipeline/policy/PolicyCall.h"

namespace policy {

namespace {

bool extensionMatches(const TFakeFilter& f, const QString& ext) {
  // An entry without extensions matches any file, and so does any entry under continuous playback.
  // Otherwise ".MKV, .MP4" splits into .MKV and .MP4. Only the entry's side is put in upper case
  // here, so ext must already arrive in upper case.
  if (f.ext.isEmpty() || TPContinousPlayback) return true;
  static const QRegularExpression separators(QStringLiteral("[ ,;]+"));
  for (const QString& item : f.ext.toUpper().split(separators, Qt::SkipEmptyParts))
    if (item == ext) return true;
  return false;
}

// The candidate an entry stands for; nil for a module that may not be loaded.
TBaseGraphFilter* candidateOf(TCall& c, const TFakeFilter& f, LONGLONG merit, bool source) {
  if (f.ftype == ftREGISTERED)
    return f.dispname.isEmpty() ? new TRegGraphFilter(f.clsid, merit) : new TRegGraphFilter(f.dispname, merit);
  if (!IsLoadableFilterPath(f.path)) {
    c.builder->WriteFilterLog(QStringLiteral("Refused filter module (not an absolute path): ") + f.path);
    return nullptr;
  }
  c.builder->WriteFilterLog(QStringLiteral("Filter module of the user's list: ") + f.path);
  // The source flag keeps these two kinds off the built-in wrapper when the entry is tried as a
  // file source; they then go to TDLLGraphFilter.
  if ((f.ftype == ftEXTVCM || f.ftype == ftEXTACM) && !source)
    return new TBuiltInGraphFilter(f.clsid, &f.guids, f.name, merit, f.path);
  return new TDLLGraphFilter(f.clsid, &f.guids, f.name, f.path, merit);
}

}  // namespace

bool RunUserFilterList(TCall& c) {
  try {
    const QString listKey = IdentityKeyPath() + u'\\' + UseFilterListKey;
    QStringList names;
    {
      TStoreKeyBlock key(listKey);
      if (!key.Open()) return false;
      SettingsStore->GetKeyNames(names);
    }
    TFakeFilter f;
    for (const QString& name : names) {
      // f is reused for the whole loop, so an entry whose key does not open must read as disabled
      // instead of repeating the one before it.
      f.fDisabled = true;
      {
        TStoreKeyBlock key(listKey + u'\\' + name, false);
        if (key.Open()) ReadExtFilterEntry(SettingsStore.get(), f);
      }
      if (f.fDisabled) continue;
      if (f.iLoadType == mtSource) {
        if (c.source || !extensionMatches(f, c.ext)) continue;
        std::unique_ptr<TBaseGraphFilter> candidate(candidateOf(c, f, c.Mmerit, true));
        if (!candidate) continue;
        ComPtr<IBaseFilter> filter;
        candidate->CreateFilter(filter.ReleaseAndGetAddressOf(), nullptr);
        // The ComPtr holds the filter from here on, so the candidate can go before LoadSource
        // runs.
        candidate.reset();
        if (filter && LoadSource(c, filter.Get())) c.SourceName = f.name;
        continue;
      }
      // The merit stays in the call after this pass: a later source entry is made with it, so the
      // order of the entries matters. With merit, block, source, the source entry gets DoNotUse.
      c.Mmerit = f.iLoadType == mtPREFERRED ? F(20) : f.iLoadType == mtBLOCK ? DoNotUse : M(f.dwMerit);
      if (TBaseGraphFilter* candidate = candidateOf(c, f, c.Mmerit, false)) c.builder->AddFilter(candidate);
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace policy
