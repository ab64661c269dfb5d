// A remote-control server's bytes, cut into reads by the input itself: the first byte picks
// WinLIRC or uICE, each further byte below 0x08 ends a read.
#include <cstddef>
#include <cstdint>
#include "player/ui/playback/RemoteControlThread.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool winLirc = data[0] & 1;
  TRemoteEventLines reader;
  std::vector<QByteArray> lines;
  std::size_t start = 1;
  for (std::size_t i = 1; i <= size; ++i) {
    if (i < size && data[i] >= 0x08) continue;
    reader.Feed(reinterpret_cast<const char*>(data + start), int(i - start), lines);
    start = i + 1;
  }
  for (const QByteArray& line : lines) {
    TRemoteEvent event;
    if (TRemoteControlThread::ParseEvent(winLirc, line, event) && event.button.isNull()) __builtin_trap();
  }
  QString host;
  int port = 0;
  TRemoteControlThread::SplitAddress(QString::fromLatin1(reinterpret_cast<const char*>(data + 1), int(size - 1)), host, port);
  if (port <= 0 || port > 65535) __builtin_trap();
  return 0;
}
