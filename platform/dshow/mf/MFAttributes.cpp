/*
 * Implements the keyed attribute store as a linear search over a vector, which keeps keys unique
 * and in order of first setting.
 */
#include "platform/dshow/mf/MFAttributes.h"

const TMFAttributeStore::Value* TMFAttributeStore::Find(REFGUID key) const {
  for (const auto& [k, v] : FItems)
    if (k == key) return &v;
  return nullptr;
}

void TMFAttributeStore::Set(REFGUID key, Value v) {
  for (auto& [k, old] : FItems)
    if (k == key) {
      // Replacing in place keeps the item's position, even if the new value has another type.
      old = std::move(v);
      return;
    }
  FItems.emplace_back(key, std::move(v));
}

bool TMFAttributeStore::Erase(REFGUID key) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it)
    if (it->first == key) {
      FItems.erase(it);
      return true;
    }
  return false;
}

HRESULT TMFAttributeStore::CopyTo(IMFAttributes* dest) const {
  // The stored type picks the setter. The first failure stops the copy, leaving earlier items in
  // the destination, whose unrelated keys are not cleared.
  for (const auto& item : FItems) {
    const auto& k = item.first;  // a plain name: clang cannot capture a structured binding
    HRESULT hr = std::visit(
        [&](const auto& x) -> HRESULT {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, UINT32>) return dest->SetUINT32(k, x);
          else if constexpr (std::is_same_v<T, UINT64>) return dest->SetUINT64(k, x);
          else if constexpr (std::is_same_v<T, GUID>) return dest->SetGUID(k, x);
          else return dest->SetBlob(k, x.data(), UINT32(x.size()));
        },
        item.second);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
