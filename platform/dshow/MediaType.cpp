/*
 * Manages media type records whose format block comes from CoTaskMemAlloc and whose pUnk counts as
 * one reference. The free functions copy, compare and release such records, and TBCMediaType
 * builds its constructors, assignments and destructor on them, so each object owns its block and
 * reference. cbFormat and pbFormat change together, because releasing and comparing rely on the
 * pair.
 */
#include "platform/dshow/MediaType.h"

#include <cstring>
#include "platform/com/ComApi.h"

void FreeMediaType(AM_MEDIA_TYPE& mt) {
  if (mt.cbFormat != 0 || mt.pbFormat) {
    CoTaskMemFree(mt.pbFormat);
    // Clearing the fields lets the record be freed again, as ~TBCMediaType may do, without a
    // double free.
    mt.cbFormat = 0;
    mt.pbFormat = nullptr;
  }
  if (mt.pUnk) {
    mt.pUnk->Release();
    mt.pUnk = nullptr;
  }
}

void DeleteMediaType(AM_MEDIA_TYPE* pmt) {
  if (!pmt) return;
  FreeMediaType(*pmt);
  CoTaskMemFree(pmt);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src) {
  if (!dst || !src) return E_POINTER;
  *dst = *src;
  if (src->cbFormat != 0 && src->pbFormat) {
    dst->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(src->cbFormat));
    if (!dst->pbFormat) {
      dst->cbFormat = 0;
      // The shallow copy has already put src's pUnk into dst. With its own reference counted,
      // CreateMediaType can give the failed record to DeleteMediaType without dropping the one src
      // holds.
      if (dst->pUnk) dst->pUnk->AddRef();
      return E_OUTOFMEMORY;
    }
    std::memcpy(dst->pbFormat, src->pbFormat, src->cbFormat);
  } else {
    dst->cbFormat = 0;
    dst->pbFormat = nullptr;
  }
  if (dst->pUnk) dst->pUnk->AddRef();
  return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* src) {
  if (!src) return nullptr;
  auto* p = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!p) return nullptr;
  if (FAILED(CopyMediaType(p, src))) {
    DeleteMediaType(p);
    return nullptr;
  }
  return p;
}

// Sample size, the two flags and pUnk do not take part, so records differing there still compare
// equal.
bool MediaTypesEqual(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
  if (a.majortype != b.majortype || a.subtype != b.subtype || a.formattype != b.formattype) return false;
  if (a.cbFormat != b.cbFormat) return false;
  if (a.cbFormat == 0) return true;
  if (!a.pbFormat || !b.pbFormat) return a.pbFormat == b.pbFormat;
  return std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0;
}

TBCMediaType::TBCMediaType() { InitMediaType(); }

TBCMediaType::TBCMediaType(const GUID& major) {
  InitMediaType();
  majortype = major;
}

TBCMediaType::TBCMediaType(const AM_MEDIA_TYPE& mt) {
  Clear();
  CopyMediaType(this, &mt);
}

TBCMediaType::TBCMediaType(const TBCMediaType& mt) : TBCMediaType(static_cast<const AM_MEDIA_TYPE&>(mt)) {}

TBCMediaType& TBCMediaType::operator=(const AM_MEDIA_TYPE& mt) {
  // Assigning an object to itself would free the block it is about to copy.
  if (&mt != this) {
    FreeMediaType(*this);
    CopyMediaType(this, &mt);
  }
  return *this;
}

TBCMediaType& TBCMediaType::operator=(const TBCMediaType& mt) {
  // The cast selects the AM_MEDIA_TYPE overload; without it this operator would call itself
  // endlessly.
  return *this = static_cast<const AM_MEDIA_TYPE&>(mt);
}

TBCMediaType::~TBCMediaType() { FreeMediaType(*this); }

void TBCMediaType::Clear() { std::memset(static_cast<AM_MEDIA_TYPE*>(this), 0, sizeof(AM_MEDIA_TYPE)); }

void TBCMediaType::InitMediaType() {
  Clear();
  lSampleSize = 1;
  bFixedSizeSamples = TRUE;
}

void TBCMediaType::SetSampleSize(ULONG sz) {
  if (sz == 0) {
    // lSampleSize keeps its old value here, but GetSampleSize reports 0 while the flag is off.
    SetVariableSize();
  } else {
    bFixedSizeSamples = TRUE;
    lSampleSize = sz;
  }
}

bool TBCMediaType::SetFormat(const BYTE* format, ULONG length) {
  if (length == 0) {
    ResetFormatBuffer();
    return true;
  }
  BYTE* p = AllocFormatBuffer(length);
  if (!p) return false;
  std::memcpy(p, format, length);
  return true;
}

BYTE* TBCMediaType::AllocFormatBuffer(ULONG length) {
  if (length == 0) return nullptr;
  if (length == cbFormat && pbFormat) return pbFormat;
  auto* p = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!p) return cbFormat >= length ? pbFormat : nullptr;
  CoTaskMemFree(pbFormat);
  cbFormat = length;
  pbFormat = p;
  return p;
}

BYTE* TBCMediaType::ReallocFormatBuffer(ULONG length) {
  if (length == 0) return nullptr;
  if (length == cbFormat && pbFormat) return pbFormat;
  auto* p = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!p) return cbFormat >= length ? pbFormat : nullptr;
  if (pbFormat) {
    // Growing from 40 to 60 bytes copies 40 and leaves the last 20 unset; shrinking to 30 copies
    // 30.
    std::memcpy(p, pbFormat, std::min(length, cbFormat));
    CoTaskMemFree(pbFormat);
  }
  cbFormat = length;
  pbFormat = p;
  return p;
}

void TBCMediaType::ResetFormatBuffer() {
  CoTaskMemFree(pbFormat);
  cbFormat = 0;
  pbFormat = nullptr;
}

bool TBCMediaType::MatchesPartial(const AM_MEDIA_TYPE* partial) const {
  if (!partial) return true;
  if (partial->majortype != GUID_NULL && partial->majortype != majortype) return false;
  if (partial->subtype != GUID_NULL && partial->subtype != subtype) return false;
  // Without a format type the format block is not compared either.
  if (partial->formattype == GUID_NULL) return true;
  if (partial->formattype != formattype || partial->cbFormat != cbFormat) return false;
  return cbFormat == 0 || std::memcmp(partial->pbFormat, pbFormat, cbFormat) == 0;
}

bool TBCMediaType::IsPartiallySpecified() const {
  // The subtype is not considered: a record with major and format type set counts as fully
  // specified even if its subtype is GUID_NULL.
  return majortype == GUID_NULL || formattype == GUID_NULL;
}
