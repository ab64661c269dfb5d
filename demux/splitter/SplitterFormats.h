#pragma once
// The splitter's format class ids and the table through which container parsers plug in: each
// class id runs exactly one open routine, and the parser's folder registers it here at start-up.
// The splitter core looks formats up by class id only; it never knows a parser by name.
#include <QString>
#include <cstdint>
#include "demux/common/Demuxer.h"
#include "pipeline/factory/BuiltInClassIds.h"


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

// A network address: makes the demuxer's streaming control and network stream and starts the
// transport; 0 when the parser can now be opened over it.
using TDemuxerStartNetwork = std::int32_t (*)(Tdemuxer* demuxer, const QString& address);

struct TSplitterFormat {
  GUID clsid;
  TDemuxerOpenRoutine open;  // nil until the parser registers
  std::uint32_t entries;     // TSplitterEntry bits
  TSplitterDemuxerKind kind;
  TDemuxerOpenByName openByName;  // only the codec-library format
  TDemuxerStartNetwork startNetwork = nullptr;  // only ASF
  bool decodeOrderTimes = false;  // the container stamps its video in decode order
};

// Installs a parser's open routine for one of the splitter's class ids (entries and kind come
// from the built-in table). False for an id outside it.
bool RegisterSplitterOpenRoutine(REFCLSID clsid, TDemuxerOpenRoutine open, TDemuxerOpenByName openByName = nullptr);
// Installs the network start of a class id; false for an id outside the table.
bool RegisterSplitterNetworkStart(REFCLSID clsid, TDemuxerStartNetwork start);
// Adds (or replaces) a whole record; for class ids of the splitter's own and for test formats.
void RegisterSplitterFormat(const TSplitterFormat& format);
// The record for a class id; false when the id is unknown.
bool FindSplitterFormat(REFCLSID clsid, TSplitterFormat& format);
// The family of the parser a demuxer runs, told by the class id it was opened under.
TSplitterDemuxerKind SplitterDemuxerKind(const Tdemuxer* demuxer);
