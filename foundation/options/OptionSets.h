#pragma once
// Switching between named copies of the option area (below "OptionList").
#include <QString>
#include <vector>

// "" or "_*_" goes back to "OptionArea". A set marked "__CopyThenSelect" is copied over the
// current area instead of becoming it; "__ReOpenOptionSelect" counts as a changed renderer.
void SelectOptionSet(const QString& Name, bool ReopenOnChange);

// The named sets in their stored order (the unnamed value of each set key, else its place),
// equal orders keeping the key order; whether each takes part in automatic selection. False
// when "OptionList" cannot be opened (created when create is set).
struct TOptionSetEntry {
  QString name;
  int order;
  bool selected;
};
bool ReadOptionSetList(std::vector<TOptionSetEntry>& sets, bool create);
QString OptionSetKeyPath(const QString& name);
