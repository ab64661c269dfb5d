#pragma once
// A loopback HTTP/1.1 server that keeps its connections alive, for tests of how a client reuses
// them: fixed bodies by path (a "Range: bytes=N-" honoured), "404 Not Found" with a short body
// for every other path, each request's path, user agent, range and connection recorded.
#include <sys/socket.h>
#include <unistd.h>
#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "tests/support/LoopbackTcpServer.h"

class TKeepAliveHttpServer {
 public:
  struct TRequest {
    std::string path, agent, range;
    int connection = 0;  // 1 for the first connection accepted
  };
  TKeepAliveHttpServer() = default;
  ~TKeepAliveHttpServer() {
    {
      std::lock_guard l(FLock);
      FStopped = true;
      for (int c : FOpen) ::shutdown(c, SHUT_RDWR);
    }
    for (std::thread& t : FThreads) t.join();
  }
  void Serve(const std::string& path, const QByteArray& body, const std::string& type = "application/octet-stream") {
    std::lock_guard l(FLock);
    FBodies[path] = {body.toStdString(), type};
  }
  QString Url(const std::string& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.Port()).arg(QString::fromStdString(path));
  }
  int Connections() const { return FServer.Connections(); }
  std::vector<TRequest> Requests() {
    std::lock_guard l(FLock);
    return FRequests;
  }

 private:
  // The accepting server closes its descriptor when the handler returns: a copy serves on.
  void adopt(int c) {
    const int own = ::dup(c);
    // An idle kept connection waits for the client's next request however long that takes.
    timeval noLimit{0, 0};
    if (own >= 0) ::setsockopt(own, SOL_SOCKET, SO_RCVTIMEO, &noLimit, sizeof noLimit);
    std::lock_guard l(FLock);
    if (own < 0 || FStopped) {
      if (own >= 0) ::close(own);
      return;
    }
    FOpen.push_back(own);
    FThreads.emplace_back([this, own, number = FServer.Connections()] { serve(own, number); });
  }
  static std::string field(const std::string& head, const char* name) {
    const std::string key = std::string("\r\n") + name + ": ";
    const std::size_t at = head.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = at + key.size();
    return head.substr(from, head.find("\r\n", from) - from);
  }
  void serve(int c, int number) {
    for (;;) {
      const std::string head = TLoopbackTcpServer::ReceiveHttpHeader(c);
      if (head.empty()) break;
      const std::size_t sp = head.find(' '), sp2 = head.find(' ', sp + 1);
      TRequest request{head.substr(sp + 1, sp2 - sp - 1), field(head, "User-Agent"), field(head, "Range"), number};
      std::string reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
      {
        std::lock_guard l(FLock);
        FRequests.push_back(request);
        const auto it = FBodies.find(request.path);
        if (it != FBodies.end()) reply = answer(it->second.first, it->second.second, request.range);
      }
      if (!TLoopbackTcpServer::Send(c, reply)) break;
    }
    std::lock_guard l(FLock);
    std::erase(FOpen, c);
    ::close(c);
  }
  static std::string answer(const std::string& body, const std::string& type, const std::string& range) {
    const std::size_t size = body.size();
    const std::size_t start = range.rfind("bytes=", 0) == 0 ? std::size_t(std::atoll(range.c_str() + 6)) : 0;
    if (start >= size && !range.empty()) return "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n";
    std::string head = range.empty() ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 206 Partial Content\r\n";
    head += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(size - start) + "\r\n";
    if (!range.empty()) head += "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(size - 1) + "/" + std::to_string(size) + "\r\n";
    return head + "\r\n" + body.substr(start);
  }

  std::mutex FLock;
  bool FStopped = false;
  std::map<std::string, std::pair<std::string, std::string>> FBodies;
  std::vector<TRequest> FRequests;
  std::vector<int> FOpen;
  std::vector<std::thread> FThreads;
  TLoopbackTcpServer FServer{[this](int c) { adopt(c); }};
};
