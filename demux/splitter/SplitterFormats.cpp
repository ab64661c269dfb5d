/*
 * Holds one process-wide table, keyed by class id, of where a container format may be opened from
 * and which routines open it. The built-in rows start without routines, registration fills them
 * in, and lookups hand out copies. The public functions that touch the table take its mutex for
 * the whole search and change.
 */
#include "demux/splitter/SplitterFormats.h"
#include <mutex>
#include <vector>

namespace {
constexpr std::uint32_t kAll = EntryFileLoad | EntryStreamedLoad | EntryInputPin | EntryFileList;
constexpr std::uint32_t kFilePinList = EntryFileLoad | EntryInputPin | EntryFileList;

struct TFormatTable {
  std::mutex lock;
  // The values are positional, so a field added to TSplitterFormat anywhere but at its end shifts
  // the meaning of these rows. Rows that stop after the fifth value keep the defaults: no network
  // start, and decodeOrderTimes false.
  std::vector<TSplitterFormat> formats{
      {CLSID_SplitterASF, nullptr, kAll, DemuxerKindAsf, nullptr, nullptr, true},
      {CLSID_SplitterMKV, nullptr, kFilePinList, DemuxerKindMatroska, nullptr},
      {CLSID_SplitterAVI, nullptr, kFilePinList, DemuxerKindOther, nullptr, nullptr, true},
      {CLSID_SplitterAVI2, nullptr, kFilePinList, DemuxerKindOther, nullptr, nullptr, true},
      {CLSID_SplitterFLV, nullptr, EntryFileLoad | EntryInputPin, DemuxerKindOther, nullptr},
      {CLSID_SplitterOgg, nullptr, kAll, DemuxerKindOther, nullptr},
      {CLSID_SplitterRM, nullptr, kAll, DemuxerKindRealMedia, nullptr},
      {CLSID_SplitterRA, nullptr, EntryFileLoad, DemuxerKindOther, nullptr},
      {CLSID_SplitterAMR, nullptr, EntryFileLoad, DemuxerKindOther, nullptr},
      {CLSID_SplitterMOV, nullptr, kFilePinList, DemuxerKindMov, nullptr},
      {CLSID_SplitterMPEGPS, nullptr, kAll, DemuxerKindMpegPS, nullptr},
      {CLSID_SplitterMPEGTS, nullptr, kAll, DemuxerKindMpegTS, nullptr},
      {CLSID_SplitterMPEGAudio, nullptr, kAll, DemuxerKindOther, nullptr},
      {CLSID_SplitterAAC, nullptr, kAll, DemuxerKindOther, nullptr},
      {CLSID_SplitterNSV, nullptr, EntryFileLoad | EntryStreamedLoad | EntryInputPin, DemuxerKindOther, nullptr},
      {CLSID_SplitterRawDV, nullptr, EntryFileLoad | EntryInputPin, DemuxerKindOther, nullptr},
      // Only the by-name fallback of Load: no stream entry point at all.
      {CLSID_SplitterFFmpeg, nullptr, 0, DemuxerKindLibcodec, nullptr},
  };

  // The caller must hold the lock for as long as it uses the pointer, since a push_back can move
  // the records.
  TSplitterFormat* find(REFCLSID clsid) {
    for (auto& f : formats)
      if (f.clsid == clsid) return &f;
    return nullptr;
  }
};

TFormatTable& table() {
  // Built on first use, so a registration that runs during static initialisation still finds the
  // rows in place.
  static TFormatTable t;
  return t;
}
}  // namespace

bool RegisterSplitterOpenRoutine(REFCLSID clsid, TDemuxerOpenRoutine open, TDemuxerOpenByName openByName) {
  TFormatTable& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  TSplitterFormat* f = t.find(clsid);
  if (!f) return false;
  // Both routines are overwritten, so a call that omits openByName clears one set earlier.
  f->open = open;
  f->openByName = openByName;
  return true;
}

bool RegisterSplitterNetworkStart(REFCLSID clsid, TDemuxerStartNetwork start) {
  TFormatTable& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  TSplitterFormat* f = t.find(clsid);
  if (!f) return false;
  f->startNetwork = start;
  return true;
}

// Replacing a record also replaces its routines; a null open leaves the id known but unable to
// open.
void RegisterSplitterFormat(const TSplitterFormat& format) {
  TFormatTable& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  if (TSplitterFormat* f = t.find(format.clsid))
    *f = format;
  else
    t.formats.push_back(format);
}

bool FindSplitterFormat(REFCLSID clsid, TSplitterFormat& format) {
  TFormatTable& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  TSplitterFormat* f = t.find(clsid);
  if (!f) return false;
  // The copy lets the caller run the routine after the lock is gone. A routine that itself looks
  // up a format would otherwise lock the same non-recursive mutex twice.
  format = *f;
  return true;
}

TSplitterDemuxerKind SplitterDemuxerKind(const Tdemuxer* demuxer) {
  TSplitterFormat f{};
  // A null demuxer and an unknown id give the same answer as a format without special treatment.
  if (!demuxer || !FindSplitterFormat(demuxer->clsid, f)) return DemuxerKindOther;
  return f.kind;
}
