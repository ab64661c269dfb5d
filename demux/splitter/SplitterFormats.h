#pragma once
// The splitter's format class ids and the table through which container parsers plug in: each
// class id runs exactly one open routine, and the parser's folder registers it here at start-up.
// The splitter core looks formats up by class id only; it never knows a parser by name.
#include <QString>
#include <cstdint>
#include "demux/common/Demuxer.h"

inline constexpr GUID CLSID_SplitterASF = "{187463A0-5BB7-11D3-ACBE-0080C75E246E}"_guid;
inline constexpr GUID CLSID_SplitterMKV = "{8FFF2B7A-135C-40E4-B40A-C41F6335EACB}"_guid;
inline constexpr GUID CLSID_SplitterAVI = "{406380F9-3345-4B54-9B5A-7854A7E21C78}"_guid;
inline constexpr GUID CLSID_SplitterAVI2 = "{B746F6A4-7BB9-4280-9C02-4D55785B921E}"_guid;
inline constexpr GUID CLSID_SplitterFLV = "{2ED10FF9-0EE6-4A65-B414-3524C9AF9973}"_guid;
inline constexpr GUID CLSID_SplitterOgg = "{6FDE2441-7BAB-4F98-85CE-5B6E49F5FD2E}"_guid;
inline constexpr GUID CLSID_SplitterRM = "{F4A1F1D4-99DA-44EA-97D0-C1EE4840C222}"_guid;
inline constexpr GUID CLSID_SplitterRA = "{3955CA6F-D7FF-47DC-9C06-BF5C4DC1B4FE}"_guid;
inline constexpr GUID CLSID_SplitterAMR = "{0A4F4810-F5B4-4BF6-8552-9CFC5BF95F3A}"_guid;
inline constexpr GUID CLSID_SplitterMOV = "{AC902F01-2D33-4A9A-9B55-D8FC615822A3}"_guid;
inline constexpr GUID CLSID_SplitterMPEGPS = "{C3AC1E9A-23C6-4E16-B07A-84EAFEC4F5CE}"_guid;
inline constexpr GUID CLSID_SplitterMPEGTS = "{6B2EFD0F-22EC-4E69-82C4-7B4E11C80C98}"_guid;
inline constexpr GUID CLSID_SplitterMPEGAudio = "{69A058E7-7DA2-486A-87C6-553A81589AA1}"_guid;
inline constexpr GUID CLSID_SplitterAAC = "{DC5C87C7-D6CF-4DC1-A7AA-4BAD55D53629}"_guid;
inline constexpr GUID CLSID_SplitterNSV = "{23D3FE5F-052F-45DC-BD98-BCA3A8795FD9}"_guid;
inline constexpr GUID CLSID_SplitterRawDV = "{0A4F4810-F5B4-4BF6-8552-9CFC5BF95F3C}"_guid;
inline constexpr GUID CLSID_SplitterFFmpeg = "{0A4F4810-F5B4-4BF6-8552-9CFC5BF95F3B}"_guid;

// Where a format may be opened from.
enum TSplitterEntry : std::uint32_t {
  EntryFileLoad = 1,      // IFileSourceFilter.Load of a local file
  EntryStreamedLoad = 2,  // Load of an address read through the HTTP cache
  EntryInputPin = 4,      // behind an asynchronous reader
  EntryFileList = 8,      // OpenFileList
};

// Parser families whose packets the streaming code treats specially (time stamps, frame assembly).
enum TSplitterDemuxerKind : std::int32_t {
  DemuxerKindOther = 0,
  DemuxerKindMatroska,
  DemuxerKindRealMedia,
  DemuxerKindMov,
  DemuxerKindMpegPS,
  DemuxerKindMpegTS,
  DemuxerKindAsf,
  DemuxerKindLibcodec,
};

// 1 when the stream is of the format (the routine also installs the callbacks), else 0.
using TDemuxerOpenRoutine = std::int32_t (*)(Tdemuxer* demuxer);
// The codec-library fallback opens by file name.
using TDemuxerOpenByName = std::int32_t (*)(Tdemuxer* demuxer, const QString& fileName);

struct TSplitterFormat {
  GUID clsid;
  TDemuxerOpenRoutine open;  // nil until the parser registers
  std::uint32_t entries;     // TSplitterEntry bits
  TSplitterDemuxerKind kind;
  TDemuxerOpenByName openByName;  // only the codec-library format
};

// Installs a parser's open routine for one of the splitter's class ids (entries and kind come
// from the built-in table). False for an id outside it.
bool RegisterSplitterOpenRoutine(REFCLSID clsid, TDemuxerOpenRoutine open, TDemuxerOpenByName openByName = nullptr);
// Adds (or replaces) a whole record; for class ids of the splitter's own and for test formats.
void RegisterSplitterFormat(const TSplitterFormat& format);
// The record for a class id; false when the id is unknown.
bool FindSplitterFormat(REFCLSID clsid, TSplitterFormat& format);
// The family of the parser a demuxer runs, told by the class id it was opened under.
TSplitterDemuxerKind SplitterDemuxerKind(const Tdemuxer* demuxer);
