// Network ASF against stand-in servers on the loopback: MMS over HTTP (the chunks of ffmpeg's
// asf_stream output, prerecorded and broadcast), MMS over TCP (commands, pings, header and media
// packets), the fallback from TCP to HTTP, redirects, seeks; and the choice and chunk tables.
#include <gtest/gtest.h>
#include "demux/asf/AsfDemuxer.h"
#include "demux/net/AsfStreaming.h"
#include "demux/net/NetConnect.h"
#include "demux/net/NetUrl.h"
#include "demux/net/NetworkStream.h"
#include "demux/common/StreamReaders.h"
#include "tests/support/DemuxerBytes.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/MmsHttpStandIn.h"
#include "tests/support/PackedBytes.h"
#include "tests/support/TestChildProcess.h"
#include <QFile>
#include <QTemporaryDir>

namespace {

struct TMedia {
  QByteArray wmv, stream;  // the file and its asf_stream chunks
  std::int64_t moviStart = 0;
  std::int32_t packetSize = 0;
};

const TMedia* media() {
  static const TMedia m = [] {
    TMedia out;
    QTemporaryDir dir;
    const QString wmv = dir.filePath(QStringLiteral("a.wmv")), stream = dir.filePath(QStringLiteral("a.asf"));
    const QStringList make = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                              QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=64x48:rate=25:duration=3"),
                              QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("sine=sample_rate=22050:duration=3"), QStringLiteral("-c:v"), QStringLiteral("wmv2"),
                              QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-c:a"), QStringLiteral("wmav2"),
                              QStringLiteral("-b:a"), QStringLiteral("32k"), wmv};
    if (RunTestProgram(QStringLiteral("ffmpeg"), make, nullptr, 60000) != 0) return out;
    if (RunTestProgram(QStringLiteral("ffmpeg"),
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), wmv,
                        QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("asf_stream"), stream},
                       nullptr, 60000) != 0)
      return out;
    QFile a(wmv), b(stream);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly)) return out;
    out.wmv = a.readAll();
    out.stream = b.readAll();
    TBytesDemuxer d = OpenDemuxerBytes(out.wmv, OpenAsfDemuxer);
    if (d) {
      out.moviStart = d->movi_start;
      out.packetSize = AsfPriv(d.get())->packetsize;
    }
    return out;
  }();
  return m.packetSize > 0 ? &m : nullptr;
}

#define NEED_MEDIA(m)                                                     \
  const TMedia* m = media();                                              \
  if (!m) GTEST_SKIP() << "the ffmpeg tool is not installed or failed"

struct TNetDemuxerFree {
  void operator()(Tdemuxer* d) const {
    CloseSocket(d->sockhan);
    FreeDemuxer(d);
  }
};
using TNetDemuxer = std::unique_ptr<Tdemuxer, TNetDemuxerFree>;

// The splitter's network path: a control with the URL, a network stream, the start, the header.
TNetDemuxer openNetwork(const std::string& url, std::int32_t* startResult = nullptr, std::uint32_t bandwidth = 0) {
  Tdemuxer* d = NewDemuxer(nullptr, 0, -1, -1, -1);
  auto* ctrl = new Tstreaming_ctrl();
  ctrl->url = UrlNew(url.c_str());
  ctrl->url_free = UrlFree;
  ctrl->bandwidth = bandwidth;
  d->streaming_ctrl = ctrl;
  d->stream = new TNetworkStream(d);
  TNetDemuxer out(d);
  const std::int32_t r = AsfStreamingStart(d);
  if (startResult) *startResult = r;
  if (r != 0 || OpenAsfDemuxer(d) != 1 || AsfReadHeader(d) != 1) return nullptr;
  return out;
}

void expectSamePackets(Tdemux_stream* got, Tdemux_stream* want, const char* what) {
  const std::vector<TDrainedPacket> g = DrainPackets(got), w = DrainPackets(want);
  ASSERT_EQ(g.size(), w.size()) << what;
  ASSERT_FALSE(w.empty()) << what;
  for (std::size_t i = 0; i < g.size(); ++i) {
    EXPECT_EQ(g[i].bytes, w[i].bytes) << what << " " << i;
    EXPECT_EQ(g[i].pts, w[i].pts) << what << " " << i;
    EXPECT_EQ(g[i].flags, w[i].flags) << what << " " << i;
  }
}

void expectSameAsTheFile(Tdemuxer* net, const TMedia* m) {
  TBytesDemuxer local = OpenDemuxerBytes(m->wmv, OpenAsfDemuxer);
  ASSERT_TRUE(local);
  expectSamePackets(net->video, local->video, "video");
  expectSamePackets(net->audio, local->audio, "audio");
}

std::string url(const char* scheme, int port, const char* path = "/a.wmv") {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace

TEST(MmsChoice, BandwidthPicksTheStreams) {
  const std::vector<TAsfRate> audio = {{1, 32000}, {2, 128000}}, video = {{3, 250000}, {4, 400000}};
  struct TCase {
    std::uint32_t bandwidth;
    std::int32_t audio, video;
  } cases[] = {{300000, 1, 3}, {0, 2, 4}, {600000, 2, 4}, {260000, -1, 3}, {20000, -1, -1}, {282000, 1, 3}};
  for (const TCase& c : cases) {
    std::int32_t a = 0, v = 0;
    AsfChooseStreams(audio, video, c.bandwidth, a, v);
    EXPECT_EQ(a, c.audio) << c.bandwidth;
    EXPECT_EQ(v, c.video) << c.bandwidth;
  }
  std::int32_t a = 0, v = 0;
  AsfChooseStreams(audio, {}, 100000, a, v);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(v, -1);
}

TEST(MmsChoice, StreamingTypeByContentType) {
  const char asfBody[30] = {0x30, 0x26, static_cast<char>(0xB2), 0x75};
  struct TCase {
    const char* type;
    const char* features;
    const char* body;
    std::int32_t size, want;
  } cases[] = {
      {nullptr, "", nullptr, 0, 0},
      {"application/octet-stream", "broadcast", nullptr, 0, 1},
      {"video/x-ms-asf", "seekable", nullptr, 0, 2},
      {"video/x-ms-wmv", "", "short", 5, 3},
      {"text/plain", "", "", 0, 4},
      {"image/png", "", "", 0, 0},
      {"video/x-ms-wmv", "", asfBody, 30, 4},
      {"text/html", "", "<html>.......................", 30, 0},
      {"video/x-ms-wvx", "", "<asx version=\"3\"><entry></entry>", 32, 3},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(AsfHttpStreamingType(c.type, c.features, c.body, c.size), c.want) << (c.type ? c.type : "(none)");
}

// A data chunk is padded to the packet size; header chunks pass unchanged; clear chunks are
// dropped; a data chunk above the packet size is an error.
TEST(MmsChunks, DataChunksArePaddedToThePacketSize) {
  auto chunk = [](std::uint16_t type, const QByteArray& payload) {
    const std::uint32_t size = std::uint32_t(payload.size() + 8);
    return Le16(type) + Le16(size) + Le32(7) + Le16(0) + Le16(size) + payload;
  };
  QByteArray data(1200, 'd'), header(40, 'h');
  Tdemuxer* d = NewDemuxer(nullptr, 0, -1, -1, -1);
  auto* ctrl = new Tstreaming_ctrl();
  d->streaming_ctrl = ctrl;
  AsfEnsurePriv(d)->packetsize = 1500;
  const QByteArray input = chunk(0x4824, header) + Le16(0x4324) + Le16(12) + QByteArray(8, '\0') + chunk(0x4424, data) +
                           chunk(0x4424, QByteArray(1501, 'x'));
  SetStreamingBuffer(ctrl, input.constData(), std::size_t(input.size()));
  std::vector<char> out(1540);
  ASSERT_EQ(AsfHttpChunkRead(d, out.data(), 1540, ctrl), 1540);
  EXPECT_EQ(QByteArray(out.data(), 40), header);
  EXPECT_EQ(QByteArray(out.data() + 40, 1200), data);
  EXPECT_EQ(QByteArray(out.data() + 1240, 300), QByteArray(300, '\0'));
  EXPECT_EQ(AsfHttpChunkRead(d, out.data(), 10, ctrl), -1);
  FreeDemuxer(d);
}

TEST(MmsHttp, PrerecordedStreamGivesTheFilesPackets) {
  NEED_MEDIA(m);
  TMmsHttpStandIn mms{m->stream, "seekable,stridable"};
  TLoopbackTcpServer server([&](int c) { mms(c); });
  TNetDemuxer d = openNetwork(url("http", server.Port()));
  ASSERT_TRUE(d);
  EXPECT_EQ(static_cast<Tasf_streaming_ctrl*>(d->streaming_ctrl->data)->streaming_type, 2);
  expectSameAsTheFile(d.get(), m);
  ASSERT_EQ(mms.requests.size(), 2u);
  EXPECT_NE(mms.requests[0].find("User-Agent: NSPlayer/4.1.0.3856\r\n"), std::string::npos);
  EXPECT_NE(mms.requests[1].find("request-context=2"), std::string::npos);
  EXPECT_NE(mms.requests[1].find("Pragma: stream-switch-entry=ffff:2:0 ffff:1:0 \r\n"), std::string::npos) << mms.requests[1];
  EXPECT_NE(mms.requests[1].find("Pragma: stream-switch-count=2\r\n"), std::string::npos);
}

// "features" naming broadcast makes a live stream; "mms" falls back to HTTP when the TCP
// protocol fails (the stand-in closes on anything but HTTP).
TEST(MmsHttp, BroadcastOverTheMmsSchemeFallsBackToHttp) {
  NEED_MEDIA(m);
  TMmsHttpStandIn mms{m->stream, "broadcast,playlist"};
  TLoopbackTcpServer server([&](int c) { mms(c); });
  TNetDemuxer d = openNetwork(url("mms", server.Port()));
  ASSERT_TRUE(d);
  EXPECT_EQ(static_cast<Tasf_streaming_ctrl*>(d->streaming_ctrl->data)->streaming_type, 1);
  expectSameAsTheFile(d.get(), m);
  EXPECT_EQ(server.Connections(), 3);
}

// Redirects are followed to http and mms addresses, at most ten times; anything else fails.
TEST(MmsHttp, RedirectsAreBounded) {
  NEED_MEDIA(m);
  TMmsHttpStandIn mms{m->stream, ""};
  int port = 0;
  TLoopbackTcpServer server([&](int c) {
    const std::string request = TLoopbackTcpServer::ReceiveHttpHeader(c);
    if (request.find("GET /moved") == 0)
      TLoopbackTcpServer::Send(c, "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port) + "/a.wmv\r\n\r\n");
    else if (request.find("GET /loop") == 0)
      TLoopbackTcpServer::Send(c, "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port) + "/loop\r\n\r\n");
    else if (request.find("GET /file") == 0)
      TLoopbackTcpServer::Send(c, "HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\n\r\n");
    else if (request.find("GET /secret") == 0)
      TLoopbackTcpServer::Send(c, "HTTP/1.0 401 Unauthorized\r\n\r\n");
    else if (!request.empty())
      mms.Answer(c, request);
  });
  port = server.Port();
  TNetDemuxer d = openNetwork(url("http", port, "/moved"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->streaming_ctrl->url->_file, "/a.wmv");
  expectSameAsTheFile(d.get(), m);
  const int before = server.Connections();
  std::int32_t r = 0;
  EXPECT_FALSE(openNetwork(url("http", port, "/loop"), &r));
  EXPECT_LT(r, 0);
  EXPECT_FALSE(openNetwork(url("http", port, "/file"), &r));
  EXPECT_FALSE(openNetwork(url("http", port, "/secret"), &r));
  for (int i = 0; i < 100 && server.Connections() < before + AsfHttpMaxAttempts + 2; ++i) usleep(10000);
  EXPECT_EQ(server.Connections(), before + AsfHttpMaxAttempts + 2);
}

namespace {
// An MMS-over-TCP stand-in: answers the commands, sends the header in two packets and the
// media packets of the incarnation asked for; a second start (a seek) first lets three packets
// of the old incarnation through.
struct TTcpMms {
  static constexpr int kFirstPlay = 3, kResumePacket = 5;
  const TMedia* m;
  bool endAfterPlay = true;
  std::vector<std::uint32_t> commands{};
  std::uint8_t seekIncarnation = 0;
  std::int64_t seekSeconds = -1;

  static std::string command(std::uint32_t cmd, std::uint32_t arg1 = 0, std::uint32_t arg2 = 0) {
    const QByteArray m = Le32(1) + Le32(0xB00BFACE) + Le32(32) + QByteArray("MMS ") + Le32(4) + Le32(0) + Le64(0) +
                         Le32(2) + Le32(0x00040000 | cmd) + Le32(arg1) + Le32(arg2);
    return m.toStdString();
  }
  static std::string packet(std::uint8_t kind, const QByteArray& data, std::uint32_t seq) {
    return (Le32(seq) + char(kind) + char(0) + Le16(std::uint32_t(data.size() + 8)) + data).toStdString();
  }
  std::string mediaFrom(int first, int count, std::uint8_t incarnation) const {
    std::string out;
    const int total = int((m->wmv.size() - m->moviStart) / m->packetSize);
    for (int i = first; i < std::min(total, first + count); ++i)
      out += packet(incarnation, m->wmv.mid(m->moviStart + qsizetype(i) * m->packetSize, m->packetSize), std::uint32_t(i));
    return out;
  }
  bool receiveCommand(int c, std::uint32_t& cmd, std::vector<std::uint8_t>& data) {
    std::uint8_t head[12];
    if (!TLoopbackTcpServer::Receive(c, head, 12)) return false;
    const std::uint32_t follow = ReadDwordLE(head + 8) + 4;
    std::vector<std::uint8_t> rest(follow);
    if (follow > 100000 || !TLoopbackTcpServer::Receive(c, rest.data(), follow)) return false;
    cmd = ReadDwordLE(rest.data() + 24) & 0xFFFF;
    data.assign(rest.begin() + 36, rest.end());
    commands.push_back(cmd);
    return true;
  }
  void operator()(int c) {
    int plays = 0;
    std::uint8_t incarnation = 0;
    for (;;) {
      std::uint32_t cmd = 0;
      std::vector<std::uint8_t> data;
      if (!receiveCommand(c, cmd, data)) return;
      switch (cmd) {
        case 0x01: TLoopbackTcpServer::Send(c, command(0x01)); break;
        case 0x02: TLoopbackTcpServer::Send(c, command(0x02)); break;
        case 0x05:
          TLoopbackTcpServer::Send(c, command(0x1B));  // a ping first, answered before the reply
          if (!receiveCommand(c, cmd, data) || cmd != 0x1B) return;
          TLoopbackTcpServer::Send(c, command(0x06));
          break;
        case 0x15: {
          const QByteArray header = m->wmv.left(m->moviStart);
          TLoopbackTcpServer::Send(c, packet(2, header.left(100), 0) + command(0x1B) + packet(2, header.mid(100), 1));
          break;
        }
        case 0x1B: break;
        case 0x33: TLoopbackTcpServer::Send(c, command(0x21)); break;
        case 0x07: {
          const std::uint8_t previous = incarnation;
          incarnation = data[20];
          if (plays++ == 0) {
            TLoopbackTcpServer::Send(c, mediaFrom(0, endAfterPlay ? 100000 : kFirstPlay, incarnation));
            if (endAfterPlay) TLoopbackTcpServer::Send(c, command(0x1E, 0, incarnation));
          } else {
            seekIncarnation = incarnation;
            seekSeconds = std::int64_t(ReadQwordLE(data.data()));
            TLoopbackTcpServer::Send(c, mediaFrom(kFirstPlay, 3, previous) + mediaFrom(kResumePacket, 100000, incarnation) +
                                            command(0x1E, 0, incarnation));
          }
          break;
        }
        default: return;
      }
    }
  }
};
}  // namespace

TEST(MmsTcp, StreamGivesTheFilesPackets) {
  NEED_MEDIA(m);
  TTcpMms mms{m};
  TLoopbackTcpServer server([&](int c) { mms(c); });
  TNetDemuxer d = openNetwork(url("mmst", server.Port()));
  ASSERT_TRUE(d);
  expectSameAsTheFile(d.get(), m);
  EXPECT_EQ(mms.commands, (std::vector<std::uint32_t>{0x01, 0x02, 0x05, 0x1B, 0x15, 0x1B, 0x33, 0x07}));
}

// After a seek the packets still arriving from before it are dropped: the first video packet
// delivered is a key frame of the new incarnation, and the file's packets follow in order.
TEST(MmsTcp, SeekDropsTheOldIncarnation) {
  NEED_MEDIA(m);
  TTcpMms mms{m, false};
  TLoopbackTcpServer server([&](int c) { mms(c); });
  TNetDemuxer d = openNetwork(url("mmst", server.Port()));
  ASSERT_TRUE(d);
  ASSERT_TRUE(FillStreamBuffer(d->video));
  ASSERT_TRUE(d->seekable);
  EXPECT_GE(SeekDemuxer(d.get(), SeekAbsolute, 0, 1.0), 0.0);
  EXPECT_EQ(mms.seekIncarnation, 5);
  EXPECT_EQ(mms.seekSeconds, 1);
  ASSERT_TRUE(d->video->current);
  EXPECT_TRUE(d->video->flags & 1);
  const Tdemux_packet* first = d->video->current;
  std::vector<QByteArray> got{QByteArray(reinterpret_cast<const char*>(first->buffer), first->len)};
  for (const TDrainedPacket& p : DrainPackets(d->video)) got.push_back(p.bytes);
  TBytesDemuxer local = OpenDemuxerBytes(m->wmv, OpenAsfDemuxer);
  const std::vector<TDrainedPacket> all = DrainPackets(local->video);
  const auto at = std::find_if(all.begin(), all.end(), [&](const TDrainedPacket& p) { return p.bytes == got[0]; });
  ASSERT_NE(at, all.end());
  EXPECT_GE(at->pos, m->moviStart + TTcpMms::kResumePacket * std::int64_t(m->packetSize));
  ASSERT_EQ(std::size_t(all.end() - at), got.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], at[std::ptrdiff_t(i)].bytes) << i;
}
