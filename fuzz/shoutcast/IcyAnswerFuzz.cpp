// A loopback server answers every request with the input; the receiver must connect or refuse,
// and a stream it takes must end with the connection, all within its caps.
#include <cstddef>
#include <cstdint>
#include <string>
#include "sources/shoutcast/ShoutcastThread.h"
#include "tests/support/LoopbackTcpServer.h"

namespace {
std::string answer;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TLoopbackTcpServer server([](int c) {
    TLoopbackTcpServer::ReceiveHttpHeader(c);
    TLoopbackTcpServer::Send(c, answer);
  });
  if (size > 1 << 20) return 0;
  answer.assign(reinterpret_cast<const char*>(data), size);
  TShoutcastThread receiver;
  if (receiver.Connect(QStringLiteral("http://127.0.0.1:%1/").arg(server.Port()))) {
    while (!receiver.Ended() || receiver.QueuedFrameCount() > 0) {
      if (!receiver.PopFrame()) receiver.WaitForBuffered(0, 20);
    }
  }
  return 0;
}
