#pragma once
// The model's style pool: one TCaptionStyle per distinct face, colour, style set and ruby step,
// shared by reference from every caption's style list.
#include <QHash>
#include <QString>
#include <memory>
#include <vector>
#include "foundation/misc/ZuvMisc.h"

class TCaptionStylePool {
 public:
  // The pooled style of that combination, made on first use.
  TCaptionStyle* Get(const QString& face, TColor color, TFontStyles style, std::int32_t ruby);
  int Count() const { return int(FStyles.size()); }
  TCaptionStyle* Items(int index) const { return FStyles[std::size_t(index)].get(); }
  void Clear();

 private:
  struct TKey {
    QString Face;
    TColor Color;
    TFontStyles Style;
    std::int32_t Ruby;
    bool operator==(const TKey& o) const {
      return Color == o.Color && Style == o.Style && Ruby == o.Ruby && Face == o.Face;
    }
  };
  friend size_t qHash(const TKey& k, size_t seed) {
    return qHashMulti(seed, k.Face, k.Color, k.Style, k.Ruby);
  }
  std::vector<std::unique_ptr<TCaptionStyle>> FStyles;
  QHash<TKey, TCaptionStyle*> FIndex;
  // The last style asked for: runs of characters share one.
  TCaptionStyle* FLast = nullptr;
};
