#pragma once
// A loopback TCP server for protocol tests: each accepted connection is handed to the test's
// handler in turn, on the server's thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

class TLoopbackTcpServer {
 public:
  using THandler = std::function<void(int connection)>;
  explicit TLoopbackTcpServer(THandler handler) : FHandler(std::move(handler)) {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(FSocket, 16);
    socklen_t len = sizeof a;
    ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &len);
    FPort = ntohs(a.sin_port);
    FThread = std::thread([this] {
      for (;;) {
        const int c = ::accept(FSocket, nullptr, nullptr);
        if (c < 0) return;
        // Counted on accept: a client that has read a whole answer must see its connection.
        ++FConnections;
        timeval tv{5, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        FHandler(c);
        ::close(c);
      }
    });
  }
  ~TLoopbackTcpServer() {
    ::shutdown(FSocket, SHUT_RDWR);
    ::close(FSocket);
    FThread.join();
  }
  int Port() const { return FPort; }
  int Connections() const { return FConnections; }

  // Helpers for handlers.
  static bool Send(int c, const std::string& bytes) { return Send(c, bytes.data(), bytes.size()); }
  static bool Send(int c, const char* bytes, std::size_t len) {
    std::size_t at = 0;
    while (at < len) {
      const ssize_t n = ::send(c, bytes + at, len - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += std::size_t(n);
    }
    return true;
  }
  static bool Receive(int c, void* buffer, std::size_t len) {
    auto* p = static_cast<char*>(buffer);
    while (len > 0) {
      const ssize_t n = ::recv(c, p, len, 0);
      if (n <= 0) return false;
      p += n;
      len -= std::size_t(n);
    }
    return true;
  }
  // An HTTP request's header, or empty when the peer speaks something else or goes away.
  static std::string ReceiveHttpHeader(int c) {
    std::string request;
    char ch;
    while (request.find("\r\n\r\n") == std::string::npos && ::recv(c, &ch, 1, 0) == 1) {
      request += ch;
      if (request.size() == 4 && request != "GET " && request != "POST") return {};
    }
    return request.find("\r\n\r\n") == std::string::npos ? std::string() : request;
  }

 private:
  THandler FHandler;
  int FSocket = -1;
  int FPort = 0;
  std::atomic<int> FConnections{0};
  std::thread FThread;
};
