#pragma once
// Owning smart pointer for reference-counted interfaces.
#include <type_traits>
#include <utility>
#include "platform/com/Unknown.h"

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(T* p) : p_(p) { if (p_) p_->AddRef(); }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.Get())) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& o) { ComPtr(o).Swap(*this); return *this; }
  ComPtr& operator=(ComPtr&& o) noexcept { ComPtr(std::move(o)).Swap(*this); return *this; }
  ComPtr& operator=(T* p) { ComPtr(p).Swap(*this); return *this; }
  ComPtr& operator=(std::nullptr_t) { Reset(); return *this; }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // For out-parameters: releases what is held and hands out the slot.
  T** ReleaseAndGetAddressOf() { Reset(); return &p_; }
  T** GetAddressOf() { return &p_; }
  void Reset() { if (auto p = std::exchange(p_, nullptr)) p->Release(); }
  // Takes ownership of a reference the caller already holds.
  void Attach(T* p) { Reset(); p_ = p; }
  [[nodiscard]] T* Detach() { return std::exchange(p_, nullptr); }
  void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }
  // Hands out an added reference, as an out-parameter expects.
  HRESULT CopyTo(T** out) const {
    if (!out) return E_POINTER;
    *out = p_;
    if (p_) p_->AddRef();
    return S_OK;
  }

  template <class U>
  HRESULT As(ComPtr<U>& out) const {
    if (!p_) { out.Reset(); return E_POINTER; }
    return p_->QueryInterface(UuidOf<U>(), reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
  }
  template <class U>
  ComPtr<U> As() const { ComPtr<U> out; As(out); return out; }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, const T* b) { return a.p_ == b; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// The interface I of any object, or nil (QueryInterface of a borrowed pointer).
template <class I>
ComPtr<I> QueryAs(IUnknown* unk) {
  ComPtr<I> p;
  if (unk) unk->QueryInterface(I::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf()));
  return p;
}
