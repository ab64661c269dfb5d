#pragma once
// The "FilterData" blob of a filter registration: a REGFILTER2 in a flat, little-endian form.
//   header  16 bytes: version, merit, pin count, 0
//   pin     24 bytes (v2): "0pi3", flags, instances, media-type count, medium count (0),
//                          category GUID offset (0 = none)
//           16 bytes (v1): "0pi3", flags, instances, media-type count
//   type    16 bytes: "0ty3", 0, major-GUID offset, subtype-GUID offset
// A pin's types follow the pin; the GUIDs follow the last record. Offsets count from the block
// start. A nil type pointer is stored as GUID_NULL (a wildcard).
#include <optional>
#include <vector>
#include "platform/dshow/GraphInterfaces.h"

struct TFilterDataPin {
  DWORD flags = 0;  // REG_PINFLAG_B_*
  UINT instances = 0;
  std::vector<std::pair<GUID, GUID>> types;  // (major type, subtype)
  std::optional<GUID> category;
  bool IsOutput() const { return (flags & REG_PINFLAG_B_OUTPUT) != 0; }
  bool IsRenderer() const { return (flags & REG_PINFLAG_B_RENDERER) != 0; }
};

struct TFilterData {
  DWORD version = 2;
  DWORD merit = 0;
  std::vector<TFilterDataPin> pins;
};

// The registration's facts; nullopt for an unknown version or nil record.
std::optional<TFilterData> FilterDataFromRegFilter2(const REGFILTER2* rf2);
// The blob (version 1 or 2 as the record says).
std::vector<BYTE> EncodeFilterData(const TFilterData& data);
// Reads versions 1 and 2; nullopt for another version or a block that does not hold its records.
std::optional<TFilterData> DecodeFilterData(const BYTE* p, size_t size);
// One task-allocated block that starts with the REGFILTER2 and holds its pins, types and GUIDs
// (a single CoTaskMemFree frees it). The record is version 2 unless data.version is 1.
BYTE* AllocRegFilter2(const TFilterData& data);
