#pragma once
// What the Matroska parser must deliver for a file, from mkvinfo's blocks (times, lacing) and
// ffprobe's packets (sizes with content encodings undone, key flags). The parser's rules: times
// count from the first cluster's time (a block before it at 0), the frames of a laced block
// follow at the track's default duration (or the group's duration, or all at the block's time).
#include "IntegrationSupport.h"
#include "tests/integration/MkvInfo.h"

#define MKV_FIXTURE(name, path, probe, info)                                               \
  INTEGRATION_FIXTURE(name, path, probe);                                                  \
  if (!MkvToolsAvailable()) GTEST_SKIP() << "mkvtoolnix is not installed";                 \
  const std::optional<TMkvInfo> info = ReadMkvInfo(path, &fixtureError_);                  \
  ASSERT_TRUE(info.has_value()) << fixtureError_.toStdString()

struct TMkvExpected {
  std::vector<TExpectedPacket> packets;
  std::vector<std::size_t> blocks;  // each packet's block in TMkvInfo::blocks
};

// The packets of the first track of the type ("video", "audio"); a line in problems when the
// tools do not agree on the count.
TMkvExpected MkvExpectedPackets(const TMkvInfo& info, const TProbeResult& probe, const QString& type,
                                std::vector<std::string>& problems);
