/*
 * Compares GUIDs as raw bytes and searches a buffer for them at every offset, without following
 * the object structure. Both searches return the offset of the object's data, so a forward search
 * can go on from its own result.
 */
#include "demux/asf/AsfGuids.h"
#include <cstring>

namespace asf {
bool IsGuid(const std::uint8_t* p, const GUID& g) { return std::memcmp(p, &g, sizeof(GUID)) == 0; }

bool IsDvrMsAudioSubtype(const std::uint8_t* p) {
  static constexpr GUID kSubtypes[] = {"{E06D802B-DB46-11CF-B4D1-00805F6CBBEA}"_guid,
                                       "{E06D802C-DB46-11CF-B4D1-00805F6CBBEA}"_guid,
                                       "{E06D8032-DB46-11CF-B4D1-00805F6CBBEA}"_guid,
                                       "{E06D8033-DB46-11CF-B4D1-00805F6CBBEA}"_guid};
  for (const GUID& g : kSubtypes)
    if (IsGuid(p, g)) return true;
  return false;
}
}  // namespace asf

std::int64_t AsfFindGuid(const std::uint8_t* buffer, const GUID& guid, std::int64_t start, std::int64_t length) {
  if (!buffer || start < 0) return -1;
  // The last offset tried is length - 20, so the result can lie up to 4 bytes past length; callers
  // check the range before they read there.
  for (std::int64_t i = start; i < length - 19; ++i)
    if (buffer[i] == std::uint8_t(guid.Data1) && asf::IsGuid(buffer + i, guid)) return i + asf::ObjectHeaderSize;
  return -1;
}

std::int64_t AsfFindGuidBackwards(const std::uint8_t* buffer, const GUID& guid, std::int64_t before) {
  if (!buffer) return -1;
  for (std::int64_t i = before - 16; i > 0; --i)
    if (asf::IsGuid(buffer + i, guid)) return i + asf::ObjectHeaderSize;
  return -1;
}
