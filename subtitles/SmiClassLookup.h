#pragma once
// Classes by name while one reader fills the model: what IndexOfClass and then ExpandClass
// give, without a walk over every class for each paragraph. It holds while nothing else
// changes the class list.
#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include "subtitles/SmiAnalysis.h"

class TSmiClassLookup {
 public:
  explicit TSmiClassLookup(TSmiAnalysis& model);
  // The class of that name: the first class that has it or has no name yet (which takes it),
  // else a new one, placed where ExpandClass places it.
  TCaptionClassList& Find(const QString& classname);

 private:
  void add(std::int64_t order, TCaptionClassList* cls);

  TSmiAnalysis& FModel;
  // Keys that sort as the classes stand in the list: new front classes get smaller ones.
  std::int64_t FFirst = 0, FLast = -1;
  std::map<std::int64_t, TCaptionClassList*> FUnnamed;
  QHash<QString, std::pair<std::int64_t, TCaptionClassList*>> FNamed;  // the first class of each name
};
