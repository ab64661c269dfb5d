#pragma once
// The ASF object and type GUIDs, and the byte searches the header parser finds objects with.
// A GUID in memory has the byte order the file stores it in.
#include "platform/win32/Guid.h"
#include <cstddef>
#include <cstdint>

namespace asf {
inline constexpr GUID Header = "{75B22630-668E-11CF-A6D9-00AA0062CE6C}"_guid;
inline constexpr GUID Data = "{75B22636-668E-11CF-A6D9-00AA0062CE6C}"_guid;
inline constexpr GUID FileProperties = "{8CABDCA1-A947-11CF-8EE4-00C00C205365}"_guid;
inline constexpr GUID StreamProperties = "{B7DC0791-A9B7-11CF-8EE6-00C00C205365}"_guid;
inline constexpr GUID ContentDescription = "{75B22633-668E-11CF-A6D9-00AA0062CE6C}"_guid;
inline constexpr GUID StreamBitrateProperties = "{7BF875CE-468D-11D1-8D82-006097C9A2B2}"_guid;
inline constexpr GUID Marker = "{F487CD01-A951-11CF-8EE6-00C00C205365}"_guid;
inline constexpr GUID Metadata = "{C5F8CBEA-5BAF-4877-8467-AA8C44FA4CCA}"_guid;
inline constexpr GUID ExtendedStreamProperties = "{14E6A5CB-C672-4332-8399-A96952065B5A}"_guid;
inline constexpr GUID ContentEncryption = "{2211B3FB-BD23-11D2-B4B7-00A0C955FC6E}"_guid;
inline constexpr GUID ExtendedContentEncryption = "{298AE614-2622-4C17-B935-DAE07EE9289C}"_guid;
inline constexpr GUID SimpleIndex = "{33000890-E5B1-11CF-89F4-00A0C90349CB}"_guid;
inline constexpr GUID ExtendedAudioStream = "{31178C9D-03E1-4528-B582-3DF9DB22F503}"_guid;
inline constexpr GUID DvrMsTimingExtension = "{FD3CC02A-06DB-4CFA-801C-7212D38745E4}"_guid;
inline constexpr GUID DvrMsVideoFrameExtension = "{DD6432CC-E229-40DB-80F6-D26328D2761F}"_guid;
inline constexpr GUID CodecList = "{86D15240-311D-11D0-A3A4-00A0C90348F6}"_guid;
inline constexpr GUID ExtendedContentDescription = "{D2D0A440-E307-11D2-97F0-00A0C95EA850}"_guid;
inline constexpr GUID HeaderExtension = "{5FBF03B5-A92E-11CF-8EE3-00C00C205365}"_guid;
inline constexpr GUID ScriptCommand = "{1EFB1A30-0B62-11D0-A39B-00A0C90348F6}"_guid;

// Stream types and error-correction types by their first four bytes.
inline constexpr std::uint32_t VideoMediaType = 0xBC19EFC0;
inline constexpr std::uint32_t AudioMediaType = 0xF8699E40;
inline constexpr std::uint32_t EmbeddedStreamType = 0x3AFB65E2;
inline constexpr std::uint32_t AudioSpreadType = 0xBFC3CD50;

// The object header: GUID and 64-bit size.
inline constexpr std::int32_t ObjectHeaderSize = 24;

bool IsGuid(const std::uint8_t* p, const GUID& g);
// DVR-MS sound subtypes: MPEG-2 audio, AC-3, DVD LPCM and DTS.
bool IsDvrMsAudioSubtype(const std::uint8_t* p);
}  // namespace asf

// Each sub-object of a header held in memory (from byte 30, up to limit bytes): fn(object,
// bytes from it to the end), until one is too short or runs past the end.
template <class F>
void AsfForEachHeaderObject(const std::uint8_t* header, std::size_t limit, F fn) {
  for (std::size_t at = 30; at + asf::ObjectHeaderSize <= limit;) {
    const std::uint8_t* o = header + at;
    std::uint64_t size = 0;
    for (int i = 7; i >= 0; --i) size = size << 8 | o[16 + i];
    fn(o, limit - at);
    if (size < std::uint64_t(asf::ObjectHeaderSize) || size > limit - at) break;
    at += std::size_t(size);
  }
}

// The offset just past the object header of the first object with the GUID at or after start
// (a GUID starting within the last 19 bytes is not found); -1 when none.
std::int64_t AsfFindGuid(const std::uint8_t* buffer, const GUID& guid, std::int64_t start, std::int64_t length);
// The same, searching backwards from 16 bytes before the offset down to offset 1.
std::int64_t AsfFindGuidBackwards(const std::uint8_t* buffer, const GUID& guid, std::int64_t before);
