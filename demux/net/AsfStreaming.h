#pragma once
// Network ASF: a start that picks MMS over TCP (commands on port 1755) or MMS over HTTP (the
// chunked streaming of media servers) by the URL's scheme and installs the transport's reader in
// the demuxer's streaming control, and the network side of the ASF demuxer's seeks.
#include "demux/common/Demuxer.h"
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

struct THttpMessage;
struct Tasf_streaming_ctrl;

// MMS messages never carry more than this; the header arrives in at most this much.
constexpr std::int32_t MmsMaxMessage = 102400;
constexpr std::int32_t MmsHeaderBuffer = 8192;
// Redirects followed at most.
constexpr std::int32_t AsfHttpMaxAttempts = 10;

// 0 on success, negative on failure. The demuxer has its streaming control with the URL.
std::int32_t AsfStreamingStart(Tdemuxer* demuxer);
// The splitter's way in: a streaming control for the address (as 8-bit text of the system's
// code page), a network stream over the demuxer, then the start.
std::int32_t StartNetworkAsf(Tdemuxer* demuxer, const QString& address);
std::int32_t AsfMmstStart(Tdemuxer* demuxer);
std::int32_t AsfHttpStart(Tdemuxer* demuxer);

std::int32_t AsfMmstRead(Tdemuxer* demuxer, void* buffer, std::int32_t count, Tstreaming_ctrl* ctrl);
std::int32_t AsfMmstSeek(Tdemuxer* demuxer, std::int64_t pos, Tstreaming_ctrl* ctrl);
std::int32_t AsfHttpChunkRead(Tdemuxer* demuxer, void* buffer, std::int32_t count, Tstreaming_ctrl* ctrl);
std::int32_t AsfHttpSeek(Tdemuxer* demuxer, std::int64_t pos, Tstreaming_ctrl* ctrl);

// The request of the next HTTP exchange; nil when a proxy URL's target does not parse.
THttpMessage* AsfHttpRequest(Tstreaming_ctrl* ctrl);
// The streaming type of a parsed response (6 moved, 5 authentication), or -1.
std::int32_t AsfHttpParseResponse(Tdemuxer* demuxer, Tasf_streaming_ctrl* net, THttpMessage* response);
std::int32_t AsfHttpStreamingType(const char* contentType, const std::string& features, const char* body,
                                  std::int32_t bodySize);
// The header chunks of a live or prerecorded stream: stream lists, bit rates and the choice
// under the control's bandwidth. 0, or -1.
std::int32_t AsfHttpParseHeader(Tdemuxer* demuxer, Tstreaming_ctrl* ctrl);
// The streams chosen under a bandwidth (bits per second, 0: unlimited); -1 where none fits.
struct TAsfRate {
  std::int32_t stream;
  std::uint32_t rate;
};
void AsfChooseStreams(const std::vector<TAsfRate>& audio, const std::vector<TAsfRate>& video, std::uint32_t bandwidth,
                      std::int32_t& audioId, std::int32_t& videoId);
