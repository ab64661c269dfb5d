#pragma once
// Object base for the filter classes: TBCUnknown (aggregation-aware, from the COM layer) and the
// delegating IUnknown that every interface-implementing class declares.
#include "platform/com/ComObject.h"

// IUnknown of an interface-implementing class, delegated to the owner.
#define ZUV_DECLARE_IUNKNOWN                                                                               \
  HRESULT QueryInterface(REFIID riid, void** ppv) override { return GetOwner()->QueryInterface(riid, ppv); } \
  ULONG AddRef() override { return GetOwner()->AddRef(); }                                                 \
  ULONG Release() override { return GetOwner()->Release(); }
