/*
 * Opens a radio connection and turns its bytes into a queue of timed blocks. Connect runs on the
 * caller's thread: it sends the request, reads the answer, follows redirects and skips to a
 * matching frame header, and only then starts execute on a thread of its own. That thread reads
 * through ReadStream, which counts audio bytes to know where metadata falls, and the player's side
 * removes blocks with PopFrame. FDataLock guards the queue; FQueueChanged wakes the receiver
 * waiting for room as well as the reader waiting for data.
 */
#include "sources/shoutcast/ShoutcastThread.h"
#include "demux/splitter/SplitterNetStreams.h"
#include <sys/socket.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include "foundation/utils/ZuvUtils.h"
#include "platform/win32/CodePage.h"
#include "sources/shoutcast/Mp3Header.h"
#include "sources/url/MiniTCPIPClient.h"

namespace {
// Tried in this order until one is accepted. The second form leaves out the User-Agent, the third
// also the metadata request, so that it asks for plain audio without titles.
const char* const kRequests[3] = {
    "GET %1 HTTP/1.0\r\nIcy-MetaData:1\r\nUser-Agent: shoutcastsource\r\nHost: %2\r\nAccept: */*\r\nConnection: Keep-Alive\r\n\r\n",
    "GET %1 HTTP/1.0\r\nIcy-MetaData:1\r\nHost: %2\r\nAccept: */*\r\nConnection: Keep-Alive\r\n\r\n",
    "GET %1 HTTP/1.0\r\nHost: %2\r\nAccept: */*\r\nConnection: Keep-Alive\r\n\r\n"};
constexpr char kTitleMarker[] = "StreamTitle='";
constexpr int kTitleMarkerLength = 13;

// "name:" and a number at the start of the line, with or without a blank between.
bool scanHeaderInt(const QString& line, const char* name, std::int32_t& value) {
  return StrScanFormat(line, QLatin1String(name) + QLatin1String("%d"), {&value}) == 1;
}

// The text between the title marker at `at` and the next quote, or nothing.
QString titleAt(const char* data, int len, int at) {
  const int start = at + kTitleMarkerLength;
  const void* quote = start < len ? std::memchr(data + start, '\'', std::size_t(len - start)) : nullptr;
  if (!quote) return {};
  return DecodeDefaultCodePage(QByteArrayView(data + start, static_cast<const char*>(quote) - (data + start)));
}
}  // namespace

// Cuts the port out before the rest is split at the first slash. From "host:8000/live" it takes
// port 8000, leaving "host/live", then host "host" and path "/live". A port that is no number
// counts as 80.
bool SplitShoutcastAddress(const QString& url, TShoutcastAddress& address) {
  if (url.contains(QLatin1String(":\\")) || url.contains(QLatin1String("\\\\"))) return false;
  QString rest = url.trimmed();
  address.port = 80;
  const qsizetype scheme = rest.indexOf(QLatin1String("://"));
  if (scheme >= 0) rest = rest.mid(scheme + 3);
  const qsizetype colon = rest.indexOf(u':');
  if (colon >= 0) {
    const qsizetype slash = rest.indexOf(u'/', colon);
    const qsizetype end = slash < 0 ? rest.size() : slash;
    bool ok = false;
    const int port = rest.mid(colon + 1, end - colon - 1).toInt(&ok);
    address.port = ok ? port : 80;
    rest.remove(colon, end - colon);
  }
  const qsizetype slash = rest.indexOf(u'/');
  address.host = slash < 0 ? rest : rest.left(slash);
  address.path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
  return true;
}

TShoutcastThread::TShoutcastThread() : m_TCPClient(std::make_unique<TMiniTCPIPClient>()) {
  m_TCPClient->ReceiveTimeout = ReceiveTimeoutMs;
}

TShoutcastThread::~TShoutcastThread() {
  Terminate();
  std::lock_guard g(FDataLock);
  FDataQueue.clear();
}

// Reads the header one character at a time, so that nothing beyond the blank line is consumed: the
// audio starts there, and the metadata interval is counted from that byte.
TShoutcastThread::TAnswer TShoutcastThread::readAnswer(std::uint32_t& metaint, QString& location) {
  bool accepted = false, httpOk = false, redirect = false;
  const auto asked = std::chrono::steady_clock::now();
  QByteArray line;
  char previous = 0;
  int lines = 0, bytes = 0;
  const auto examine = [&](const QByteArray& bytesOfLine) {
    const QString original = DecodeDefaultCodePage(bytesOfLine);
    const QString lower = original.toLower();
    std::int32_t value = 0;
    // An ICY status line is accepted by itself. A plain HTTP 200 needs an "icy-br:" line after it,
    // which tells a radio stream from an ordinary page.
    if (lower.contains(QLatin1String("icy 200 ok"))) accepted = true;
    else if (lower.contains(QLatin1String("http/1.0 200 ok")) || lower.contains(QLatin1String("http/1.1 200 ok"))) httpOk = true;
    else if (scanHeaderInt(lower, "icy-br:", value)) {
      m_bitrate = value > 0 ? std::uint32_t(value) * 1000 : 0;
      if (httpOk) accepted = true;
    } else if (scanHeaderInt(lower, "icy-metaint:", value)) metaint = value > 0 ? std::uint32_t(value) : 0;
    if (lower.contains(QLatin1String("http/1.1 302 ")) || lower.contains(QLatin1String("http/1.0 302 "))) redirect = true;
    else if (lower.contains(QLatin1String("icy-description:"))) m_title = lower.mid(16);
    else if (redirect && lower.contains(QLatin1String("location:"))) {
      // The address as sent: paths may be case-sensitive. Only http, and only so many times.
      const QString target = original.mid(9).trimmed();
      // After four redirects a further one is ignored, and the answer then ends as refused; this
      // stops servers that point at each other in a circle.
      if (Redirects < MaxRedirects && target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        ++Redirects;
        location = target;
        return false;
      }
    }
    return true;
  };
  for (;;) {
    char ch = 0;
    if (m_TCPClient->ReadChar(ch) != 1 || ch == 0) break;
    if (++bytes > MaxHeaderBytes) return TAnswer::Refused;
    if (ch == '\r') continue;
    if (ch == '\n') {
      // Carriage returns are skipped without touching previous, so "\r\n\r\n" and "\n\n" both end
      // the header.
      if (previous == '\n') break;
      previous = ch;
      if (++lines > MaxHeaderLines) return TAnswer::Refused;
      if (!examine(line)) return TAnswer::Redirect;
      line.clear();
      continue;
    }
    previous = ch;
    // The rest of an overlong line is still read and counted in bytes, just not kept.
    if (line.size() < MaxHeaderLine) line += ch;
  }
  if (accepted) return TAnswer::Accepted;
  // Silence means no byte and the full time-out used up. A server that closes at once counts as
  // refused, so the next request form still gets its turn.
  if (bytes == 0 && std::chrono::steady_clock::now() - asked >= std::chrono::milliseconds(m_TCPClient->ReceiveTimeout))
    return TAnswer::Silent;
  return TAnswer::Refused;
}

bool TShoutcastThread::Connect(const QString& url) {
  QString address = url;
  std::uint32_t metaint = 0;
  for (;;) {
    TShoutcastAddress a;
    // An address that failed recently is given up at once, without another wait for its time-out.
    if (!SplitShoutcastAddress(address, a) || HttpAddressFailedRecently(address)) return false;
    if (m_TCPClient->Connect(a.host, a.port) != 0) {
      RememberHttpAddressFailed(address);
      return false;
    }
    m_TCPClient->Connected = true;
    TAnswer answer = TAnswer::Refused;
    QString location;
    // Only a refusal moves on to the next form, each on a fresh connection. Acceptance, a redirect
    // or silence ends this loop.
    for (int form = 0; form < 3 && answer == TAnswer::Refused; ++form) {
      if (form > 0) {
        m_TCPClient->Close();
        m_TCPClient->Connect(a.host, a.port);
        m_TCPClient->Connected = true;  // a fresh connection
      }
      // A refused answer may already have set the bit rate or the interval; neither may leak into
      // the next try.
      m_nBytesRead = m_metaint = m_bitrate = 0;
      metaint = 0;
      ++Requests;
      m_TCPClient->WriteStr(EncodeDefaultCodePage(QString::fromLatin1(kRequests[form]).arg(a.path, a.host)).toStdString());
      answer = readAnswer(metaint, location);
    }
    if (answer == TAnswer::Redirect) {
      address = location;
      continue;
    }
    if (answer == TAnswer::Silent) RememberHttpAddressFailed(address);
    // The bit rate is indispensable: the search below compares headers with it, and execute
    // divides by it.
    if (answer != TAnswer::Accepted || m_bitrate == 0) return false;
    break;
  }
  m_metaint = metaint;
  m_nBytesRead = 0;
  m_freq = m_channels = -1;
  bool synced = false;
  TMP3Hdr header;
  // Peeks at four bytes and, without a match, drops one and looks again, for at most 5761 bytes.
  // Comparing the bit rate weeds out audio data that merely looks like a header. The dropped byte
  // goes through ReadStream, so the metadata count stays right.
  for (int i = 0; i < BlockSize; ++i) {
    if (header.ExtractHeader(*m_TCPClient) && header.bitrate == m_bitrate) {
      m_freq = int(header.freq);
      m_channels = header.channels;
      synced = true;
      break;
    }
    char skipped = 0;
    if (ReadStream(&skipped, 1) <= 0) break;
  }
  // Started last, because the new thread uses the interval, counter and bit rate set above without
  // a lock.
  if (synced) FThread = std::thread([this] { execute(); });
  return synced;
}

void TShoutcastThread::parseMetadata(const char* block, int len) {
  const char* found = std::search(block, block + len, kTitleMarker, kTitleMarker + kTitleMarkerLength);
  if (found == block + len) return;
  const QString title = titleAt(block, len, int(found - block));
  // A block without a title, or with an empty one, leaves the previous title standing.
  if (!title.isEmpty()) m_title = title;
}

// A metadata block that slipped into the audio bytes (a block that was not read whole): its
// title is taken, the bytes before its length byte dropped, and the audio after it kept.
int TShoutcastThread::readSlippedMetadata(char* buf, int len, int got) {
  int at = -1;
  for (int p = 0; p + kTitleMarkerLength + 1 <= got; ++p)
    if (std::memcmp(buf + p, kTitleMarker, kTitleMarkerLength) == 0) {
      at = p;
      break;
    }
  if (at < 0) return got;
  const int rest = got - at;
  if (rest >= 39) {
    const void* quote = std::memchr(buf + at + kTitleMarkerLength, '\'', std::size_t(rest - kTitleMarkerLength));
    const int offset = quote ? int(static_cast<const char*>(quote) - (buf + at)) : -1;
    if (offset >= 0 && offset <= rest - 28) {
      const QString title = titleAt(buf, got, at);
      if (!title.isEmpty()) m_title = title;
    }
  }
  // Searches backwards from the marker for the nearest byte below 32, taken as the length byte
  // since printable text lies above that. Without one the whole buffer is passed on as audio.
  int lengthByte = -1;
  for (int p = at - 1; p >= 0; --p)
    if (std::uint8_t(buf[p]) < 32) {
      lengthByte = p;
      break;
    }
  if (lengthByte < 0) return got;
  // The length counts units of 16 bytes. A length byte of 4 at position 100 puts the end at 101 +
  // 64 = 165; of 1000 bytes read, the last 835 move to the front, and the interval count restarts
  // at 835.
  const int blockEnd = lengthByte + 1 + std::uint8_t(buf[lengthByte]) * 16;
  if (blockEnd < got) {
    std::memmove(buf, buf + blockEnd, std::size_t(got - blockEnd));
    m_nBytesRead = std::uint32_t(got - blockEnd);
    return got - blockEnd;
  }
  // The block reaches past this read, so its remainder is taken off the connection and thrown
  // away.
  if (blockEnd > got) {
    std::vector<char> skip(std::size_t(blockEnd - got));
    m_TCPClient->Read(skip.data(), int(skip.size()), MSG_WAITALL);
  }
  // No audio is left in the buffer, and returning 0 would look like the end of the stream to
  // execute, so more is read here.
  const int again = m_TCPClient->Read(buf, len, 0);
  if (again <= 0) return 0;
  m_nBytesRead = std::uint32_t(again);
  return again;
}

int TShoutcastThread::ReadStream(void* buffer, int len) {
  auto* buf = static_cast<char*>(buffer);
  // A read never crosses into a metadata block. With an interval of 8192 and 5761 bytes already
  // counted, the next read is cut to 2431.
  if (m_metaint && m_nBytesRead + std::uint32_t(len) > m_metaint) len = int(m_metaint - m_nBytesRead);
  const int got = m_TCPClient->Read(buf, len, 0);
  if (got <= 0) return 0;
  m_nBytesRead += std::uint32_t(got);
  if (m_metaint && m_nBytesRead == m_metaint) {
    m_nBytesRead = 0;
    std::memset(readbuff, 0, sizeof readbuff);
    std::uint8_t blocks = 0;
    if (m_TCPClient->Read(&blocks, 1, 0) == 1 && blocks != 0) {
      // The block is read whole: a receive may return it in parts.
      const int want = blocks * 16;
      // The length byte is at most 255, and 255 * 16 = 4080 is exactly the size of readbuff.
      if (m_TCPClient->Read(readbuff, want, MSG_WAITALL) == want) parseMetadata(readbuff, want);
    }
    return got;
  }
  return m_metaint ? readSlippedMetadata(buf, len, got) : got;
}

void TShoutcastThread::execute() {
  std::int64_t end = 0;
  while (!FTerminated) {
    std::vector<char> block(BlockSize);
    const int n = ReadStream(block.data(), BlockSize);
    if (n < 1) break;
    block.resize(std::size_t(n));
    const std::int64_t start = end;
    // Time follows from the byte count at a constant bit rate: 5761 bytes at 128000 bit/s last
    // 3600625 units, about 0.36 s. The cast comes first because the product does not fit in 32
    // bits.
    end = start + std::int64_t(n) * 8 * 10000000 / m_bitrate;
    {
      std::unique_lock l(FDataLock);
      // A paused player leaves the queue growing: the receiver waits, and the server's sending
      // backs up in the connection.
      FQueueChanged.wait(l, [&] {
        // The limit must stay above the player's refill span of 12 s, or a refill would wait for a
        // level the queue can't reach.
        return FTerminated || FDataQueue.empty() || FDataQueue.back()->FStart - FDataQueue.front()->FStart < MaxQueuedSpan;
      });
      FDataQueue.push_back(std::make_unique<TMP3Frame>(std::move(block), m_title, start, end));
    }
    FQueueChanged.notify_all();
    if (!m_TCPClient->Connected) break;
  }
  m_TCPClient->Close();
  {
    // Set under the lock, so that a waiter can't test the flag, miss the notification and then
    // sleep.
    std::lock_guard g(FDataLock);
    FEnded = true;
  }
  FQueueChanged.notify_all();
}

// The flag comes first, then both possible waits are broken: the blocked receive and the full
// queue. The socket is closed only after the join, since the thread uses it until then. A second
// call finds nothing to join, which the destructor relies on.
void TShoutcastThread::Terminate() {
  {
    std::lock_guard g(FDataLock);
    FTerminated = true;
  }
  m_TCPClient->Interrupt();
  FQueueChanged.notify_all();
  if (FThread.joinable()) FThread.join();
  m_TCPClient->Close();
}

std::unique_ptr<TMP3Frame> TShoutcastThread::PopFrame() {
  std::unique_ptr<TMP3Frame> frame;
  {
    std::lock_guard g(FDataLock);
    if (FDataQueue.empty()) return nullptr;
    frame = std::move(FDataQueue.front());
    FDataQueue.pop_front();
  }
  // Room in the queue may be what the receiver is waiting for.
  FQueueChanged.notify_all();
  return frame;
}

int TShoutcastThread::QueuedFrameCount() {
  std::lock_guard g(FDataLock);
  return int(FDataQueue.size());
}

std::int64_t TShoutcastThread::BufferedDuration() {
  std::lock_guard g(FDataLock);
  // Measured from start to start, so the last block's own length is left out and a single block
  // counts as 0.
  return FDataQueue.empty() ? 0 : FDataQueue.back()->FStart - FDataQueue.front()->FStart;
}

// Returns no result, so the caller must test again afterwards. The span is worked out in place
// because BufferedDuration would lock FDataLock a second time and hang.
void TShoutcastThread::WaitForBuffered(std::int64_t span, int ms) {
  std::unique_lock l(FDataLock);
  FQueueChanged.wait_for(l, std::chrono::milliseconds(ms), [&] {
    return FTerminated || FEnded || (!FDataQueue.empty() && FDataQueue.back()->FStart - FDataQueue.front()->FStart > span);
  });
}
