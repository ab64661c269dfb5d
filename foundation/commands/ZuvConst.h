#pragma once
// The command vocabulary: command names (as skins, menus, key maps and the command message
// spell them) to command ids, and the element names of sliders, track bars and labels.
#include <QString>
#include <cstdint>
#include <vector>

struct TMyHashItem {
  TMyHashItem* Next = nullptr;
  QString Key;  // stored upper-cased
  std::int32_t Value = 0;
};
using PMyHashItem = TMyHashItem*;

// String-to-integer hash with separate chaining; a later Add of the same key hides the earlier one.
class TMyStringHash {
 public:
  explicit TMyStringHash(int size);
  virtual ~TMyStringHash();
  TMyStringHash(const TMyStringHash&) = delete;
  TMyStringHash& operator=(const TMyStringHash&) = delete;

  void Add(const QString& key, std::int32_t value);
  std::int32_t ValueOf(const QString& key) const;  // -1 when absent
  void Clear();

 protected:
  virtual std::uint32_t HashKey(const QString& upperKey) const;

 private:
  std::vector<PMyHashItem> Buckets;
};

std::int32_t GetSkinCommandId(const QString& name);
bool IsMenuCommandId(std::int32_t id);
std::int32_t GetSliderElementId(const QString& name);
std::int32_t GetTrackBarElementId(const QString& name);
std::int32_t GetLabelElementId(const QString& name);

// Frees the vocabulary built on first use; called at program end.
void FinalizeZuvConst();

struct TCommandName {
  const char16_t* Name;
  std::int32_t Id;
};
// The whole command table in the order it is added (exposed for the skin and menu tools).
const std::vector<TCommandName>& CommandTable();
