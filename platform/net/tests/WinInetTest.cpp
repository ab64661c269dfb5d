// The WinINet calls over libcurl against a loopback server: whole bodies, server errors,
// refused schemes and redirects.
#include "platform/net/WinInet.h"
#include "platform/win32/LastError.h"
#include "tests/support/KeepAliveHttpServer.h"
#include "tests/support/LoopbackHttpServer.h"
#include <gtest/gtest.h>

namespace {
QByteArray fetch(const QString& url, bool* opened, const QString& agent = QStringLiteral("test")) {
  HINTERNET session = InternetOpenW(agent, INTERNET_OPEN_TYPE_DIRECT, QString(), QString(), 0);
  HINTERNET file = session ? InternetOpenUrlW(session, url, nullptr, 0, 0, 0) : nullptr;
  *opened = file != nullptr;
  QByteArray out;
  char buf[1000];
  DWORD got = 0;
  while (file && InternetReadFile(file, buf, sizeof buf, &got) && got > 0) out.append(buf, qsizetype(got));
  if (file) InternetCloseHandle(file);
  if (session) InternetCloseHandle(session);
  return out;
}
}  // namespace

TEST(WinInet, ReadsAWholeBodyInPieces) {
  QByteArray body;
  for (int i = 0; i < 300000; ++i) body.append(char(i * 7));
  TLoopbackHttpServer server;
  server.Serve("/x", body);
  bool opened = false;
  EXPECT_EQ(fetch(server.Url("/x"), &opened), body);
  EXPECT_TRUE(opened);
}

TEST(WinInet, ErrorsAndOtherSchemesAreRefused) {
  TLoopbackHttpServer server;
  bool opened = true;
  fetch(server.Url("/missing"), &opened);
  EXPECT_FALSE(opened);
  fetch(QStringLiteral("file:///etc/hostname"), &opened);
  EXPECT_FALSE(opened);
  // A redirect may lead to http or https only.
  server.Raw("/redirect", "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\n\r\n");
  fetch(server.Url("/redirect"), &opened);
  EXPECT_FALSE(opened);
  // Closing a transfer that is still under way returns.
  server.Serve("/big", QByteArray(8 << 20, 'b'));
  HINTERNET session = InternetOpenW(QStringLiteral("test"), INTERNET_OPEN_TYPE_DIRECT, QString(), QString(), 0);
  HINTERNET file = InternetOpenUrlW(session, server.Url("/big"), nullptr, 0, 0, 0);
  ASSERT_TRUE(file);
  EXPECT_TRUE(InternetCloseHandle(file));
  InternetCloseHandle(session);
}

// Requests one after another to a server that keeps connections alive share one connection, in
// sessions of their own, answered with a body or with "not found"; each names its session's agent.
TEST(WinInet, RequestsOneAfterAnotherShareAKeptAliveConnection) {
  TKeepAliveHttpServer server;
  server.Serve("/a.mp4", QByteArray(100000, 'a'));
  bool opened = false;
  for (const char* path : {"/a.mp4", "/a.srt", "/a.smi", "/a.mp4", "/a.sub"}) {
    fetch(server.Url(path), &opened, QStringLiteral("agent %1").arg(QLatin1String(path)));
    EXPECT_EQ(opened, std::string(path) == "/a.mp4") << path;
  }
  const std::vector<TKeepAliveHttpServer::TRequest> asked = server.Requests();
  ASSERT_EQ(asked.size(), 5u);
  for (const auto& r : asked) EXPECT_EQ(r.agent, "agent " + r.path);
  EXPECT_EQ(server.Connections(), 1);
}

// A body that ends before the length its answer announced fails its read as aborted; the read of
// a whole body ends with success.
TEST(WinInet, ABodyShortOfItsLengthFailsAsAborted) {
  TLoopbackHttpServer server;
  server.Raw("/short", "HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n0123456789");
  HINTERNET session = InternetOpenW(QStringLiteral("test"), INTERNET_OPEN_TYPE_DIRECT, QString(), QString(), 0);
  HINTERNET file = InternetOpenUrlW(session, server.Url("/short"), nullptr, 0, 0, 0);
  ASSERT_TRUE(file);
  char buf[100];
  DWORD got = 0, total = 0;
  BOOL ok = TRUE;
  while ((ok = InternetReadFile(file, buf, sizeof buf, &got)) && got > 0) total += got;
  EXPECT_FALSE(ok);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CONNECTION_ABORTED);
  EXPECT_EQ(total, 10u);
  InternetCloseHandle(file);
  InternetCloseHandle(session);
}
