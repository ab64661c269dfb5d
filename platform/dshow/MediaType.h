#pragma once
// AM_MEDIA_TYPE helpers (task-allocated records and format blocks) and TBCMediaType, a record
// that owns its format block and pUnk reference.
#include "platform/dshow/DShowTypes.h"

// Frees the format block and drops pUnk; the record itself stays.
void FreeMediaType(AM_MEDIA_TYPE& mt);
// FreeMediaType, then frees the task-allocated record. Null is ignored.
void DeleteMediaType(AM_MEDIA_TYPE* pmt);
// Deep copy into an uninitialised dst. E_OUTOFMEMORY leaves dst without format block.
HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src);
// Task-allocated deep copy, or null.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* src);
// Major, sub and format type and the format bytes agree.
bool MediaTypesEqual(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b);

class TBCMediaType : public AM_MEDIA_TYPE {
 public:
  TBCMediaType();
  explicit TBCMediaType(const GUID& majortype);
  TBCMediaType(const AM_MEDIA_TYPE& mt);
  TBCMediaType(const TBCMediaType& mt);
  TBCMediaType& operator=(const AM_MEDIA_TYPE& mt);
  TBCMediaType& operator=(const TBCMediaType& mt);
  ~TBCMediaType();

  bool operator==(const TBCMediaType& o) const { return MediaTypesEqual(*this, o); }
  bool IsValid() const { return majortype != GUID_NULL; }
  const GUID* Type() const { return &majortype; }
  const GUID* Subtype() const { return &subtype; }
  const GUID* FormatType() const { return &formattype; }
  void SetType(const GUID* g) { majortype = *g; }
  void SetSubtype(const GUID* g) { subtype = *g; }
  void SetFormatType(const GUID* g) { formattype = *g; }
  bool IsFixedSize() const { return bFixedSizeSamples != FALSE; }
  bool IsTemporalCompressed() const { return bTemporalCompression != FALSE; }
  ULONG GetSampleSize() const { return IsFixedSize() ? lSampleSize : 0; }
  void SetSampleSize(ULONG sz);
  void SetVariableSize() { bFixedSizeSamples = FALSE; }
  void SetTemporalCompression(bool compressed) { bTemporalCompression = compressed ? TRUE : FALSE; }
  BYTE* Format() const { return pbFormat; }
  ULONG FormatLength() const { return cbFormat; }
  bool SetFormat(const BYTE* format, ULONG length);
  // Replaces the block by a new one of that length (contents unspecified); null on failure.
  BYTE* AllocFormatBuffer(ULONG length);
  // Like AllocFormatBuffer, keeping the leading bytes.
  BYTE* ReallocFormatBuffer(ULONG length);
  void ResetFormatBuffer();
  void InitMediaType();
  // GUID_NULL fields of the partial type are wildcards.
  bool MatchesPartial(const AM_MEDIA_TYPE* partial) const;
  bool IsPartiallySpecified() const;

 private:
  void Clear();
};
