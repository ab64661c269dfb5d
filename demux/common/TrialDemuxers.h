#pragma once
// The parsers a file source tries, in order, when neither signatures nor the check-byte table
// tell a stream's subtype: MPEG program stream, MPEG transport stream, MPEG audio, AAC. The
// demuxer layer that links them sets them; the reader above asks for them.
#include <cstdint>
#include <vector>
#include "platform/win32/Guid.h"

struct Tdemuxer;

// One trial parser: its open routine, and the subtype of a stream it opened and whose header
// it read (GUID_NULL when the stream does not qualify, e.g. MPEG program data without video).
struct TAsyncTrialDemuxer {
  std::int32_t (*open)(Tdemuxer* demuxer);
  GUID (*subtypeOf)(Tdemuxer* demuxer);
};

void SetAsyncTrialDemuxers(std::vector<TAsyncTrialDemuxer> trials);
std::vector<TAsyncTrialDemuxer> AsyncTrialDemuxers();
