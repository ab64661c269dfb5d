#include "sources/url/MiniTCPIPClient.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include "platform/win32/Thread.h"

namespace {
bool dottedAddress(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host)
    if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
  return true;
}

in_addr addressOf(const std::string& host) {
  in_addr a{};
  if (dottedAddress(host)) {
    inet_pton(AF_INET, host.c_str(), &a);
    return a;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
    a = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
  }
  return a;  // 0.0.0.0 when unresolved: the connect fails
}

// Waits in short slices until the socket is ready for events, the time is up (0: no limit) or
// the calling thread is asked to stop: a forced-down open does not wait on a silent server.
bool waitReady(int s, short events, int timeoutMs) {
  // A thread nobody can stop waits in one piece (a long-lived stream reader wakes for data only).
  const int step = ThreadCanBeCancelled() ? 50 : timeoutMs > 0 ? timeoutMs : -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (ThreadCancelRequested()) return false;
    int slice = step;
    if (timeoutMs > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      slice = std::min<int>(slice, int(left.count()));
    }
    pollfd p{s, events, 0};
    const int n = ::poll(&p, 1, slice);
    if (n > 0) return true;  // ready, or an error the call itself reports
    if (n < 0 && errno != EINTR) return false;
  }
}
}  // namespace

TMiniTCPIPClient::~TMiniTCPIPClient() { Close(); }

int TMiniTCPIPClient::Connect(const QString& host, int port) {
  Close();
  int s = -1;
  {
    std::lock_guard g(FSocketLock);
    if (FInterrupted || (s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) < 0) return -1;
    FSocket = s;
  }
  FReceiveWaitMs = ReceiveTimeout;
  timeval tv{ReceiveTimeout / 1000, (ReceiveTimeout % 1000) * 1000};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(std::uint16_t(port));
  a.sin_addr = addressOf(host.toUtf8().toStdString());
  if (a.sin_addr.s_addr == 0) return -1;
  // Connected without blocking, so that the wait for the peer can be given up.
  const int flags = ::fcntl(s, F_GETFL);
  ::fcntl(s, F_SETFL, flags | O_NONBLOCK);
  int result = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : -1;
  if (result != 0 && errno == EINPROGRESS && waitReady(s, POLLOUT, 0)) {
    int error = 0;
    socklen_t size = sizeof error;
    result = ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 ? 0 : -1;
  }
  ::fcntl(s, F_SETFL, flags);
  return result;
}

int TMiniTCPIPClient::Close() {
  std::lock_guard g(FSocketLock);
  const int s = FSocket.exchange(-1);
  if (s < 0) return 0;
  ::shutdown(s, SHUT_RDWR);
  return ::close(s);
}

void TMiniTCPIPClient::Interrupt() {
  std::lock_guard g(FSocketLock);
  FInterrupted = true;
  // Shutting down wakes a receive blocked on the socket; closing it would not.
  if (const int s = FSocket; s >= 0) ::shutdown(s, SHUT_RDWR);
}

int TMiniTCPIPClient::Read(void* buf, int len, int flag) {
  const int s = FSocket;
  const ssize_t n = s < 0 || len <= 0 || !waitReady(s, POLLIN, FReceiveWaitMs) ? -1 : ::recv(s, buf, std::size_t(len), flag);
  if (n > 0) return int(n);
  Connected = false;
  return 0;
}

int TMiniTCPIPClient::Write(const void* buf, int len, int flag) {
  const int s = FSocket;
  if (s < 0 || len < 0) return -1;
  return int(::send(s, buf, std::size_t(len), flag | MSG_NOSIGNAL));
}

void TMiniTCPIPClient::SetHandle(int socket) {
  Close();
  FReceiveWaitMs = 0;
  std::lock_guard g(FSocketLock);
  FSocket = socket;
  if (FInterrupted && socket >= 0) ::shutdown(socket, SHUT_RDWR);
}
