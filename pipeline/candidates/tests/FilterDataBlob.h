#pragma once
// Builds "FilterData" blocks by hand in the registry's layout: a 16-byte header, 24-byte pin
// records each followed by its 16-byte media-type records, then the GUIDs they point at.
#include <cstring>
#include <utility>
#include <vector>
#include "platform/win32/Guid.h"

namespace blob {

struct Pin {
  DWORD flags = 0;  // 8: output
  std::vector<std::pair<GUID, GUID>> types;
};

inline void PutDword(std::vector<BYTE>& b, size_t at, DWORD v) { std::memcpy(b.data() + at, &v, 4); }

inline std::vector<BYTE> Version2(DWORD merit, const std::vector<Pin>& pins) {
  size_t records = 16;
  for (const Pin& p : pins) records += 24 + 16 * p.types.size();
  size_t guids = 0;
  for (const Pin& p : pins) guids += 32 * p.types.size();
  std::vector<BYTE> b(records + guids, 0);
  PutDword(b, 0, 2);
  PutDword(b, 4, merit);
  PutDword(b, 8, DWORD(pins.size()));
  size_t pos = 16, guidAt = records;
  for (const Pin& p : pins) {
    std::memcpy(b.data() + pos, "0pi3", 4);
    PutDword(b, pos + 4, p.flags);
    PutDword(b, pos + 12, DWORD(p.types.size()));
    pos += 24;
    for (const auto& [major, sub] : p.types) {
      std::memcpy(b.data() + pos, "0ty3", 4);
      PutDword(b, pos + 8, DWORD(guidAt));
      std::memcpy(b.data() + guidAt, &major, 16);
      PutDword(b, pos + 12, DWORD(guidAt + 16));
      std::memcpy(b.data() + guidAt + 16, &sub, 16);
      guidAt += 32;
      pos += 16;
    }
  }
  return b;
}

}  // namespace blob
