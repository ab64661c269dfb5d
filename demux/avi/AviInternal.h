#pragma once
// What the files of the AVI parser share among themselves.
#include "demux/common/FourCC.h"
#include "demux/avi/AviDemuxer.h"
#include "demux/common/ClampedCast.h"
#include <cstdint>


// Stream number of a chunk id (its first two characters as decimal digits), else 100.
std::int32_t avi_stream_number(std::uint32_t ckid);
// Each character a letter, a digit or the underscore.
bool avi_is_chunk_fourcc(std::uint32_t ckid);
std::uint32_t avi_fourcc_upper(std::uint32_t fourcc);
// A header of that stream number exists (video, audio or subtitle).
bool avi_has_stream(const Tdemuxer* demuxer, std::int32_t n);
std::int64_t avi_padded(const Tavi_priv* priv, std::int64_t size);
// At or past the end of the data, when it has one (a growing file has none).
inline bool avi_beyond_data(const Tdemuxer* d, std::int64_t pos) { return d->movi_end > d->movi_start && pos >= d->movi_end; }

// Index.
void avi_load_idx1(Tdemuxer* demuxer, std::int64_t size);
// After the header pass: the OpenDML index when super indexes were found, else the scanning
// index when there is no index.
struct Tavi_super_entry {
  std::int64_t offset;
  std::uint32_t size, duration;
};
struct Tavi_super_index {
  std::uint32_t ckid = 0;
  std::vector<Tavi_super_entry> entries;
};
void avi_settle_index(Tdemuxer* demuxer, std::vector<Tavi_super_index>& supers);
void avi_read_super_index(Tdemuxer* demuxer, std::int64_t size, std::vector<Tavi_super_index>& supers);
// Appends the chunk whose header lies at Tdemuxer.filepos.
void avi_add_index_entry(Tdemuxer* demuxer, std::uint32_t ckid, std::uint32_t size, bool checkDuplicate);
void avi_extend_index(Tdemuxer* demuxer);
// More of a scanned index, for a stream that reached its end; false when it did not grow.
bool avi_scan_on(Tdemuxer* demuxer);
// The position of the next chunk header with a stream number from pos (a `0` and a digit that
// pass avi_is_chunk_fourcc; with digitsOnly false any two digits), or -1.
std::int64_t avi_resync(Tdemuxer* demuxer, std::int64_t pos, bool zeroFirst);

// Packets.
Tdemux_stream* avi_stream_for_chunk(Tdemuxer* demuxer, std::uint32_t ckid);
std::int32_t avi_read_packet(Tdemuxer* demuxer, Tdemux_stream* ds, std::uint32_t ckid, bool key, std::int64_t entry,
                             std::uint32_t size);
