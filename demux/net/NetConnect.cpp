/*
 * Opens TCP connections with a bounded wait and moves bytes over them for the streaming readers. A
 * connected socket is blocking with timeouts, so a silent server ends a read as a failure instead
 * of hanging it. Bytes received ahead of their use are kept in the control's streaming buffer, and
 * SocketStreamingRead drains that before it turns to the socket. Callers therefore have to replace
 * or clear the buffer whenever the stream position changes.
 */
#include "demux/net/NetConnect.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {
constexpr int kConnectWaits = 5;
// Five waits of 500 ms allow about 2.5 seconds for connecting.
constexpr int kConnectWaitMs = 500;

void setTimeouts(int fd) {
  timeval tv{NetReceiveTimeoutMs / 1000, (NetReceiveTimeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}
}  // namespace

// Returns the socket, or -1 when the connection is refused or fails, -2 for a bad argument, name
// lookup or system call, and -3 when time runs out. Only the first address found is tried.
std::int32_t ConnectTcp(const char* host, std::uint32_t port, std::int32_t family) {
  if (!host || port > 65535) return -2;
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host, service.c_str(), &hints, &found) != 0 || !found) return -2;
  const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    freeaddrinfo(found);
    return -2;
  }
  const int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const int rc = connect(fd, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  if (rc != 0 && errno != EINPROGRESS && errno != EWOULDBLOCK) {
    close(fd);
    return -1;
  }
  bool writable = rc == 0;
  for (int i = 0; i < kConnectWaits && !writable; ++i) {
    pollfd p{fd, POLLOUT, 0};
    const int n = poll(&p, 1, kConnectWaitMs);
    if (n < 0 && errno != EINTR) {
      close(fd);
      return -2;
    }
    writable = n > 0;
  }
  if (!writable) {
    close(fd);
    return -3;
  }
  // A socket also turns writable when connecting failed, so the pending error tells the outcome.
  int error = 0;
  socklen_t len = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) {
    close(fd);
    return -2;
  }
  if (error != 0) {
    close(fd);
    return -1;
  }
  // Back to blocking mode, where the send and receive timeouts take effect.
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  setTimeouts(fd);
  return fd;
}

void CloseSocket(std::int32_t& s) {
  if (s <= 0) return;
  shutdown(s, SHUT_RDWR);
  close(s);
  // Zero stands for no socket, which makes a repeated close harmless.
  s = 0;
}

bool SendAll(std::int32_t s, const void* data, std::size_t len) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (len > 0) {
    // Without this flag, sending to a closed connection would raise SIGPIPE and could end the
    // process.
    const ssize_t n = send(s, p, len, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= std::size_t(n);
  }
  return true;
}

std::int32_t ReceiveSome(std::int32_t s, void* buffer, std::int32_t len) {
  if (s <= 0 || len <= 0) return -1;
  for (;;) {
    const ssize_t n = recv(s, buffer, std::size_t(len), 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means that the peer closed the connection; a timeout gives -1.
    return n < 0 ? -1 : std::int32_t(n);
  }
}

bool ReceiveAll(std::int32_t s, void* buffer, std::size_t len) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  while (len > 0) {
    const std::int32_t n = ReceiveSome(s, p, std::int32_t(std::min<std::size_t>(len, 65536)));
    if (n <= 0) return false;
    p += n;
    len -= std::size_t(n);
  }
  return true;
}

void SetStreamingBuffer(Tstreaming_ctrl* ctrl, const void* data, std::size_t len) {
  // The old buffer is freed first, so data must not point into it.
  std::free(ctrl->buffer);
  ctrl->buffer = nullptr;
  ctrl->buffer_size = ctrl->buffer_pos = 0;
  if (!len) return;
  ctrl->buffer = static_cast<std::uint8_t*>(std::malloc(len));
  if (!ctrl->buffer) return;
  std::memcpy(ctrl->buffer, data, len);
  ctrl->buffer_size = std::uint32_t(len);
}

std::int32_t SocketStreamingRead(Tdemuxer* d, void* buffer, std::int32_t count, Tstreaming_ctrl* ctrl) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t done = 0;
  if (ctrl && ctrl->buffer && ctrl->buffer_pos < ctrl->buffer_size) {
    const std::int32_t n = std::int32_t(std::min<std::uint32_t>(ctrl->buffer_size - ctrl->buffer_pos, std::uint32_t(count)));
    std::memcpy(out, ctrl->buffer + ctrl->buffer_pos, std::size_t(n));
    ctrl->buffer_pos += std::uint32_t(n);
    done = n;
    if (ctrl->buffer_pos >= ctrl->buffer_size) SetStreamingBuffer(ctrl, nullptr, 0);
  }
  while (done < count) {
    const std::int32_t n = ReceiveSome(d->sockhan, out + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  // A short count tells of an end or an error; the two are not told apart here.
  return done;
}

std::int32_t NoStreamingSeek(Tdemuxer*, std::int64_t, Tstreaming_ctrl*) { return -1; }
