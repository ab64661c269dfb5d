#include "IntegrationSupport.h"

namespace {
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TIntegrationEnvironment);
}

std::vector<TExpectedPacket> ExpectedVideo(const TProbeResult& probe, std::int64_t videoShift) {
  std::vector<TExpectedPacket> out;
  const TProbeStream* s = probe.FirstOfType(QStringLiteral("video"));
  if (!s) return out;
  for (const TProbePacket& p : probe.PacketsOf(s->index))
    out.push_back({p.size, p.key, ProbeTicksToHns(p.pts.value_or(0), *s) - videoShift});
  return out;
}

std::vector<TExpectedPacket> ExpectedAudio(const TProbeResult& probe) {
  std::vector<TExpectedPacket> out;
  const TProbeStream* s = probe.FirstOfType(QStringLiteral("audio"));
  if (!s) return out;
  const std::vector<TProbePacket> packets = probe.PacketsOf(s->index);
  const std::int64_t first = packets.empty() ? 0 : packets.front().dts.value_or(0);
  for (const TProbePacket& p : packets) out.push_back({p.size, p.key, ProbeTicksToHns(p.dts.value_or(0) - first, *s)});
  return out;
}

void CompareStream(const char* stream, const std::vector<TRecordedSample>& got,
                   const std::vector<TExpectedPacket>& expected, std::vector<std::string>& out) {
  const std::string name(stream);
  if (got.size() != expected.size())
    out.push_back(name + ": " + std::to_string(got.size()) + " packets, ffprobe " + std::to_string(expected.size()));
  const std::size_t n = std::min(got.size(), expected.size());
  int reported = 0;
  for (std::size_t i = 0; i < n && reported < 8; ++i) {
    const TRecordedSample& g = got[i];
    const TExpectedPacket& e = expected[i];
    const bool timeOk = g.timed && std::llabs(AbsoluteTime(g) - e.time) <= 1;
    if (g.size == e.size && g.sync == e.key && timeOk) continue;
    ++reported;
    out.push_back(name + " packet " + std::to_string(i) + ": size " + std::to_string(g.size) + " (ffprobe " +
                  std::to_string(e.size) + "), sync " + std::to_string(g.sync) + " (" + std::to_string(e.key) +
                  "), time " + (g.timed ? std::to_string(AbsoluteTime(g)) : std::string("none")) + " (" +
                  std::to_string(e.time) + ")");
  }
}
