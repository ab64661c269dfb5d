// MMS over HTTP: a first request reads the header chunks and chooses the streams for the
// bandwidth, a second one plays them as "$H"/"$D" chunks; plain ASF files and redirector lists
// are read as they arrive. Redirects are followed a bounded number of times.
#include "demux/asf/AsfDemuxer.h"
#include "demux/asf/AsfGuids.h"
#include "demux/common/StreamReaders.h"
#include "demux/net/AsfStreaming.h"
#include "demux/net/HttpMessage.h"
#include "demux/net/NetConnect.h"
#include "demux/net/NetUrl.h"
#include <QUuid>
#include <algorithm>
#include <cstring>
#include <limits>
#include <strings.h>

namespace {
// Chunk types as little-endian words of the two bytes that open a chunk: '$' is 0x24 and 'H' is
// 0x48, so "$H" reads as 0x4824 and "$E" as 0x4524.
constexpr std::uint16_t kHeaderChunk = 0x4824, kDataChunk = 0x4424, kClearChunk = 0x4324, kEndChunk = 0x4524;
constexpr std::int32_t kReadSize = 4096;
constexpr std::size_t kMaxFeatures = 63;
constexpr std::int32_t kMaxHeaderObjects = 256;
// The header chunks collected at most: the whole header object and the data object's head.
constexpr std::size_t kMaxHeaderBytes = 16 * 1024 * 1024;

// What a response turned out to be, kept in streaming_type. Failure is -1, so no value here may be
// negative.
enum : std::int32_t { kUnknown = 0, kLive = 1, kPrerecorded = 2, kRedirector = 3, kPlainAsf = 4, kAuth = 5, kMoved = 6 };

struct THttpFree {
  void operator()(THttpMessage* m) const { HttpFree(m); }
};
using THttpPtr = std::unique_ptr<THttpMessage, THttpFree>;

// AsfHttpStart puts the negotiation state into ctrl->data. AsfHttpRequest also copes with it being
// null.
Tasf_streaming_ctrl* negotiation(Tstreaming_ctrl* ctrl) { return static_cast<Tasf_streaming_ctrl*>(ctrl->data); }
// Stored as data_free: data is a void pointer, and the delete needs the real type to run the
// destructor of its stream lists.
void freeNegotiation(void* data) { delete static_cast<Tasf_streaming_ctrl*>(data); }

std::uint32_t defaultPort(const TURL* url) { return url->protocol == "http_proxy" ? 8080 : 80; }

// Exactly len bytes through the buffered bytes and the socket; false when they end first.
bool readRaw(Tdemuxer* d, Tstreaming_ctrl* ctrl, void* buffer, std::int32_t len) {
  // An empty payload counts as success without touching the socket.
  return len <= 0 || SocketStreamingRead(d, buffer, len, ctrl) == len;
}

bool contains(const std::vector<std::int32_t>& list, std::int32_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Connects to the URL's host (its port, or the scheme's default), sends the request with the
// extra lines, and reads the response header.
THttpPtr exchange(Tdemuxer* d, Tstreaming_ctrl* ctrl, const std::vector<std::string>& extra, std::int32_t& error) {
  CloseSocket(d->sockhan);
  TURL* url = ctrl->url;
  const std::uint32_t port = url->port;
  // AsfHttpRequest prints url->port in its Host line, so the default is filled in just while the
  // request is built and the socket connected. The URL gets its own value back before any return:
  // port 0 sends "Host: name:80" and is 0 again afterwards.
  if (!url->port) url->port = defaultPort(url);
  THttpPtr request(AsfHttpRequest(ctrl));
  const std::int32_t s = ConnectTcp(url->hostname.c_str(), url->port);
  url->port = port;
  error = -1;
  if (!request) return nullptr;
  if (s < 0) {
    // A connect failure keeps ConnectTcp's own code; the other failures report -1.
    error = s;
    return nullptr;
  }
  d->sockhan = s;
  for (const std::string& line : extra) HttpSetField(request.get(), line);
  const std::string* text = HttpBuildRequest(request.get());
  if (!SendAll(d->sockhan, text->data(), text->size())) {
    CloseSocket(d->sockhan);
    return nullptr;
  }
  THttpPtr response(HttpNew());
  char buffer[kReadSize];
  // A read may bring body bytes along with the end of the header. They stay in the response as
  // Body, and the caller has to hand them to SetStreamingBuffer or they are lost to the stream.
  // The size limit in HttpAppendResponse ends the loop for a header that never finishes.
  while (HttpHeaderComplete(response.get()) != 1) {
    const std::int32_t n = ReceiveSome(d->sockhan, buffer, kReadSize);
    if (n <= 0 || HttpAppendResponse(response.get(), buffer, n) < 0) {
      CloseSocket(d->sockhan);
      return nullptr;
    }
  }
  if (HttpParseResponse(response.get()) != 0) {
    CloseSocket(d->sockhan);
    return nullptr;
  }
  // On success the socket stays open, because the rest of the body is still to be read from it.
  return response;
}

// A redirect leads only to the schemes this transport speaks.
bool followable(const char* location) {
  if (!location) return false;
  for (const char* scheme : {"http://", "mms://", "mmsh://"})
    if (strncasecmp(location, scheme, std::strlen(scheme)) == 0) return true;
  return false;
}

std::string featuresOf(THttpMessage* response) {
  // The search position lives in the message, so no other field may be looked up inside this loop.
  // Each line is split at its commas: no-cache, features="broadcast,playlist" gives the item
  // no-cache, then one starting with features= at position 10.
  for (const char* pragma = HttpGetField(response, "Pragma"); pragma; pragma = HttpGetNextField(response)) {
    std::string items = pragma;
    for (std::size_t at = 0; at < items.size();) {
      while (at < items.size() && (items[at] == ' ' || items[at] == ',')) ++at;
      const std::size_t end = items.find(',', at);
      std::string item = items.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (item.compare(0, 9, "features=") == 0) {
        std::string value = item.substr(9);
        // A quoted list keeps its commas inside the quotes.
        if (!value.empty() && value[0] == '"') {
          // The quote stands 9 characters after the item's start, so the list begins at at + 10.
          // The search runs over the whole line, since the item was already cut at the first comma
          // inside the quotes. Without a closing quote the rest of the line is taken.
          const std::size_t close = items.find('"', at + 10);
          value = items.substr(at + 10, close == std::string::npos ? std::string::npos : close - at - 10);
        }
        return value.substr(0, kMaxFeatures);
      }
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  return {};
}
}  // namespace

// Builds the request from the URL and the state of the negotiation, so the same code makes the
// first request and the one that plays. The caller owns the result. It is null when a proxy URL
// carries no usable target.
THttpMessage* AsfHttpRequest(Tstreaming_ctrl* ctrl) {
  const TURL* url = ctrl->url;
  Tasf_streaming_ctrl* net = negotiation(ctrl);
  THttpPtr m(HttpNew());
  HttpSetField(m.get(), "Accept: */*");
  HttpSetField(m.get(), "User-Agent: NSPlayer/4.1.0.3856");
  if (url->username) HttpAddBasicAuth(m.get(), *url->username, url->password.value_or(""));
  char line[512];
  if (url->protocol == "http_proxy") {
    TURL* target = UrlNew(url->_file.size() > 1 ? url->_file.c_str() + 1 : nullptr);
    if (!target) return nullptr;
    HttpSetUri(m.get(), target->url);
    std::snprintf(line, sizeof line, "Host: %.220s:%u", target->hostname.c_str(), target->port ? target->port : 80u);
    UrlFree(target);
  } else {
    HttpSetUri(m.get(), url->_file);
    std::snprintf(line, sizeof line, "Host: %.220s:%u", url->hostname.c_str(), url->port);
  }
  HttpSetField(m.get(), line);
  HttpSetField(m.get(), "Pragma: xClientGUID=" + QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString());
  // The request-context is the number of the request within the negotiation: 1 asks for the
  // header, 2 plays.
  std::snprintf(line, sizeof line,
                "Pragma: no-cache,rate=1.000000,stream-time=0,stream-offset=%u:%u,request-context=%d,max-duration=%u", 0u,
                0u, net ? net->request : 1, 0u);
  HttpSetField(m.get(), line);
  // streaming_type is set from a response, so these lines are added only after the server has been
  // found to send chunks and AsfHttpParseHeader has chosen the streams.
  if (net && (net->streaming_type == kLive || net->streaming_type == kPrerecorded)) {
    HttpSetField(m.get(), "Pragma: xPlayStrm=1");
    std::string entries = "Pragma: stream-switch-entry=";
    int count = 0;
    // A stream that was not chosen has id -1, which is in neither list, so it is left out of the
    // entries and the count. Audio 1 and video 2 give "ffff:1:0 ffff:2:0 " and a count of 2.
    for (const auto& [id, list] : {std::pair{net->audio_id, &net->audio_streams}, std::pair{net->video_id, &net->video_streams}})
      if (contains(*list, id)) {
        std::snprintf(line, sizeof line, "ffff:%d:%d ", id, 0);
        entries += line;
        ++count;
      }
    HttpSetField(m.get(), entries);
    HttpSetField(m.get(), "Pragma: stream-switch-count=" + std::to_string(count));
  }
  return m.release();
}

// Decides how the body is to be read. The content type is compared exactly, case and parameters
// included. Chunked types are settled by their name alone; for the rest the body's first bytes can
// outweigh the name.
std::int32_t AsfHttpStreamingType(const char* contentType, const std::string& features, const char* body,
                                  std::int32_t bodySize) {
  if (!contentType) return kUnknown;
  const std::string type = contentType;
  for (const char* t : {"application/octet-stream", "application/vnd.ms.wms-hdr.asfv1", "application/x-mms-framed",
                        "video/x-ms-asf"})
    if (type == t) return features.find("broadcast") != std::string::npos ? kLive : kPrerecorded;
  // The body here is only what arrived together with the header. With 24 bytes or fewer the
  // content type alone decides.
  if (bodySize <= 24) {
    for (const char* t : {"audio/x-ms-wax", "audio/x-ms-wma", "video/x-ms-afs", "video/x-ms-wvx", "video/x-ms-wmv",
                          "video/x-ms-wma"})
      if (type == t) return kRedirector;
    return type == "text/plain" ? kPlainAsf : kUnknown;
  }
  if (body && bodySize >= 4 && ReadDwordLE(reinterpret_cast<const std::uint8_t*>(body)) == 0x75B22630) return kPlainAsf;
  return type == "text/html" ? kUnknown : kRedirector;
}

// Returns the kind of response and leaves it in net->streaming_type too; a failure returns -1 and
// leaves that field as it was. A content type that is not recognised gives kUnknown, which is not
// negative, so the caller has to refuse it separately.
std::int32_t AsfHttpParseResponse(Tdemuxer* d, Tasf_streaming_ctrl* net, THttpMessage* response) {
  if (!response) return -1;
  switch (response->StatusCode) {
    case 200: break;
    case 302: return net->streaming_type = kMoved;
    case 401: return net->streaming_type = kAuth;
    default: return -1;
  }
  const char* contentType = HttpGetField(response, "Content-Type");
  const std::string type = contentType ? contentType : "";
  const char* ranges = HttpGetField(response, "Accept-Ranges");
  const std::string acceptRanges = ranges ? ranges : "";
  const char* length = HttpGetField(response, "Content-Length");
  if (ranges && length && strcasecmp(acceptRanges.c_str(), "BYTES") == 0) {
    d->seekable = true;
    char* end = nullptr;
    const long long v = std::strtoll(length, &end, 10);
    // A length that is no positive number becomes 0, and AsfHttpSeek refuses to seek then.
    d->content_length = end && end != length && v > 0 ? v : 0;
  }
  const std::string features = featuresOf(response);
  return net->streaming_type = AsfHttpStreamingType(contentType ? type.c_str() : nullptr, features, response->Body,
                                                    response->BodySize);
}

// Video is chosen first, from what the cheapest audio stream leaves over, and audio then gets the
// rest. With bandwidth 300000, audio at 32000 and 64000 and video at 100000 and 250000, the room
// is 268000: video takes 250000, and of the remaining 50000 audio takes 32000. An id of -1 means
// that nothing fitted.
void AsfChooseStreams(const std::vector<TAsfRate>& audio, const std::vector<TAsfRate>& video, std::uint32_t bandwidth,
                      std::int32_t& audioId, std::int32_t& videoId) {
  // A bandwidth of 0 means no limit.
  const std::uint64_t limit = bandwidth ? bandwidth : std::numeric_limits<std::uint32_t>::max();
  std::uint64_t lowestAudio = 0;
  for (std::size_t i = 0; i < audio.size(); ++i)
    if (i == 0 || audio[i].rate < lowestAudio) lowestAudio = audio[i].rate;
  auto best = [](const std::vector<TAsfRate>& list, std::int64_t room, std::uint32_t& rate) {
    std::int32_t id = -1;
    // The highest rate that fits wins, and the first of equal ones. Testing id as well lets a
    // stream of rate 0 be chosen, which is the rate of a stream the header gives no bitrate for.
    for (const TAsfRate& s : list)
      if (std::int64_t(s.rate) <= room && (id < 0 || s.rate > rate)) {
        id = s.stream;
        rate = s.rate;
      }
    return id;
  };
  std::uint32_t videoRate = 0, audioRate = 0;
  // Signed, because the cheapest audio may exceed the limit. When no video fits beside audio,
  // video gets the whole limit, possibly leaving audio without a stream.
  std::int64_t room = std::int64_t(limit) - std::int64_t(lowestAudio);
  std::uint32_t probe = 0;
  if (best(video, room, probe) < 0) room = std::int64_t(limit);
  videoId = best(video, room, videoRate);
  audioId = best(audio, std::int64_t(limit) - videoRate, audioRate);
}

// Runs between the two requests. It gathers the ASF header from one or more "$H" chunks, then
// takes the packet size, the prebuffer size and the stream choice from it for the second request
// and for AsfHttpChunkRead.
std::int32_t AsfHttpParseHeader(Tdemuxer* d, Tstreaming_ctrl* ctrl) {
  Tasf_priv* p = AsfEnsurePriv(d);
  Tasf_streaming_ctrl* net = negotiation(ctrl);
  std::vector<std::uint8_t> header;
  std::uint64_t headerSize = 0;
  do {
    std::uint8_t chunk[12];
    if (!readRaw(d, ctrl, chunk, 12)) return -1;
    // The size stands at offset 2 and again at 10, and both must agree. It counts 8 of the 12 head
    // bytes, so a size of 508 announces 500 bytes of payload.
    const std::uint32_t size = ReadWordLE(chunk + 2);
    if (size < 8 || size != ReadWordLE(chunk + 10) || ReadWordLE(chunk) != kHeaderChunk) return -1;
    const std::size_t at = header.size();
    header.resize(at + size - 8);
    if (!readRaw(d, ctrl, header.data() + at, std::int32_t(size - 8))) return -1;
    // The first chunk must hold the 30-byte head of the header object: its size at offset 16 tells
    // how much to collect, and the object count is at 24.
    if (at == 0) {
      if (header.size() < 30) return -1;
      std::memcpy(p->header, header.data(), 30);
      headerSize = ReadQwordLE(header.data() + 16);
      if (ReadDwordLE(header.data() + 24) > std::uint32_t(kMaxHeaderObjects)) return -1;
    }
    if (header.size() > kMaxHeaderBytes) return -1;
  } while (header.size() < headerSize);

  std::vector<TAsfRate> audio, video;
  std::uint32_t maxBitrate = 0, preroll = 0;
  // The last chunk may reach past the header object, and those bytes must not be walked as header
  // objects.
  AsfForEachHeaderObject(header.data(), std::size_t(std::min<std::uint64_t>(header.size(), headerSize)),
                         [&](const std::uint8_t* o, std::size_t avail) {
    const std::uint8_t* data = o + asf::ObjectHeaderSize;
    if (asf::IsGuid(o, asf::FileProperties) && avail >= 104) {
      p->packetsize = std::int32_t(ReadDwordLE(data + 72));
      maxBitrate = ReadDwordLE(data + 76);
      preroll = std::uint32_t(ReadQwordLE(data + 56));
    } else if (asf::IsGuid(o, asf::StreamProperties) && avail >= 74) {
      const std::int32_t stream = std::int32_t(ReadWordLE(data + 48) & 0x7F);
      if (ReadDwordLE(data) == asf::VideoMediaType) video.push_back({stream, 0});
      if (ReadDwordLE(data) == asf::AudioMediaType) audio.push_back({stream, 0});
    } else if (asf::IsGuid(o, asf::StreamBitrateProperties) && avail >= 26) {
      const std::uint32_t count = ReadWordLE(data);
      // The object's 24-byte head and the count take 26 bytes and each record 6, so 38 available
      // bytes admit two records however large the count is.
      for (std::uint32_t i = 0; i < count && 26 + 6 * (i + 1) <= avail; ++i) {
        const std::int32_t stream = std::int32_t(ReadWordLE(data + 2 + 6 * i) & 0x7F);
        const std::uint32_t rate = ReadDwordLE(data + 4 + 6 * i);
        for (auto* list : {&audio, &video})
          for (TAsfRate& s : *list)
            if (s.stream == stream) s.rate = rate;
      }
    }
  });
  // Milliseconds times bits per second, divided by 8000, gives bytes: 3000 ms at 300000 bit/s need
  // 112500. The product is formed in 64 bits and capped to fit the field.
  ctrl->prebuffer_size = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(preroll) * maxBitrate / 8000, 0xFFFFFFFFu));
  net->audio_streams.clear();
  net->video_streams.clear();
  for (const TAsfRate& s : audio) net->audio_streams.push_back(s.stream);
  for (const TAsfRate& s : video) net->video_streams.push_back(s.stream);
  AsfChooseStreams(audio, video, ctrl->bandwidth, net->audio_id, net->video_id);
  if (net->audio_id < 0 && net->video_id < 0) return -1;
  return 0;
}

// Turns the chunks into a continuous ASF byte stream. chunk_left and pad_left carry over between
// calls, so a read may stop anywhere within a chunk. The end of the connection at a chunk boundary
// gives a short count; within a payload it gives -1.
std::int32_t AsfHttpChunkRead(Tdemuxer* d, void* buffer, std::int32_t count, Tstreaming_ctrl* ctrl) {
  Tasf_priv* p = AsfPriv(d);
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t done = 0;
  while (done < count) {
    if (p->chunk_left > 0) {
      const std::int32_t n = std::min(p->chunk_left, count - done);
      if (!readRaw(d, ctrl, out + done, n)) return -1;
      p->chunk_left -= n;
      done += n;
      continue;
    }
    if (p->pad_left > 0) {
      // The demuxer expects packets of one size, so a shorter payload is followed by zeros: 1000
      // bytes with a packetsize of 1400 get 400.
      const std::int32_t n = std::min(p->pad_left, count - done);
      std::memset(out + done, 0, std::size_t(n));
      p->pad_left -= n;
      done += n;
      continue;
    }
    if (SocketStreamingRead(d, p->chunk_header, 12, ctrl) != 12) return done;
    const std::uint16_t type = std::uint16_t(ReadWordLE(p->chunk_header));
    const std::int32_t size = std::int32_t(ReadWordLE(p->chunk_header + 2));
    // For "$H" and "$D" the size leaves out the chunk's first four bytes, while for the other
    // types it is taken as the whole chunk. A "$D" size of 1008 thus means 1000 bytes of payload.
    const std::int32_t payload = (type == kHeaderChunk || type == kDataChunk ? size + 4 : size) - 12;
    if (payload < 0) return -1;
    if (type == kClearChunk || type == kEndChunk) {
      std::vector<std::uint8_t> dropped(static_cast<std::size_t>(payload));
      if (!readRaw(d, ctrl, dropped.data(), payload)) return done;
      continue;
    }
    if (type == kHeaderChunk) {
      p->chunk_left = payload;
    } else if (type == kDataChunk) {
      // A larger payload would make the padding negative and shift all later packets.
      if (payload > p->packetsize) return -1;
      p->chunk_left = payload;
      p->pad_left = p->packetsize - payload;
    } else {
      return -1;
    }
  }
  return done;
}

std::int32_t AsfHttpStart(Tdemuxer* d) {
  Tstreaming_ctrl* ctrl = d->streaming_ctrl;
  if (!ctrl || !ctrl->url) return -1;
  for (std::int32_t attempt = 0; attempt < AsfHttpMaxAttempts; ++attempt) {
    // Each URL begins a new negotiation, so a redirect starts again with the first request and no
    // streams chosen.
    if (ctrl->data_free) ctrl->data_free(ctrl->data);
    ctrl->data = new Tasf_streaming_ctrl();
    ctrl->data_free = freeNegotiation;
    Tasf_streaming_ctrl* net = negotiation(ctrl);
    bool moved = false;
    for (;;) {
      std::int32_t error = -1;
      THttpPtr response = exchange(d, ctrl, {"Connection: Close"}, error);
      if (!response) return error;
      const std::int32_t type = AsfHttpParseResponse(d, net, response.get());
      if (type < 0) {
        CloseSocket(d->sockhan);
        return -1;
      }
      if (type == kMoved) {
        const char* location = HttpGetField(response.get(), "Location");
        CloseSocket(d->sockhan);
        TURL* next = followable(location) ? UrlNew(location) : nullptr;
        if (!next) return -1;
        // The old URL is released only once the new one has been parsed, so a bad redirect leaves
        // ctrl->url usable.
        if (ctrl->url_free) ctrl->url_free(ctrl->url);
        ctrl->url = next;
        ctrl->url_free = UrlFree;
        moved = true;
        break;
      }
      if (type == kAuth) {
        HttpAuthenticate(response.get(), ctrl->url, nullptr);
        CloseSocket(d->sockhan);
        return -1;
      }
      if (type != kLive && type != kPrerecorded && type != kPlainAsf && type != kRedirector) {
        CloseSocket(d->sockhan);
        return -1;
      }
      // Must come before the header is parsed or a reader installed: both take the buffered bytes
      // first and then go on with the socket.
      SetStreamingBuffer(ctrl, response->Body, std::size_t(std::max(response->BodySize, 0)));
      if ((type == kLive || type == kPrerecorded) && net->request == 1) {
        if (AsfHttpParseHeader(d, ctrl) != 0) {
          CloseSocket(d->sockhan);
          return -1;
        }
        // Going round again makes exchange drop this connection and send the request that plays.
        // With request at 2, the "$H" chunks of its answer are left for AsfHttpChunkRead to
        // deliver.
        net->request = 2;
        continue;
      }
      const bool chunked = type == kLive || type == kPrerecorded;
      ctrl->streaming_read = chunked ? AsfHttpChunkRead : SocketStreamingRead;
      ctrl->streaming_seek = type == kRedirector ? NoStreamingSeek : AsfHttpSeek;
      if (chunked) ctrl->buffering = 1;
      Tasf_priv* p = AsfEnsurePriv(d);
      p->chunk_left = p->pad_left = 0;
      return 0;
    }
    if (!moved) break;
  }
  return -1;
}

// Seeks by opening a new connection for the rest of the file: position 200 of 1000 bytes asks for
// "bytes=200-999". The old connection is closed first, so a failed exchange leaves none.
std::int32_t AsfHttpSeek(Tdemuxer* d, std::int64_t pos, Tstreaming_ctrl* ctrl) {
  if (!ctrl || d->content_length <= 0) return -1;
  std::int32_t error = -1;
  THttpPtr response = exchange(d, ctrl,
                               {"Connection: Close", "Range: bytes=" + std::to_string(pos) + "-" +
                                                         std::to_string(d->content_length - 1)},
                               error);
  // Only 206 confirms the range; a 200 would deliver the file from its start.
  if (!response || response->StatusCode != 206) {
    CloseSocket(d->sockhan);
    return -1;
  }
  SetStreamingBuffer(ctrl, response->Body, std::size_t(std::max(response->BodySize, 0)));
  Tasf_priv* p = AsfPriv(d);
  p->chunk_left = p->pad_left = 0;
  return 0;
}
