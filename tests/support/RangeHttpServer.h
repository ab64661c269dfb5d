#pragma once
// A loopback HTTP server's answer for tests: one resource, "Range: bytes=N-" honoured, with
// ways to misbehave (ranges ignored, no length, lengths that lie, a body that breaks off, a
// slow first answer, no answer at all). Hand it to a TLoopbackTcpServer.
#include <QByteArray>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/LoopbackTcpServer.h"

// An HTTP server of one resource that honours "Range: bytes=N-", with ways to misbehave.
struct TRangeHttpServer {
  QByteArray body;
  bool ignoreRange = false, noLength = false, stall = false;
  std::int64_t lie = 0;        // added to the announced length
  std::int64_t dropAfter = -1;  // the first answer's body ends (the connection drops) here
  bool dropEvery = false;       // every answer's does, not only the first
  int slowPieces = 0;          // the first answer is sent in 16 KiB pieces this many ms apart
  bool slowEvery = false;      // every answer is, not only the first
  std::mutex lock{};
  std::vector<std::string> requests{};
  std::atomic<bool> stop{false};
  int answered = 0;

  void operator()(int c) {
    const std::string request = TLoopbackTcpServer::ReceiveHttpHeader(c);
    if (request.empty()) return;
    {
      std::lock_guard g(lock);
      requests.push_back(request);
    }
    if (stall) {
      while (!stop) usleep(10000);
      return;
    }
    const bool first = answered++ == 0;
    std::int64_t start = 0;
    const std::size_t at = request.find("Range: bytes=");
    const bool ranged = at != std::string::npos && !ignoreRange;
    if (ranged) start = std::atoll(request.c_str() + at + 13);
    const std::int64_t size = body.size();
    if (start >= size && ranged) {
      TLoopbackTcpServer::Send(c, "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    std::string head = ranged ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    if (!noLength) head += "Content-Length: " + std::to_string(size - start + lie) + "\r\n";
    if (ranged) head += "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(size - 1) + "/" + std::to_string(size + lie) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!TLoopbackTcpServer::Send(c, head)) return;
    std::int64_t end = size;
    if ((first || dropEvery) && dropAfter >= 0) end = std::min(end, dropAfter);
    const bool slow = slowPieces && (first || slowEvery);
    const std::int64_t piece = slow ? 16384 : 1 << 20;
    for (std::int64_t p = start; p < end && !stop; p += piece) {
      if (!TLoopbackTcpServer::Send(c, body.constData() + p, std::size_t(std::min(piece, end - p)))) return;
      if (slow) usleep(useconds_t(slowPieces) * 1000);
    }
  }
  std::vector<std::string> Requests() {
    std::lock_guard g(lock);
    return requests;
  }
};

