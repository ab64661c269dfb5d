// The streamed cache moves only within what it holds, without asking anyone.
#include "demux/splitter/SplitterNetStreams.h"
#include "platform/vcl/MemoryStream.h"
#include <gtest/gtest.h>
#include <chrono>

TEST(StreammingCachedStream, RefusesSeeksItCannotServe) {
  auto* source = new TMemoryStream();
  QByteArray bytes(200000, 0);
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
  source->Write(bytes.constData(), std::int32_t(bytes.size()));
  source->Seek(0, soBeginning);
  TStreammingCachedStream s(source, 65536, nullptr);
  EXPECT_EQ(s.GetSize(), 0);
  char buf[100];
  ASSERT_EQ(s.Read(buf, 100), 100);
  EXPECT_EQ(buf[99], char(99));
  EXPECT_EQ(s.Seek(0, soEnd), 0);  // refused, no message
  EXPECT_EQ(s.Seek(-50, soCurrent), 50);
  ASSERT_EQ(s.Read(buf, 10), 10);
  EXPECT_EQ(buf[0], char(50));
  EXPECT_EQ(s.Seek(-1000, soCurrent), 0);  // before the start: 0
}

#include "tests/support/LoopbackHttpServer.h"

// A server that never answers the body: closing the stream does not wait for it.
TEST(StreammingCachedStream, ClosesWhileTheServerStalls) {
  TLoopbackHttpServer server;
  server.Raw("/slow", "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\nabc");
  auto* http = new THTTPTempStream(server.Url("/slow"));
  auto* s = new TStreammingCachedStream(http, 65536, nullptr);
  char buf[3];
  EXPECT_EQ(s->Read(buf, 3), 3);
  const auto t0 = std::chrono::steady_clock::now();
  delete s;
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}
