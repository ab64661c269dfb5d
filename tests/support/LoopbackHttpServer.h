#pragma once
// A loopback HTTP server for tests: fixed answers by path (or none at all), streams that go on
// as a radio's does, every request path recorded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TLoopbackHttpServer {
 public:
  TLoopbackHttpServer() {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(FSocket, 16);
    socklen_t len = sizeof a;
    ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &len);
    FPort = ntohs(a.sin_port);
    FThread = std::thread([this] { serve(); });
  }
  ~TLoopbackHttpServer() {
    FStop = true;
    ::shutdown(FSocket, SHUT_RDWR);
    ::close(FSocket);
    FThread.join();
    {
      // A client that stopped reading leaves its stream waiting in send.
      std::lock_guard lock(FLock);
      for (int c : FStreamSockets) ::shutdown(c, SHUT_RDWR);
    }
    for (std::thread& t : FStreaming) t.join();
    for (int c : FStalled) ::close(c);
  }
  // A 200 answer with that body; "/redirect" style answers through Raw.
  void Serve(const std::string& path, const QByteArray& body) {
    Raw(path, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body.toStdString());
  }
  void Raw(const std::string& path, const std::string& reply) {
    std::lock_guard lock(FLock);
    FReplies[path] = reply;
  }
  // Any request whose path starts with prefix gets head, then body over and over on a connection
  // of its own (paced a little), until the client goes, total bytes of it were sent or the server
  // goes. The longest prefix that matches wins; an answer by Serve or Raw goes first.
  void Stream(const std::string& prefix, const std::string& head, const QByteArray& body, std::size_t total) {
    std::lock_guard lock(FLock);
    FStreams[prefix] = {head, body.toStdString(), total};
  }
  // Accepts the request and never answers, until the server goes.
  void Stall(const std::string& path) {
    std::lock_guard lock(FLock);
    FStalls.push_back(path);
  }
  QString Url(const std::string& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(QString::fromStdString(path));
  }
  int Port() const { return FPort; }
  std::vector<std::string> Requests() {
    std::lock_guard lock(FLock);
    return FRequests;
  }

 private:
  void serve() {
    while (!FStop) {
      const int c = ::accept(FSocket, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, std::size_t(n));
      }
      const std::size_t sp = request.find(' '), sp2 = request.find(' ', sp + 1);
      const std::string path = sp == std::string::npos || sp2 == std::string::npos ? "" : request.substr(sp + 1, sp2 - sp - 1);
      std::string reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
      {
        std::lock_guard lock(FLock);
        FRequests.push_back(path);
        if (std::find(FStalls.begin(), FStalls.end(), path) != FStalls.end()) {
          FStalled.push_back(c);
          continue;
        }
        auto it = FReplies.find(path);
        if (it != FReplies.end()) reply = it->second;
        const TStream* stream = nullptr;
        for (const auto& [prefix, s] : FStreams)
          if (path.compare(0, prefix.size(), prefix) == 0 && it == FReplies.end()) stream = &s;
        if (stream) {
          FStreamSockets.push_back(c);
          FStreaming.emplace_back([this, c, s = *stream] { streamTo(c, s); });
          continue;
        }
      }
      sendAll(c, reply);
      ::close(c);
    }
  }
  struct TStream {
    std::string head, body;
    std::size_t total = 0;
  };
  void streamTo(int c, const TStream& s) {
    bool ok = sendAll(c, s.head);
    for (std::size_t sent = 0; ok && !FStop && sent < s.total && !s.body.empty(); sent += s.body.size()) {
      ok = sendAll(c, s.body);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::lock_guard lock(FLock);
    std::erase(FStreamSockets, c);
    ::close(c);
  }
  static bool sendAll(int c, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = ::send(c, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += std::size_t(n);
    }
    return true;
  }
  int FSocket = -1, FPort = 0;
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::map<std::string, std::string> FReplies;
  std::map<std::string, TStream> FStreams;
  std::vector<std::thread> FStreaming;
  std::vector<std::string> FRequests, FStalls;
  std::vector<int> FStalled, FStreamSockets;
  std::thread FThread;
};
