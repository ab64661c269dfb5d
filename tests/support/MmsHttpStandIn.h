#pragma once
// A media server's MMS-over-HTTP side for tests: the first request (request-context=1) gets the
// header chunk of an asf_stream file, the second the whole chunk stream. Anything that is not
// HTTP (an MMS-over-TCP attempt) is refused by closing.
#include <QByteArray>
#include <mutex>
#include <string>
#include <vector>
#include "tests/support/LoopbackTcpServer.h"

struct TMmsHttpStandIn {
  QByteArray stream;  // ffmpeg's asf_stream output
  std::string features;
  std::mutex lock{};
  std::vector<std::string> requests{};

  void operator()(int c) {
    const std::string request = TLoopbackTcpServer::ReceiveHttpHeader(c);
    if (!request.empty()) Answer(c, request);
  }
  void Answer(int c, const std::string& request) {
    {
      std::lock_guard g(lock);
      requests.push_back(request);
    }
    const bool first = request.find("request-context=1") != std::string::npos;
    const std::string head = std::string("HTTP/1.0 200 OK\r\nContent-Type: ") +
                             (first ? "application/vnd.ms.wms-hdr.asfv1" : "application/x-mms-framed") +
                             "\r\nPragma: no-cache,features=\"" + features + "\"\r\n\r\n";
    const auto* chunk = reinterpret_cast<const unsigned char*>(stream.constData());
    const int headerChunk = stream.size() >= 4 ? 4 + (chunk[2] | chunk[3] << 8) : 0;
    const QByteArray body = first ? stream.left(headerChunk) : stream;
    TLoopbackTcpServer::Send(c, head + body.toStdString());
  }
};
