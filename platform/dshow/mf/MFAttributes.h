/*
 * Keeps typed attributes in a small store and maps the IMFAttributes calls onto it. Getters and
 * setters pass through a few private helpers that turn a missing key or a wrong type into the
 * proper error code. A derived class reaches the store directly to walk its items.
 */
#pragma once
// The attribute store behind media types and samples: values kept by key in the order they were
// first set. TMFAttributesOf<I> implements IMFAttributes' methods for an interface I derived
// from it; the object's IUnknown comes from the class that uses it.
#include <variant>
#include <vector>
#include "platform/dshow/EVRInterfaces.h"

class TMFAttributeStore {
 public:
  using Value = std::variant<UINT32, UINT64, GUID, std::vector<UINT8>>;
  // The pointer refers into the vector, so a later Set or Erase may invalidate it. Null means the
  // key is absent.
  const Value* Find(REFGUID key) const;
  void Set(REFGUID key, Value v);
  bool Erase(REFGUID key);
  UINT32 Count() const { return UINT32(FItems.size()); }
  const std::vector<std::pair<GUID, Value>>& Items() const { return FItems; }
  // Each item set on another store.
  HRESULT CopyTo(IMFAttributes* dest) const;

 private:
  std::vector<std::pair<GUID, Value>> FItems;
};

template <class I>
class TMFAttributesOf : public I {
 public:
  HRESULT GetUINT32(REFGUID key, UINT32* value) override { return get(key, value); }
  HRESULT GetUINT64(REFGUID key, UINT64* value) override { return get(key, value); }
  HRESULT GetGUID(REFGUID key, GUID* value) override { return get(key, value); }
  HRESULT GetBlobSize(REFGUID key, UINT32* size) override {
    if (!size) return E_POINTER;
    const auto* blob = blobOf(key);
    if (!blob) return MF_E_ATTRIBUTENOTFOUND;
    *size = UINT32(blob->size());
    return S_OK;
  }
  HRESULT GetBlob(REFGUID key, UINT8* buf, UINT32 bufSize, UINT32* blobSize) override {
    if (!buf) return E_POINTER;
    const auto* blob = blobOf(key);
    if (!blob) return MF_E_ATTRIBUTENOTFOUND;
    // Nothing is copied when the buffer is too small; GetBlobSize tells the caller how much to
    // allocate.
    if (blob->size() > bufSize) return E_NOT_SUFFICIENT_BUFFER;
    std::copy(blob->begin(), blob->end(), buf);
    if (blobSize) *blobSize = UINT32(blob->size());
    return S_OK;
  }
  HRESULT SetUINT32(REFGUID key, UINT32 value) override { return set(key, value); }
  HRESULT SetUINT64(REFGUID key, UINT64 value) override { return set(key, value); }
  HRESULT SetGUID(REFGUID key, REFGUID value) override { return set(key, GUID(value)); }
  HRESULT SetBlob(REFGUID key, const UINT8* buf, UINT32 bufSize) override {
    // A null buffer is accepted only with size zero, which stores an empty blob.
    if (!buf && bufSize) return E_POINTER;
    return set(key, std::vector<UINT8>(buf, buf + bufSize));
  }
  // Deleting a key that is absent also succeeds.
  HRESULT DeleteItem(REFGUID key) override {
    FStore.Erase(key);
    return S_OK;
  }
  HRESULT GetCount(UINT32* items) override {
    if (!items) return E_POINTER;
    *items = FStore.Count();
    return S_OK;
  }
  HRESULT CopyAllItems(IMFAttributes* dest) override { return dest ? FStore.CopyTo(dest) : E_POINTER; }

 protected:
  TMFAttributeStore FStore;

 private:
  template <class T>
  HRESULT get(REFGUID key, T* value) {
    if (!value) return E_POINTER;
    const TMFAttributeStore::Value* v = FStore.Find(key);
    if (!v) return MF_E_ATTRIBUTENOTFOUND;
    const T* t = std::get_if<T>(v);
    // Types must match exactly, with no conversion: a value stored as UINT32 is not readable
    // through GetUINT64, even if it would fit.
    if (!t) return MF_E_INVALIDTYPE;
    *value = *t;
    return S_OK;
  }
  HRESULT set(REFGUID key, TMFAttributeStore::Value v) {
    FStore.Set(key, std::move(v));
    return S_OK;
  }
  // Null covers both a missing key and a value of another type, so the blob getters report
  // MF_E_ATTRIBUTENOTFOUND for either.
  const std::vector<UINT8>* blobOf(REFGUID key) {
    const TMFAttributeStore::Value* v = FStore.Find(key);
    return v ? std::get_if<std::vector<UINT8>>(v) : nullptr;
  }
};
