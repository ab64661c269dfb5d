/*
 * Resolves class names from two indexes, one by upper-case name and one of classes still unnamed.
 * Each class carries an order number that mirrors its place in the list, so comparing two numbers
 * tells which class a walk would meet first.
 */
#include "subtitles/SmiClassLookup.h"

TSmiClassLookup::TSmiClassLookup(TSmiAnalysis& model) : FModel(model) {
  for (TCaptionClassList& cls : model.FClassList) add(++FLast, &cls);
}

void TSmiClassLookup::add(std::int64_t order, TCaptionClassList* cls) {
  if (cls->ClassName.isEmpty()) {
    FUnnamed.emplace(order, cls);
    return;
  }
  const QString name = cls->ClassName.toUpper();
  const auto at = FNamed.constFind(name);
  if (at == FNamed.constEnd() || order < at->first) FNamed.insert(name, {order, cls});
}

TCaptionClassList& TSmiClassLookup::Find(const QString& classname) {
  const QString name = classname.toUpper();
  const auto named = FNamed.constFind(name);
  const auto unnamed = FUnnamed.begin();
  if (unnamed != FUnnamed.end() && (named == FNamed.constEnd() || unnamed->first < named->first)) {
    const auto [order, cls] = *unnamed;
    FUnnamed.erase(unnamed);
    cls->ClassName = name;
    // Orders are compared again here, since a later class may already hold this name and must now
    // give way.
    add(order, cls);
    return *cls;
  }
  if (named != FNamed.constEnd()) return *named->second;
  const int index = FModel.ExpandClass(name, false);
  TCaptionClassList* cls = &FModel.FClassList[std::size_t(index)];
  add(index == 0 ? --FFirst : ++FLast, cls);
  return *cls;
}
