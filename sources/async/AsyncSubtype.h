#pragma once
// Works out the MEDIATYPE_Stream subtype of a loaded stream from its first bytes, from the
// check-byte table under HKEY_CLASSES_ROOT\Media Type\{MEDIATYPE_Stream}, and from trial runs
// of the MPEG and AAC parsers.
#include <QString>
#include <cstdint>
#include <vector>
#include "demux/common/TrialDemuxers.h"
#include "sources/async/AsyncIo.h"

struct Tdemuxer;

// Stream subtypes the readers recognise by their first bytes.
inline constexpr GUID kSubtypeOgg = "{D2855FA9-61A7-4DB0-B979-71F297C17A04}"_guid;
inline constexpr GUID kSubtypeMatroska = "{1AC0BEBD-4D2B-45AD-BCEB-F2C41C5E3788}"_guid;

// The picture size of the first MPEG sequence header (00 00 01 B3) that starts in the first
// n - 7 bytes of p; false when there is none.
bool FindMpegSequenceSize(const std::uint8_t* p, std::size_t n, int& width, int& height);

// Writes the subtype found into stream->Fsubtype (GUID_NULL when none) and may hide a lead-in
// through stream->FHeadSize; true when a subtype was found.
bool DetectAsyncStreamSubtype(TAsyncFileStream* stream);

// Takes one "offset,count,mask,value" group from the front of Text. Count is 1 to 512; Mask
// and Value get Count bytes each. False when the group is invalid.
bool ParseCheckBytes(QString& Text, std::int64_t& Offset, std::int64_t& Count, std::vector<std::uint8_t>& Value,
                     std::vector<std::uint8_t>& Mask);

// Applies the check-byte table to a stream of length bytes (negative offsets count from its
// end); the subtype of the first value whose groups all match goes to subtype.
bool MatchStreamCheckBytes(TAsyncStream* stream, std::int64_t length, GUID& subtype);

// The registry key that holds the check bytes, one subkey per subtype.
inline constexpr const char* kStreamCheckBytesKey = "Media Type\\{e436eb83-524f-11ce-9f53-0020af0ba770}";

