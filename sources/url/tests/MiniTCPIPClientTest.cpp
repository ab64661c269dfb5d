// The mini TCP client against a loopback peer: connect by address and by name, reads, the peer
// closing, and a receive ended by another thread's close.
#include <gtest/gtest.h>
#include "sources/url/MiniTCPIPClient.h"
#include "platform/win32/Thread.h"
#include "tests/support/LoopbackTcpServer.h"
#include <atomic>
#include <thread>

TEST(MiniTCPIPClient, ConnectsReadsAndSeesThePeerClose) {
  TLoopbackTcpServer server([](int c) {
    char request[5] = {};
    if (TLoopbackTcpServer::Receive(c, request, 4) && std::string(request) == "ping") TLoopbackTcpServer::Send(c, "pong!");
  });
  TMiniTCPIPClient client;
  ASSERT_EQ(client.Connect(QStringLiteral("127.0.0.1"), server.Port()), 0);
  EXPECT_EQ(client.WriteStr("ping"), 4);
  char reply[5] = {};
  int got = 0;
  while (got < 5) {
    const int n = client.Read(reply + got, 5 - got, 0);
    ASSERT_GT(n, 0);
    got += n;
  }
  EXPECT_EQ(std::string(reply, 5), "pong!");
  char ch = 0;
  EXPECT_EQ(client.ReadChar(ch), 0);  // the peer closed
  EXPECT_FALSE(client.Connected);
  EXPECT_EQ(client.Connect(QStringLiteral("localhost"), server.Port()), 0);
  EXPECT_FALSE(client.Connected);  // a new connection does not set it again
  EXPECT_EQ(client.Close(), 0);
  EXPECT_EQ(client.Handle(), -1);
  EXPECT_EQ(client.Close(), 0);
}

TEST(MiniTCPIPClient, UnknownHostsAndClosedPortsFail) {
  TMiniTCPIPClient client;
  EXPECT_NE(client.Connect(QStringLiteral("no-such-host.invalid"), 80), 0);
  int port = 0;
  {
    TLoopbackTcpServer gone([](int) {});
    port = gone.Port();
  }
  EXPECT_NE(client.Connect(QStringLiteral("127.0.0.1"), port), 0);
}

// Another thread's interrupt ends a receive that waits for data; the socket stays the client's
// until it is closed, and the interrupted client connects no more.
TEST(MiniTCPIPClient, AnInterruptFromAnotherThreadEndsABlockedRead) {
  std::atomic<bool> release{false};
  TLoopbackTcpServer server([&](int) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  TMiniTCPIPClient client;
  ASSERT_EQ(client.Connect(QStringLiteral("127.0.0.1"), server.Port()), 0);
  std::thread interrupter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    client.Interrupt();
  });
  char b[4];
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.Read(b, 4, 0), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  interrupter.join();
  EXPECT_GE(client.Handle(), 0);
  EXPECT_EQ(client.Close(), 0);
  EXPECT_NE(client.Connect(QStringLiteral("127.0.0.1"), server.Port()), 0);
  release = true;
}

// A thread asked to stop (an open the user forced down) gives up a receive from a peer that
// stays silent, and a client on a thread without a flag still reads what comes late.
TEST(MiniTCPIPClient, ACancelledThreadStopsWaitingForASilentPeer) {
  std::atomic<bool> release{false};
  TLoopbackTcpServer server([&](int c) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    TLoopbackTcpServer::Send(c, "late");
  });
  const TCancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
  std::thread reader([&] {
    SetThreadCancelFlag(cancel);
    TMiniTCPIPClient client;
    ASSERT_EQ(client.Connect(QStringLiteral("127.0.0.1"), server.Port()), 0);
    char b[4];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Read(b, 4, 0), 0);
    EXPECT_FALSE(client.Connected);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    SetThreadCancelFlag(nullptr);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  cancel->store(true);
  reader.join();
  release = true;

  std::atomic<bool> later{false};
  TLoopbackTcpServer slow([&](int c) {
    while (!later) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    TLoopbackTcpServer::Send(c, "late");
  });
  TMiniTCPIPClient client;
  ASSERT_EQ(client.Connect(QStringLiteral("127.0.0.1"), slow.Port()), 0);
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    later = true;
  });
  char b[4];
  int got = 0;
  while (got < 4) {
    const int n = client.Read(b + got, 4 - got, 0);
    ASSERT_GT(n, 0);
    got += n;
  }
  EXPECT_EQ(std::string(b, 4), "late");
  sender.join();
}
