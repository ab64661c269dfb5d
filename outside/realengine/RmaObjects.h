#pragma once
// The engine's small objects, also made for the host through the player's class factory: a
// buffer of bytes and a set of text properties.
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "outside/realengine/RmaInterfaces.h"
#include "platform/com/ComObject.h"

class TRmBuffer final : public TComObject<TBCUnknown, IRMABuffer> {
 public:
  TRmBuffer() = default;
  explicit TRmBuffer(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}
  HRESULT Set(const std::uint8_t* data, std::uint32_t size) override {
    if (size && !data) return E_POINTER;
    FBytes.assign(data, data + size);
    return S_OK;
  }
  std::uint8_t* GetBuffer() override { return FBytes.data(); }
  std::uint32_t GetSize() override { return std::uint32_t(FBytes.size()); }

 private:
  std::vector<std::uint8_t> FBytes;
};

class TRmValues final : public TComObject<TBCUnknown, IRMAValues> {
 public:
  HRESULT SetPropertyCString(const char* name, IRMABuffer* value) override {
    if (!name || !value) return E_POINTER;
    std::lock_guard lock(FLock);
    FValues[name] = value;
    return S_OK;
  }
  HRESULT GetPropertyCString(const char* name, IRMABuffer** value) override {
    if (!name || !value) return E_POINTER;
    std::lock_guard lock(FLock);
    auto it = FValues.find(name);
    *value = it == FValues.end() ? nullptr : it->second.Get();
    if (!*value) return E_FAIL;
    (*value)->AddRef();
    return S_OK;
  }

 private:
  std::mutex FLock;
  std::map<std::string, ComPtr<IRMABuffer>> FValues;
};

// A text as a NUL-terminated buffer.
inline ComPtr<IRMABuffer> RmText(const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return ComPtr<IRMABuffer>(new TRmBuffer(std::move(bytes)));
}
// The text of a buffer (up to its first NUL); empty for none.
inline std::string RmTextOf(IRMABuffer* buffer) {
  if (!buffer || !buffer->GetBuffer()) return {};
  const auto* p = reinterpret_cast<const char*>(buffer->GetBuffer());
  return std::string(p, strnlen(p, buffer->GetSize()));
}
