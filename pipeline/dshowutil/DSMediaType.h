#pragma once
// Task-allocated AM_MEDIA_TYPE records: deep copy, free and compare; TDSMediaType owns one
// record, TDSEnumMediaType collects the types of a pin, an enumerator or a media file.
#include <QString>
#include <memory>
#include <vector>
#include "platform/dshow/Interfaces.h"

// Booleans written into records: all bits set for true.
constexpr BOOL DSTrue = -1;
constexpr BOOL DSFalse = 0;

// A new task-allocated deep copy of src; nullptr when src is nil or memory is short.
AM_MEDIA_TYPE* DSCreateMediaType(const AM_MEDIA_TYPE* src);
// Deep copy of src into dst (the old contents of dst are not freed). dst == src raises
// EAssertionFailed; a format block that cannot be copied leaves dst without one.
void DSCopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src);
// Frees the format block, drops pUnk, frees the record and clears the variable.
void DSDeleteMediaType(AM_MEDIA_TYPE*& pmt);
// Major, sub and format type, format length and format bytes agree.
bool DSMediaTypesEqual(const AM_MEDIA_TYPE* a, const AM_MEDIA_TYPE* b);

class TDSMediaType {
 public:
  TDSMediaType();
  explicit TDSMediaType(const GUID& majortype);
  explicit TDSMediaType(const AM_MEDIA_TYPE* mediatype);
  explicit TDSMediaType(const TDSMediaType* MTClass);
  TDSMediaType(const TDSMediaType&) = delete;
  TDSMediaType& operator=(const TDSMediaType&) = delete;
  ~TDSMediaType();

  void Assign(const TDSMediaType* MTClass);
  void Assign(const AM_MEDIA_TYPE* mediatype);
  bool Equal(const TDSMediaType* MTClass) const;
  // Identity, not content.
  bool NotEqual(const TDSMediaType* MTClass) const { return MTClass != this; }

  GUID MajorType() const { return AMMediaType->majortype; }
  GUID SubType() const { return AMMediaType->subtype; }
  GUID FormatType() const { return AMMediaType->formattype; }
  void SetMajorType(const GUID& g) { AMMediaType->majortype = g; }
  void SetSubType(const GUID& g) { AMMediaType->subtype = g; }
  void SetFormatType(const GUID& g) { AMMediaType->formattype = g; }

  bool IsValid() const { return AMMediaType->majortype != GUID_NULL; }
  bool IsFixedSize() const { return AMMediaType->bFixedSizeSamples != 0; }
  bool IsTemporalCompressed() const { return AMMediaType->bTemporalCompression != 0; }
  ULONG GetSampleSize() const { return IsFixedSize() ? AMMediaType->lSampleSize : 0; }
  void SetSampleSize(ULONG SZ);
  void SetVariableSize() { AMMediaType->bFixedSizeSamples = DSFalse; }
  void SetTemporalCompression(bool bCompressed) { AMMediaType->bTemporalCompression = bCompressed ? DSTrue : DSFalse; }

  BYTE* Format() const { return AMMediaType->pbFormat; }
  ULONG FormatLength() const { return AMMediaType->cbFormat; }
  bool SetFormat(const void* pFormat, ULONG length);
  void ResetFormatBuffer();
  // A block of that length; nullptr when it cannot be allocated and the present one is too short.
  BYTE* AllocFormatBuffer(ULONG length);
  // As AllocFormatBuffer, keeping the leading bytes.
  BYTE* ReallocFormatBuffer(ULONG length);
  void InitMediaType();

  // GUID_NULL fields of the partial type are wildcards.
  bool MatchesPartial(const AM_MEDIA_TYPE* ppartial) const;
  bool IsPartiallySpecified() const;

  // Owned for the wrapper's whole life; never nil.
  AM_MEDIA_TYPE* AMMediaType = nullptr;

 private:
  BYTE* NewFormatBuffer(ULONG length, bool keepBytes);
  void TakeCopyOf(const AM_MEDIA_TYPE* mediatype);
};

class TDSEnumMediaType {
 public:
  TDSEnumMediaType() = default;
  explicit TDSEnumMediaType(IPin* Pin) { Assign(Pin); }
  explicit TDSEnumMediaType(IEnumMediaTypes* EnumMT) { Assign(EnumMT); }
  explicit TDSEnumMediaType(const QString& FileName) { Assign(FileName); }
  TDSEnumMediaType(const TDSEnumMediaType&) = delete;
  TDSEnumMediaType& operator=(const TDSEnumMediaType&) = delete;

  // A nil pin or enumerator raises EAssertionFailed.
  void Assign(IPin* Pin);
  void Assign(IEnumMediaTypes* EnumMT);
  // The stream types the system media detector reports for the file; nothing when it refuses.
  void Assign(const QString& FileName);

  int Count() const { return int(FList.size()); }
  // Out of range raises EListError.
  TDSMediaType* Items(int Index) const;
  void SetItems(int Index, const TDSMediaType* Item);
  // The list takes ownership.
  int Add(TDSMediaType* Item);
  void Clear() { FList.clear(); }
  void Delete(int Index);

 private:
  std::vector<std::unique_ptr<TDSMediaType>> FList;
};
