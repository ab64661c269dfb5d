#pragma once
// MPEG-1/2 program streams (VOB, MPG, Video CD data) and raw MPEG video elementary streams.
#include "demux/common/Demuxer.h"

// True when the sniffer names a program or elementary stream (not a transport stream); the
// callbacks are then installed.
bool OpenMpegPsDemuxer(Tdemuxer* demuxer);
// The stream the first video header describes is MPEG-1 video (the file source's subtype).
bool MpegPsHasMpeg1Video(const Tdemuxer* demuxer);
