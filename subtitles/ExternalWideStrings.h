#pragma once
// A class's entry list backed by the outside library: texts and start times are fetched from
// the library on first use and cached.
#include <QStringList>
#include <vector>
#include "foundation/strings/MyWideStrings.h"

class TSmiAnalysis;

class TExternalWideStrings : public TMyWideStrings {
 public:
  explicit TExternalWideStrings(TSmiAnalysis* aSMI) : FSMI(aSMI) {}
  QString Get(int index) const override;
  TObjectRef GetObj(int index) const override;
  void SetCount(int count) override;

 private:
  bool opaque() const;
  // Fetches entry index into the cache; false when the library has none to give.
  bool fetch(int index) const;
  TSmiAnalysis* FSMI;
  struct TCached {
    QString text;
    std::int32_t start = 0;
    bool fetched = false;
  };
  mutable std::vector<TCached> FBackList;
};
