// The per-medium switch before an open: the first option set (in sort order) whose file-name
// words match the source becomes the active one; the teardown returns to the set of before.
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionSets.h"
#include "foundation/settings/SettingsStore.h"
#include "player/MainForm.h"

namespace {

// The extension with its dot: the text from the last "." after the last path delimiter.
QString SourceExtension(const QString& upper) {
  const qsizetype slash = std::max(upper.lastIndexOf(u'/'), upper.lastIndexOf(u'\\'));
  const qsizetype dot = upper.lastIndexOf(u'.');
  return dot > slash ? upper.mid(dot) : QString();
}

bool BeforeWordsMatch(const QString& wordList, const QString& source) {
  const QString upper = source.toUpper();
  const QString ext = SourceExtension(upper);
  for (const QString& word : SplitOptionWords(wordList.toUpper()))
    if (word.startsWith(u'.') ? word == ext : upper.contains(word)) return true;
  return false;
}

}  // namespace

void TMainForm::ApplyBeforeOptionSet(const QString& Source) {
  if (!SettingsStore) return;
  std::vector<TOptionSetEntry> sets;
  if (!ReadOptionSetList(sets, false)) return;
  for (const TOptionSetEntry& set : sets) {
    bool match = false;
    {
      TStoreKeyBlock k(OptionSetKeyPath(set.name), false);
      if (!k.Open()) continue;
      const QString wordList = ReadOptionString(QStringLiteral("__BeforeOptionString"), QString());
      match = ReadOptionBool(QStringLiteral("__ConfigListSelected"), true) &&
              ReadOptionBool(QStringLiteral("__BeforeOptionRestore"), false) && !wordList.isEmpty() &&
              BeforeWordsMatch(wordList, Source);
    }
    if (!match) continue;
    // The open's own teardown: asked plainly from inside the open it would wait for the open to
    // end and then take down the medium this open builds.
    FSession.OwnClearInterface();
    FSession.PendingOptionSetRestore = SelectedOptionSet.isEmpty() ? QStringLiteral("_*_") : SelectedOptionSet;
    SelectOptionSet(set.name, false);
    return;
  }
}
