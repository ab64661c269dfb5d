// URLs, HTTP messages, connections and the network stream.
#include <gtest/gtest.h>
#include "demux/net/HttpMessage.h"
#include "demux/net/NetConnect.h"
#include "demux/net/NetUrl.h"
#include "demux/net/NetworkStream.h"
#include "tests/support/TestChildProcess.h"
#include <QString>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <unistd.h>

namespace {
struct TUrlFree {
  void operator()(TURL* u) const { UrlFree(u); }
};
using TUrlPtr = std::unique_ptr<TURL, TUrlFree>;
struct THttpFree {
  void operator()(THttpMessage* m) const { HttpFree(m); }
};
using THttpPtr = std::unique_ptr<THttpMessage, THttpFree>;

THttpPtr response(const std::string& text) {
  THttpPtr m(HttpNew());
  HttpAppendResponse(m.get(), text.data(), std::int32_t(text.size()));
  return m;
}
}  // namespace

TEST(NetUrl, PartsOfUrls) {
  struct TCase {
    const char* text;
    const char *protocol, *host, *file;
    std::uint32_t port;
    const char *user, *password;  // nil: absent
  } cases[] = {
      {"http://u:p@host:8080/p?q=1", "http", "host", "/p?q=1", 8080, "u", "p"},
      {"http://host/a@b", "http", "host", "/a@b", 0, nullptr, nullptr},
      {"mms://host", "mms", "host", "/", 0, nullptr, nullptr},
      {"http://host:x8/a", "http", "host", "/a", 0, nullptr, nullptr},
      {"http://[::1]:8554/s", "http", "::1", "/s", 8554, nullptr, nullptr},
      {"sip:alice@example.org", "sip", "example.org", "/", 0, "alice", nullptr},
      {"ftp://user@h:21/x/y", "ftp", "h", "/x/y", 21, "user", nullptr},
      {"http://h/path:with/colon", "http", "h", "/path:with/colon", 0, nullptr, nullptr},
  };
  for (const TCase& c : cases) {
    TUrlPtr u(UrlNew(c.text));
    ASSERT_TRUE(u) << c.text;
    EXPECT_EQ(u->protocol, c.protocol) << c.text;
    EXPECT_EQ(u->hostname, c.host) << c.text;
    EXPECT_EQ(u->_file, c.file) << c.text;
    EXPECT_EQ(u->port, c.port) << c.text;
    EXPECT_EQ(u->username.value_or("(none)"), c.user ? c.user : "(none)") << c.text;
    EXPECT_EQ(u->password.value_or("(none)"), c.password ? c.password : "(none)") << c.text;
  }
  EXPECT_FALSE(UrlNew(nullptr));
  EXPECT_FALSE(UrlNew("no scheme here"));
}

// Escaped exactly once: a blank becomes %20, an existing %20 stays, other unsafe bytes are
// escaped in upper case.
TEST(NetUrl, EscapedOnce) {
  EXPECT_EQ(TUrlPtr(UrlNew("http://h/a b"))->url, "http://h/a%20b");
  EXPECT_EQ(TUrlPtr(UrlNew("http://h/a%20b"))->url, "http://h/a%20b");
  EXPECT_EQ(UrlEscape("a\"<>[]\\^`{|}#%zz"), "a%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D%23%25zz");
  EXPECT_EQ(UrlEscape("-_.!~*'();/?:@&=+$,%41\xC3\xA9"), "-_.!~*'();/?:@&=+$,%41\xC3\xA9");
  EXPECT_EQ(UrlUnescape("%41%4a%4G%"), "AJ%4G%");
}

TEST(HttpMessage, ResponseParses) {
  THttpPtr m = response("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nDATA");
  ASSERT_EQ(HttpParseResponse(m.get()), 0);
  EXPECT_EQ(m->MinorVersion, 0);
  EXPECT_EQ(m->StatusCode, 200);
  EXPECT_EQ(m->ReasonPhrase, "OK");
  EXPECT_EQ(m->FieldCount(), 1);
  ASSERT_EQ(m->BodySize, 4);
  EXPECT_EQ(std::string(m->Body, 4), "DATA");
  EXPECT_STREQ(HttpGetField(m.get(), "content-length"), "4");
  for (const char* bad : {"HTTP/1.0200", "HTTP/2.0 200 OK\r\n\r\n", "HTTP/1.1 abc OK\r\n\r\n", "HTTP/1.1 200 OK"})
    EXPECT_EQ(HttpParseResponse(response(bad).get()), -1) << bad;
}

// The whole name must match (a prefix does not), every match is found in turn, and values lose
// their leading blanks.
TEST(HttpMessage, FieldSearchMatchesWholeNames) {
  THttpPtr m = response("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nPragma: a=1\r\nPRAGMA:   b=2\r\n\r\n");
  ASSERT_EQ(HttpParseResponse(m.get()), 0);
  EXPECT_EQ(HttpGetField(m.get(), "Content"), nullptr);
  EXPECT_EQ(HttpGetField(m.get(), ""), nullptr);
  EXPECT_STREQ(HttpGetField(m.get(), "pragma"), "a=1");
  EXPECT_STREQ(HttpGetNextField(m.get()), "b=2");
  EXPECT_EQ(HttpGetNextField(m.get()), nullptr);
}

// A header arriving in pieces is complete only at its empty line; an endless one is refused.
TEST(HttpMessage, HeaderCompleteOnlyAtTheEmptyLine) {
  THttpPtr m(HttpNew());
  EXPECT_EQ(HttpHeaderComplete(m.get()), 0);
  HttpAppendResponse(m.get(), "HTTP/1.1 200 OK\r\n", 17);
  EXPECT_EQ(HttpHeaderComplete(m.get()), 0);
  HttpAppendResponse(m.get(), "Content-Type: x\r\n\r\n", 19);
  EXPECT_EQ(HttpHeaderComplete(m.get()), 1);
  ASSERT_EQ(HttpParseResponse(m.get()), 0);
  EXPECT_STREQ(HttpGetField(m.get(), "Content-Type"), "x");
  EXPECT_EQ(HttpHeaderComplete(nullptr), -1);
  THttpPtr endless(HttpNew());
  const std::string line(4096, 'a');
  std::int32_t last = 0;
  for (int i = 0; i < 100 && last >= 0; ++i) last = HttpAppendResponse(endless.get(), line.data(), 4096);
  EXPECT_EQ(last, -1);
}

TEST(HttpMessage, RequestAndBasicAuthorization) {
  THttpPtr m(HttpNew());
  EXPECT_EQ(HttpAddBasicAuth(m.get(), "", "x"), -1);
  ASSERT_EQ(HttpAddBasicAuth(m.get(), "Aladdin", "open sesame"), 0);
  HttpSetField(m.get(), "Accept: */*");
  EXPECT_EQ(*HttpBuildRequest(m.get()), "GET / HTTP/1.1\r\nAuthorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\nAccept: */*\r\n\r\n");
  // Against Python's base64 for names and passwords of every padding length.
  for (const auto& [user, password] : {std::pair{"u", "p"}, std::pair{"user", "pw"}, std::pair{"ab", "\xC3\xA9x"}}) {
    QByteArray python;
    ASSERT_EQ(RunTestProgram(QStringLiteral("python3"),
                             {QStringLiteral("-c"), QStringLiteral("import base64,sys;sys.stdout.write(base64.b64encode(sys.argv[1].encode('utf-8','surrogateescape')+b':'+sys.argv[2].encode('utf-8','surrogateescape')).decode())"),
                              QString::fromUtf8(user), QString::fromUtf8(password)},
                             &python, 20000),
              0);
    THttpPtr a(HttpNew());
    HttpAddBasicAuth(a.get(), user, password);
    EXPECT_EQ(a->Fields[0], "Authorization: Basic " + python.toStdString()) << user;
  }
}

// Refused on a closed loopback port; an unknown host; a listening port connects.
TEST(NetConnect, ConnectResults) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  const std::uint32_t port = ntohs(a.sin_port);
  EXPECT_EQ(ConnectTcp("127.0.0.1", port), -1);  // bound, not listening
  ASSERT_EQ(listen(listener, 1), 0);
  std::int32_t s = ConnectTcp("localhost", port, AF_INET);
  EXPECT_GT(s, 0);
  CloseSocket(s);
  EXPECT_EQ(s, 0);
  close(listener);
  EXPECT_EQ(ConnectTcp("no-such-host.invalid", 80), -2);
}

// The network stream reads through the streaming read; from the end it reports 2^36 unless the
// source is seekable.
TEST(NetworkStream, ReadsThroughTheControlAndSeeksOnlyItsPosition) {
  Tdemuxer* d = NewDemuxer(nullptr, 0, -1, -1, -1);
  auto* ctrl = new Tstreaming_ctrl();
  ctrl->streaming_read = SocketStreamingRead;
  SetStreamingBuffer(ctrl, "abcdef", 6);
  d->streaming_ctrl = ctrl;
  TNetworkStream s(d);
  char got[8] = {};
  EXPECT_EQ(s.Read(got, 4), 4);
  EXPECT_STREQ(got, "abcd");
  EXPECT_EQ(s.Seek(0, soCurrent), 4);
  EXPECT_EQ(s.Seek(0, TSeekOrigin::soEnd), NetworkUnknownSize);
  EXPECT_EQ(s.Seek(0, soCurrent), 4);
  d->seekable = true;
  d->movi_end = 1000;
  EXPECT_EQ(s.Seek(-10, TSeekOrigin::soEnd), 990);
  EXPECT_EQ(s.Read(got, 8), 2);  // the buffer's rest; no socket behind it
  EXPECT_EQ(ctrl->buffer, nullptr);
  FreeDemuxer(d);
}
