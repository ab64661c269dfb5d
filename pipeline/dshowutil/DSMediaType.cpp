#include "pipeline/dshowutil/DSMediaType.h"

#include <cstring>
#include "pipeline/dshowutil/DShowExtras.h"
#include "platform/com/ClassTable.h"
#include "platform/vcl/Exceptions.h"

namespace {
const QString kAssertionFailure = QStringLiteral("Assertion failure");

void Check(bool condition, const QString& message = kAssertionFailure) {
  if (!condition) throw EAssertionFailed(message);
}

// Frees what the record carries (format block and pUnk reference) and clears those fields.
void FreeMediaTypeContents(AM_MEDIA_TYPE& mt) {
  if (mt.pbFormat) CoTaskMemFree(mt.pbFormat);
  mt.pbFormat = nullptr;
  mt.cbFormat = 0;
  if (IUnknown* unk = std::exchange(mt.pUnk, nullptr)) {
    try {
      unk->Release();
    } catch (...) {
    }
  }
}

AM_MEDIA_TYPE* NewBlankMediaType() {
  auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!mt) throw EOutOfMemory(QStringLiteral("Out of memory"));
  std::memset(mt, 0, sizeof(AM_MEDIA_TYPE));
  mt->lSampleSize = 1;
  mt->bFixedSizeSamples = DSTrue;
  return mt;
}
}  // namespace

AM_MEDIA_TYPE* DSCreateMediaType(const AM_MEDIA_TYPE* src) {
  if (!src) return nullptr;
  auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!mt) return nullptr;
  std::memset(mt, 0, sizeof(AM_MEDIA_TYPE));
  DSCopyMediaType(mt, src);
  return mt;
}

void DSCopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src) {
  Check(dst != src);
  if (!dst || !src) return;
  try {
    *dst = *src;
    dst->pbFormat = nullptr;
    if (src->cbFormat != 0) {
      // A source that claims a length but has no block gives a copy without one.
      BYTE* block = src->pbFormat ? static_cast<BYTE*>(CoTaskMemAlloc(src->cbFormat)) : nullptr;
      if (block) {
        std::memcpy(block, src->pbFormat, src->cbFormat);
        dst->pbFormat = block;
      } else {
        dst->cbFormat = 0;
      }
    }
    if (dst->pUnk) dst->pUnk->AddRef();
  } catch (...) {
  }
}

void DSDeleteMediaType(AM_MEDIA_TYPE*& pmt) {
  if (!pmt) return;
  FreeMediaTypeContents(*pmt);
  CoTaskMemFree(pmt);
  pmt = nullptr;
}

bool DSMediaTypesEqual(const AM_MEDIA_TYPE* a, const AM_MEDIA_TYPE* b) {
  if (!a || !b) return false;
  if (a->majortype != b->majortype || a->subtype != b->subtype || a->formattype != b->formattype) return false;
  if (a->cbFormat != b->cbFormat) return false;
  if (a->cbFormat == 0) return true;
  if (!a->pbFormat || !b->pbFormat) return a->pbFormat == b->pbFormat;
  return std::memcmp(a->pbFormat, b->pbFormat, a->cbFormat) == 0;
}

// ---------------------------------------------------------------------------------------------

TDSMediaType::TDSMediaType() { InitMediaType(); }

TDSMediaType::TDSMediaType(const GUID& majortype) {
  InitMediaType();
  AMMediaType->majortype = majortype;
}

TDSMediaType::TDSMediaType(const AM_MEDIA_TYPE* mediatype) { TakeCopyOf(mediatype); }

TDSMediaType::TDSMediaType(const TDSMediaType* MTClass) { TakeCopyOf(MTClass ? MTClass->AMMediaType : nullptr); }

TDSMediaType::~TDSMediaType() { DSDeleteMediaType(AMMediaType); }

void TDSMediaType::InitMediaType() { AMMediaType = NewBlankMediaType(); }

void TDSMediaType::TakeCopyOf(const AM_MEDIA_TYPE* mediatype) {
  AMMediaType = DSCreateMediaType(mediatype);
  if (!AMMediaType) InitMediaType();
}

void TDSMediaType::Assign(const TDSMediaType* MTClass) {
  if (!MTClass || MTClass == this) return;
  Assign(MTClass->AMMediaType);
}

void TDSMediaType::Assign(const AM_MEDIA_TYPE* mediatype) {
  if (!mediatype || mediatype == AMMediaType) return;
  AM_MEDIA_TYPE* copy = DSCreateMediaType(mediatype);
  if (!copy) return;  // out of memory: keep what we have
  DSDeleteMediaType(AMMediaType);
  AMMediaType = copy;
}

bool TDSMediaType::Equal(const TDSMediaType* MTClass) const {
  return MTClass && DSMediaTypesEqual(AMMediaType, MTClass->AMMediaType);
}

void TDSMediaType::SetSampleSize(ULONG SZ) {
  if (SZ == 0) {
    SetVariableSize();
    return;
  }
  AMMediaType->bFixedSizeSamples = DSTrue;
  AMMediaType->lSampleSize = SZ;
}

bool TDSMediaType::SetFormat(const void* pFormat, ULONG length) {
  if (!pFormat) return false;
  BYTE* block = AllocFormatBuffer(length);
  if (!block) return false;
  std::memcpy(block, pFormat, length);
  return true;
}

void TDSMediaType::ResetFormatBuffer() {
  if (AMMediaType->cbFormat != 0) CoTaskMemFree(AMMediaType->pbFormat);
  AMMediaType->cbFormat = 0;
  AMMediaType->pbFormat = nullptr;
}

BYTE* TDSMediaType::AllocFormatBuffer(ULONG length) { return NewFormatBuffer(length, false); }

BYTE* TDSMediaType::ReallocFormatBuffer(ULONG length) { return NewFormatBuffer(length, true); }

BYTE* TDSMediaType::NewFormatBuffer(ULONG length, bool keepBytes) {
  AM_MEDIA_TYPE& mt = *AMMediaType;
  Check(length != 0);
  Check(mt.cbFormat == 0 || mt.pbFormat != nullptr);
  if (length == mt.cbFormat) return mt.pbFormat;
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!block) return mt.cbFormat >= length ? mt.pbFormat : nullptr;
  if (mt.pbFormat) {
    if (keepBytes) std::memcpy(block, mt.pbFormat, std::min(length, mt.cbFormat));
    CoTaskMemFree(mt.pbFormat);
  }
  mt.cbFormat = length;
  mt.pbFormat = block;
  return block;
}

bool TDSMediaType::MatchesPartial(const AM_MEDIA_TYPE* ppartial) const {
  if (!ppartial) return false;
  const AM_MEDIA_TYPE& mt = *AMMediaType;
  if (ppartial->majortype != GUID_NULL && ppartial->majortype != mt.majortype) return false;
  if (ppartial->subtype != GUID_NULL && ppartial->subtype != mt.subtype) return false;
  if (ppartial->formattype == GUID_NULL) return true;
  if (ppartial->formattype != mt.formattype || ppartial->cbFormat != mt.cbFormat) return false;
  if (mt.cbFormat == 0) return true;
  if (!mt.pbFormat || !ppartial->pbFormat) return false;
  return std::memcmp(mt.pbFormat, ppartial->pbFormat, mt.cbFormat) == 0;
}

bool TDSMediaType::IsPartiallySpecified() const {
  return AMMediaType->majortype == GUID_NULL || AMMediaType->formattype == GUID_NULL;
}

// ---------------------------------------------------------------------------------------------

void TDSEnumMediaType::Assign(IPin* Pin) {
  Check(Pin != nullptr, QStringLiteral("IPin not assigned"));
  Clear();
  ComPtr<IEnumMediaTypes> types;
  if (SUCCEEDED(Pin->EnumMediaTypes(types.ReleaseAndGetAddressOf())) && types) Assign(types.Get());
}

void TDSEnumMediaType::Assign(IEnumMediaTypes* EnumMT) {
  Check(EnumMT != nullptr, QStringLiteral("IEnumMediaType not assigned"));
  Clear();
  for (;;) {
    AM_MEDIA_TYPE* mt = nullptr;
    ULONG fetched = 0;
    if (EnumMT->Next(1, &mt, &fetched) != S_OK || !mt) {
      DSDeleteMediaType(mt);
      break;
    }
    Add(new TDSMediaType(mt));
    DSDeleteMediaType(mt);
  }
}

void TDSEnumMediaType::Assign(const QString& FileName) {
  Clear();
  ComPtr<IMediaDet> det;
  if (FAILED(CoCreateInstance(CLSID_MediaDetector, nullptr, CLSCTX_INPROC_SERVER, IMediaDet::iid,
                              reinterpret_cast<void**>(det.ReleaseAndGetAddressOf()))) ||
      !det)
    return;
  BSTR name = SysAllocString(FileName);
  HRESULT hr = det->put_Filename(name);
  SysFreeString(name);
  if (FAILED(hr)) return;
  LONG streams = 0;
  if (FAILED(det->get_OutputStreams(&streams))) return;
  for (LONG i = 0; i < streams; ++i) {
    if (FAILED(det->put_CurrentStream(i))) continue;
    AM_MEDIA_TYPE mt{};
    if (SUCCEEDED(det->get_StreamMediaType(&mt))) Add(new TDSMediaType(&mt));
    FreeMediaTypeContents(mt);
  }
}

TDSMediaType* TDSEnumMediaType::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FList[size_t(Index)].get();
}

void TDSEnumMediaType::SetItems(int Index, const TDSMediaType* Item) { Items(Index)->Assign(Item); }

int TDSEnumMediaType::Add(TDSMediaType* Item) {
  FList.emplace_back(Item);
  return Count() - 1;
}

void TDSEnumMediaType::Delete(int Index) {
  Items(Index);
  FList.erase(FList.begin() + Index);
}
