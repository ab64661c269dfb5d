// MMS over TCP: the command protocol on port 1755. Commands go out in a fixed frame; the server
// answers with commands, header packets and media packets of the current play incarnation.
#include "demux/asf/AsfDemuxer.h"
#include "demux/asf/AsfGuids.h"
#include "demux/net/AsfStreaming.h"
#include "demux/net/NetConnect.h"
#include "demux/net/NetUrl.h"
#include "demux/common/StreamReaders.h"
#include <QString>
#include <QUuid>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Stands at offset 4 of a command frame in both directions and tells commands from packets.
constexpr std::uint32_t kCommandMark = 0xB00BFACE;
constexpr std::uint32_t kDefaultPort = 1755;
constexpr std::uint32_t kMaxStreamIds = 20;
// Any address of the form \\address\TCP\port, 24 characters with the two leading ones.
constexpr char16_t kTransport[] = u"\x02\x00\\\\192.168.0.1\\TCP\\1037";

// These are the low 16 bits of the command word. sendCommand sets the upper half and
// receiveMessage masks it off.
enum : std::uint32_t {
  kConnect = 0x01,
  kTransportInfo = 0x02,
  kOpenFile = 0x05,
  kStartPlaying = 0x07,
  kReadHeader = 0x15,
  kPing = 0x1B,
  kEndOfStream = 0x1E,
  kStreamChange = 0x21,
  kStreamSelect = 0x33,
};

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// Writes low byte first whatever the host's byte order, and ends with a zero character: "ab"
// becomes 61 00 62 00 00 00.
std::vector<std::uint8_t> utf16z(const std::u16string& text) {
  std::vector<std::uint8_t> b((text.size() + 1) * 2, 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    b[2 * i] = std::uint8_t(text[i]);
    b[2 * i + 1] = std::uint8_t(text[i] >> 8);
  }
  return b;
}

// The frame is 48 bytes plus the data, padded with zeros to a multiple of 8. Ten data bytes become
// 16 and the frame 64: the length at offset 8 is 48, counted from offset 16, and the same length
// in units of 8 is 6 at offset 16. At offset 32 stands 4, counted from offset 32.
bool sendCommand(Tdemuxer* d, std::uint32_t command, std::uint32_t arg1, std::uint32_t arg2,
                 const std::vector<std::uint8_t>& data = {}) {
  const std::uint32_t padded = std::uint32_t((data.size() + 7) / 8 * 8);
  std::vector<std::uint8_t> m(48 + padded, 0);
  put32(m, 0, 1);
  put32(m, 4, kCommandMark);
  put32(m, 8, padded + 32);
  std::memcpy(m.data() + 12, "MMS ", 4);
  put32(m, 16, padded / 8 + 4);
  put32(m, 20, std::uint32_t(d->seq_num++));
  put32(m, 32, padded / 8 + 2);
  put32(m, 36, 0x00030000 | command);
  put32(m, 40, arg1);
  put32(m, 44, arg2);
  if (!data.empty()) std::memcpy(m.data() + 48, data.data(), data.size());
  return SendAll(d->sockhan, m.data(), m.size());
}

// The field command is set only for a Command, and incarnation only for packets.
struct TMmsMessage {
  enum TKind { Header, Media, Command } kind = Command;
  std::uint8_t incarnation = 0;
  std::uint32_t command = 0;
  std::vector<std::uint8_t> data;  // a packet's bytes, or what follows a command's length
};

// The first 8 bytes decide what follows. In a packet, byte 4 is the kind and the word at 6 the
// length including these 8 bytes; in a command, bytes 4 to 7 are the mark. The previous
// incarnation is accepted as well, so that packets still under way after a seek are read whole and
// the stream stays aligned.
bool receiveMessage(Tdemuxer* d, TMmsMessage& m) {
  const Tasf_priv* p = AsfPriv(d);
  std::uint8_t pre[8];
  if (!ReceiveAll(d->sockhan, pre, 8)) return false;
  const std::uint8_t kind = pre[4];
  if (kind == 2 || kind == std::uint8_t(p->incarnation) || kind == std::uint8_t(p->prev_incarnation)) {
    const std::int32_t len = std::int32_t(ReadWordLE(pre + 6)) - 8;
    if (len < 0) return false;
    m.kind = kind == 2 ? TMmsMessage::Header : TMmsMessage::Media;
    m.incarnation = kind;
    m.data.resize(std::size_t(len));
    return ReceiveAll(d->sockhan, m.data.data(), m.data.size());
  }
  if (ReadDwordLE(pre + 4) != kCommandMark) return false;
  std::uint8_t length[4];
  if (!ReceiveAll(d->sockhan, length, 4)) return false;
  // The length counts from offset 16, and the four bytes before that are still unread, hence the 4
  // added: a 64-byte frame states 48 and leaves 52. At least 28 are needed to reach the command
  // word at 24, and the upper bound limits the allocation.
  const std::uint64_t follow = std::uint64_t(ReadDwordLE(length)) + 4;
  if (follow > std::uint64_t(MmsMaxMessage) || follow < 28) return false;
  m.kind = TMmsMessage::Command;
  m.data.resize(std::size_t(follow));
  if (!ReceiveAll(d->sockhan, m.data.data(), m.data.size())) return false;
  m.command = ReadDwordLE(m.data.data() + 24) & 0xFFFF;
  return true;
}

// Receives until a message other than a ping, answering the pings.
bool waitForAnswer(Tdemuxer* d) {
  for (;;) {
    TMmsMessage m;
    if (!receiveMessage(d, m)) return false;
    if (m.kind != TMmsMessage::Command || m.command != kPing) return true;
    if (!sendCommand(d, kPing, 0, 0)) return false;
  }
}

// The header packets, collected until they end with the data object's two reserved bytes.
bool readHeader(Tdemuxer* d, std::vector<std::uint8_t>& header) {
  for (;;) {
    TMmsMessage m;
    if (!receiveMessage(d, m)) return false;
    if (m.kind == TMmsMessage::Command) {
      if (m.command == kPing && !sendCommand(d, kPing, 0, 0)) return false;
      // Other commands are passed over while the header is on its way.
      continue;
    }
    if (m.kind != TMmsMessage::Header) continue;
    if (header.size() + m.data.size() > std::size_t(MmsHeaderBuffer)) return false;
    header.insert(header.end(), m.data.begin(), m.data.end());
    if (header.size() >= 2 && header[header.size() - 2] == 1 && header.back() == 1) return true;
  }
}

// The packet length and the stream numbers of the header's objects.
std::uint32_t walkHeader(Tdemuxer* d, const std::vector<std::uint8_t>& h) {
  std::uint32_t packetLength = 0;
  // Starts from zero so that a restart does not add to the numbers of an earlier header.
  d->num_stream_ids = 0;
  AsfForEachHeaderObject(h.data(), h.size(), [&](const std::uint8_t* o, std::size_t avail) {
    if (asf::IsGuid(o, asf::FileProperties) && avail >= 96) packetLength = ReadDwordLE(o + 92);
    if (asf::IsGuid(o, asf::StreamProperties) && avail >= 74 && std::uint32_t(d->num_stream_ids) < kMaxStreamIds)
      d->stream_ids[d->num_stream_ids++] = std::int32_t(ReadWordLE(o + 72) & 0x7F);
  });
  return packetLength;
}

std::uint32_t firstStreamArgument(const Tdemuxer* d) {
  // The stream number fills the upper half and the lower is all ones: stream 2 gives 0x2FFFF.
  // Without any known stream, 1 is assumed.
  return std::uint32_t(d->num_stream_ids > 0 ? d->stream_ids[0] : 1) * 65536 + 0xFFFF;
}

bool startPlaying(Tdemuxer* d, std::uint8_t incarnation, std::int64_t seconds, std::int32_t packets) {
  std::vector<std::uint8_t> data(24, 0);
  for (int i = 0; i < 8; ++i) data[std::size_t(i)] = std::uint8_t(std::uint64_t(seconds) >> (8 * i));
  std::memset(data.data() + 8, 0xFF, 8);
  put32(data, 16, std::uint32_t(packets));
  // Media packets carry this number back, which lets AsfMmstRead tell them from those sent before
  // a seek.
  data[20] = incarnation;
  return sendCommand(d, kStartPlaying, 1, firstStreamArgument(d), data);
}

// Runs the handshake in its fixed order: connect, transport, open, header, stream selection, play.
// Replies are awaited before the next command goes out. A failure may return with the socket open,
// and AsfMmstStart closes it.
std::int32_t mmstStart(Tdemuxer* d) {
  Tstreaming_ctrl* ctrl = d->streaming_ctrl;
  const TURL* url = ctrl->url;
  CloseSocket(d->sockhan);
  if (url->_file.size() < 2) return -1;
  const std::string path = url->_file.substr(1);
  const std::int32_t s = ConnectTcp(url->hostname.c_str(), url->port ? url->port : kDefaultPort);
  if (s < 0) return s;
  d->sockhan = s;
  Tasf_priv* p = AsfEnsurePriv(d);
  d->seq_num = 0;
  // Must be set before the first receive, which compares packet kinds with both numbers.
  p->prev_incarnation = 3;
  p->incarnation = 4;

  const QString hello = QStringLiteral("\034\003NSPlayer/7.0.0.1956; %1; Host: %2")
                            .arg(QUuid::createUuid().toString(QUuid::WithBraces).toUpper(),
                                 QString::fromStdString(url->hostname));
  TMmsMessage answer;
  if (!sendCommand(d, kConnect, 0, 0x0004000B, utf16z(hello.toStdU16String())) || !receiveMessage(d, answer)) return -1;
  std::vector<std::uint8_t> transport(8, 0);
  // The length is given explicitly because the second character is zero and would otherwise end
  // the string.
  const std::vector<std::uint8_t> text = utf16z(std::u16string(kTransport, 24));
  transport.insert(transport.end(), text.begin(), text.end());
  if (!sendCommand(d, kTransportInfo, 0, 0, transport) || !receiveMessage(d, answer)) return -1;
  std::vector<std::uint8_t> open(8, 0);
  const std::vector<std::uint8_t> name = utf16z(QString::fromStdString(path).toStdU16String());
  open.insert(open.end(), name.begin(), name.end());
  if (!sendCommand(d, kOpenFile, 0, 0, open) || !waitForAnswer(d)) return -1;
  std::vector<std::uint8_t> header(40, 0);
  header[32] = 2;
  if (!sendCommand(d, kReadHeader, 1, 0, header)) return -1;

  std::vector<std::uint8_t> asfHeader;
  if (!readHeader(d, asfHeader)) return -1;
  // The collected header becomes the first data AsfMmstRead delivers, ahead of the media packets.
  SetStreamingBuffer(ctrl, asfHeader.data(), asfHeader.size());
  const std::uint32_t packetLength = walkHeader(d, asfHeader);
  if (packetLength == 0 || packetLength > std::uint32_t(MmsMaxMessage)) return -1;

  const std::int32_t n = std::max(d->num_stream_ids, 1);
  // The first stream travels in the command's second argument, and each further one takes six
  // bytes after two leading zeros. Three streams need 14 bytes, with entries at 2 and 8. Counting
  // at least one stream keeps the size positive.
  std::vector<std::uint8_t> select(std::size_t(n * 6 - 4), 0);
  for (std::int32_t i = 1; i < d->num_stream_ids; ++i) {
    const std::size_t at = std::size_t((i - 1) * 6 + 2);
    select[at] = select[at + 1] = 0xFF;
    select[at + 2] = std::uint8_t(d->stream_ids[i]);
  }
  if (!sendCommand(d, kStreamSelect, std::uint32_t(d->num_stream_ids), firstStreamArgument(d), select) ||
      !waitForAnswer(d))
    return -1;
  if (!startPlaying(d, std::uint8_t(p->incarnation), 0, 0)) return -1;
  ctrl->streaming_read = AsfMmstRead;
  ctrl->streaming_seek = AsfMmstSeek;
  ctrl->buffering = 1;
  p->packetsize = std::int32_t(packetLength);
  return 0;
}
}  // namespace

std::int32_t AsfMmstStart(Tdemuxer* d) {
  if (!d || !d->streaming_ctrl || !d->streaming_ctrl->url) return -1;
  const std::int32_t r = mmstStart(d);
  if (r != 0) CloseSocket(d->sockhan);
  return r;
}

// Copies out of the streaming buffer and refills it one packet at a time, so what a call does not
// take waits for the next. A lost connection gives the bytes already copied, or -1 when there are
// none.
std::int32_t AsfMmstRead(Tdemuxer* d, void* buffer, std::int32_t count, Tstreaming_ctrl* ctrl) {
  Tasf_priv* p = AsfPriv(d);
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t done = 0;
  while (done < count) {
    if (ctrl->buffer && ctrl->buffer_pos < ctrl->buffer_size) {
      const std::uint32_t n = std::min<std::uint32_t>(ctrl->buffer_size - ctrl->buffer_pos, std::uint32_t(count - done));
      std::memcpy(out + done, ctrl->buffer + ctrl->buffer_pos, n);
      ctrl->buffer_pos += n;
      done += std::int32_t(n);
      if (ctrl->buffer_pos >= ctrl->buffer_size) SetStreamingBuffer(ctrl, nullptr, 0);
      continue;
    }
    // Tested only once the buffer is empty, so the last packet is still delivered.
    if (p->eos) return done;
    TMmsMessage m;
    if (!receiveMessage(d, m)) return done ? done : -1;
    if (m.kind == TMmsMessage::Media) {
      // Packets sent before the last seek belong to the old incarnation.
      if (m.incarnation != std::uint8_t(p->incarnation)) continue;
      // Padded with zero bytes to the packet size, or cut to it.
      m.data.resize(std::size_t(std::max(p->packetsize, 0)), 0);
      SetStreamingBuffer(ctrl, m.data.data(), m.data.size());
    } else if (m.kind == TMmsMessage::Command) {
      switch (m.command) {
        case kOpenFile: break;
        case kPing:
          if (!sendCommand(d, kPing, 0, 0)) return -1;
          break;
        case kEndOfStream:
          // The message names the incarnation that ended. One from before a seek must not mark the
          // new playback as finished, though the read returns in either case.
          if (m.data.size() >= 36 && ReadDwordLE(m.data.data() + 32) == std::uint32_t(p->incarnation)) p->eos = true;
          return done;
        case kStreamChange: return done;
        default: return -1;
      }
    }
  }
  return done;
}

// The byte position is not used: the target comes from seek_time and seek_packets, which must be
// set beforehand. The connection stays, and a new incarnation separates the new packets from the
// old.
std::int32_t AsfMmstSeek(Tdemuxer* d, std::int64_t, Tstreaming_ctrl* ctrl) {
  Tasf_priv* p = AsfPriv(d);
  p->eos = false;
  p->prev_incarnation = p->incarnation;
  // Wraps within a byte. 0xCE is skipped as well as 2, since it is the first byte of the command
  // mark and receiveMessage would take commands for media packets: 0xCD is followed by 0xCF.
  p->incarnation = (p->incarnation + 1) & 0xFF;
  // 2 marks header packets: never an incarnation.
  if (p->incarnation == 2 || p->incarnation == 0xCE) p->incarnation = (p->incarnation + 1) & 0xFF;
  SetStreamingBuffer(ctrl, nullptr, 0);
  // Rounds to whole seconds, so 12.5 becomes 13; the clamp keeps the value within the integer's
  // range.
  const std::int64_t seconds = std::llround(std::clamp(p->seek_time, 0.0, 9.0e15));
  return startPlaying(d, std::uint8_t(p->incarnation), seconds, p->seek_packets) ? 0 : -1;
}
