/*
 * Hands out a filter's pins and a pin's media types through COM enumerators. Each enumerator keeps
 * a position and the version number its source had at the start. Once OutOfSync reports a change,
 * Next, Skip and Clone refuse to go on until Reset takes the new version and returns to the first
 * item. The source is referenced for the enumerator's whole life, so it cannot vanish in between.
 */
#include "platform/dshow/BCEnum.h"

// With from set this is a clone: it takes over position and version, and so continues where the
// original stands.
TBCEnumPins::TBCEnumPins(TBCBaseFilter* filter, const TBCEnumPins* from)
    : FFilter(filter), FPosition(from ? from->FPosition : 0), FVersion(from ? from->FVersion : filter->GetPinVersion()) {
  FFilter->GetOwner()->AddRef();
}

TBCEnumPins::~TBCEnumPins() { FFilter->GetOwner()->Release(); }

HRESULT TBCEnumPins::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IEnumPins::iid) return GetInterface(static_cast<IEnumPins*>(this), ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}
ULONG TBCEnumPins::AddRef() { return ULONG(++FRef); }
ULONG TBCEnumPins::Release() {
  // The count is kept in a local because the member is gone after delete.
  LONG r = --FRef;
  if (r == 0) delete this;
  return ULONG(r);
}

HRESULT TBCEnumPins::Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) {
  if (!ppPins) return E_POINTER;
  // Without pcFetched the caller could not tell how many items it got, so only single requests may
  // leave it out.
  if (pcFetched) *pcFetched = 0;
  else if (cPins > 1) return E_INVALIDARG;
  if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  ULONG fetched = 0;
  const int count = FFilter->GetPinCount();
  while (fetched < cPins && FPosition < count) {
    TBCBasePin* pin = FFilter->GetPin(FPosition++);
    if (!pin) break;
    ppPins[fetched] = pin;
    // The caller owns this reference and must release the pin.
    pin->AddRef();
    ++fetched;
  }
  if (pcFetched) *pcFetched = fetched;
  // A short batch gives S_FALSE. With 3 pins, position 2 and cPins 2, one pin is returned and
  // fetched is 1.
  return fetched == cPins ? S_OK : S_FALSE;
}

HRESULT TBCEnumPins::Skip(ULONG cPins) {
  if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  const int left = FFilter->GetPinCount() - FPosition;
  // Skipping past the end is refused as a whole and the position does not move.
  if (LONG(cPins) > left) return S_FALSE;
  FPosition += int(cPins);
  return S_OK;
}

HRESULT TBCEnumPins::Reset() {
  FVersion = FFilter->GetPinVersion();
  FPosition = 0;
  return S_OK;
}

HRESULT TBCEnumPins::Clone(IEnumPins** ppEnum) {
  if (!ppEnum) return E_POINTER;
  if (OutOfSync()) {
    *ppEnum = nullptr;
    return VFW_E_ENUM_OUT_OF_SYNC;
  }
  *ppEnum = new TBCEnumPins(FFilter, this);
  return S_OK;
}

TBCEnumMediaTypes::TBCEnumMediaTypes(TBCBasePin* pin, const TBCEnumMediaTypes* from)
    : FPin(pin), FPosition(from ? from->FPosition : 0), FVersion(from ? from->FVersion : pin->GetMediaTypeVersion()) {
  FPin->AddRef();
}

TBCEnumMediaTypes::~TBCEnumMediaTypes() { FPin->Release(); }

HRESULT TBCEnumMediaTypes::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IEnumMediaTypes::iid)
    return GetInterface(static_cast<IEnumMediaTypes*>(this), ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}
ULONG TBCEnumMediaTypes::AddRef() { return ULONG(++FRef); }
ULONG TBCEnumMediaTypes::Release() {
  LONG r = --FRef;
  if (r == 0) delete this;
  return ULONG(r);
}

HRESULT TBCEnumMediaTypes::Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) {
  if (!ppMediaTypes) return E_POINTER;
  if (pcFetched) *pcFetched = 0;
  else if (cMediaTypes > 1) return E_INVALIDARG;
  if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  ULONG fetched = 0;
  while (fetched < cMediaTypes) {
    TBCMediaType mt;
    // The pin does not tell how many types it has, so the list ends at the first result other than
    // S_OK, an error included.
    if (FPin->GetMediaType(FPosition, &mt) != S_OK) break;
    ++FPosition;
    // mt lives only for this round; the caller gets a heap copy and frees it with DeleteMediaType.
    AM_MEDIA_TYPE* copy = CreateMediaType(&mt);
    if (!copy) break;
    ppMediaTypes[fetched++] = copy;
  }
  if (pcFetched) *pcFetched = fetched;
  return fetched == cMediaTypes ? S_OK : S_FALSE;
}

HRESULT TBCEnumMediaTypes::Skip(ULONG cMediaTypes) {
  if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  // Without a known count the types are stepped through one by one. Unlike the pin enumerator, a
  // skip that runs out leaves the position at the end of the list.
  while (cMediaTypes > 0) {
    TBCMediaType mt;
    if (FPin->GetMediaType(FPosition, &mt) != S_OK) return S_FALSE;
    ++FPosition;
    --cMediaTypes;
  }
  return S_OK;
}

HRESULT TBCEnumMediaTypes::Reset() {
  FVersion = FPin->GetMediaTypeVersion();
  FPosition = 0;
  return S_OK;
}

HRESULT TBCEnumMediaTypes::Clone(IEnumMediaTypes** ppEnum) {
  if (!ppEnum) return E_POINTER;
  if (OutOfSync()) {
    *ppEnum = nullptr;
    return VFW_E_ENUM_OUT_OF_SYNC;
  }
  *ppEnum = new TBCEnumMediaTypes(FPin, this);
  return S_OK;
}
