#pragma once
// TCP connections for the network readers, and the streaming read that serves a demuxer from
// its socket after the bytes already received.
#include <cstdint>
#include <sys/socket.h>
#include "demux/common/Demuxer.h"

// Receives wait at most this long, so a stalled server ends a read.
constexpr std::int32_t NetReceiveTimeoutMs = 10000;

// The socket, or -1 (refused or a socket error), -2 (no socket, unknown host) or -3 (no
// connection within five waits of 500 ms).
std::int32_t ConnectTcp(const char* host, std::uint32_t port, std::int32_t family = AF_UNSPEC);
// Shuts the socket down in both directions (waking a receive blocked on it) and closes it.
void CloseSocket(std::int32_t& socket);
// Sends all bytes; false on an error.
bool SendAll(std::int32_t socket, const void* data, std::size_t len);
// Receives exactly len bytes; false when the connection ends or fails first.
bool ReceiveAll(std::int32_t socket, void* buffer, std::size_t len);
// A receive of at most len bytes: the count, 0 at the end, -1 on an error or time-out.
std::int32_t ReceiveSome(std::int32_t socket, void* buffer, std::int32_t len);

// The control's buffered bytes first (the buffer is freed once used), then the demuxer's socket
// until count bytes arrived or a receive ends.
std::int32_t SocketStreamingRead(Tdemuxer* demuxer, void* buffer, std::int32_t count, Tstreaming_ctrl* ctrl);
std::int32_t NoStreamingSeek(Tdemuxer* demuxer, std::int64_t pos, Tstreaming_ctrl* ctrl);
// Replaces the control's buffered bytes with a copy of these.
void SetStreamingBuffer(Tstreaming_ctrl* ctrl, const void* data, std::size_t len);
