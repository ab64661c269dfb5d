#pragma once
// What the files of the Ogg parser share among themselves.
#include "demux/ogg/OggDemuxer.h"

// Captures the next page into priv->page (reading 4096-byte blocks); false at the end.
bool ogg_next_page(Tdemuxer* demuxer);
// The sync state emptied and the stream put at pos (the next page is looked for from there).
void ogg_restart_at(Tdemuxer* demuxer, std::int64_t pos);
// The track of a page's serial number (a chained Vorbis file's new link reuses its one track).
Togg_track* ogg_find_track(Togg_priv* priv, const ogg_page* page);
void ogg_reset_tracks(Togg_priv* priv, bool keepHeaders = false);
std::int32_t ogg_track_number(const Togg_priv* priv, const Togg_track* track);
// Reads packets until one is queued for a selected stream (queue false: headers and comments
// only); 0 at the end of the data or on a page of no track.
std::int32_t ogg_read_packets(Tdemuxer* demuxer, bool queue, std::int32_t* trackOfPacket = nullptr);
// The packet's data start, time (seconds, 0 none) and key mark; false when it carries no data.
struct TOggPacketTime {
  std::int64_t start = 0;
  double time = 0;
  bool key = false;
};
bool ogg_read_packet(Tdemuxer* demuxer, Togg_track* track, const ogg_packet& op, TOggPacketTime& out);
// Theora streams of version 3.2.1 and later count frames from 1 in their granule positions.
std::int64_t ogg_theora_granule_offset(const Togg_track* track);
double ogg_granule_time(const Togg_priv* priv, const Togg_track* track, std::int64_t granule);
// A Theora header packet behind the bitmap header, after its 16-bit big-endian length.
void ogg_keep_theora_header(Tdemux_video_header* sh, Togg_track* track, const ogg_packet& op);
void ogg_read_comments(Tdemuxer* demuxer, Togg_track* track, const ogg_packet& op);
void ogg_scan_length(Tdemuxer* demuxer);
// The granule units per second of the stream the length is counted in.
double ogg_length_rate(const Tdemuxer* demuxer);
