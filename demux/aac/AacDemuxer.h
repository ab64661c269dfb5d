#pragma once
// Raw AAC files: a run of ADTS frames, one packet per frame.
#include "demux/common/Demuxer.h"

// Installs the callbacks; the format is checked by the header read. Always true.
bool OpenAacDemuxer(Tdemuxer* demuxer);
