#include "sources/url/UrlStreamThread.h"
#include "foundation/options/OptionVariables.h"
#include "sources/url/MiniTCPIPClient.h"
#include "platform/win32/LastError.h"
#include "sources/url/UrlHttpAnswer.h"
#include "foundation/general/NetHelpers.h"
#include <QByteArray>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::int64_t kBlock = 512;
constexpr int kPausedFetchMs = 1;
constexpr int kQuotaWaitMs = 50;
constexpr std::int32_t kZuv2Login = 200, kZuv2Chunk = 201;
bool sendInt(TMiniTCPIPClient& c, std::int32_t v) {
  std::uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
  return c.Write(b, 4, 0) == 4;
}
// The first N bytes of the text's UTF-16LE form, after N = its code units.
bool sendText(TMiniTCPIPClient& c, const QString& text) {
  const std::int32_t n = std::int32_t(text.size());
  return sendInt(c, n) && c.Write(text.utf16(), n, 0) == n;
}
bool readExactly(TMiniTCPIPClient& c, void* buffer, std::int32_t len) {
  auto* p = static_cast<char*>(buffer);
  while (len > 0) {
    const int n = c.Read(p, len, 0);
    if (n <= 0) return false;
    p += n;
    len -= n;
  }
  return true;
}
bool readInt(TMiniTCPIPClient& c, std::int32_t& v) {
  std::uint8_t b[4];
  if (!readExactly(c, b, 4)) return false;
  v = std::int32_t(b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t(b[3]) << 24);
  return true;
}
}  // namespace

QString TURLStreamThread::addressText() const {
  QUrl u;
  u.setScheme(FAddress.kind == TUrlAddress::Ftp ? QStringLiteral("ftp") : FAddress.protocol);
  u.setHost(FAddress.host);
  u.setPort(FAddress.port);
  if (!FAddress.user.isEmpty()) u.setUserName(FAddress.user);
  if (!FAddress.password.isEmpty()) u.setPassword(FAddress.password);
  const QString path = FAddress.kind == TUrlAddress::Ftp ? UnescapeFtpPath(FAddress.path) : FAddress.path;
  // The path is sent as it was written; an ftp path as decoded, escaped again for the transfer.
  return u.toString(QUrl::FullyEncoded) +
         (FAddress.kind == TUrlAddress::Ftp ? QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) : path);
}

TURLStreamThread::TURLStreamThread(const TUrlAddress& address) : FAddress(address), FTempMem(ChunkSize + 100) {
  if (address.kind == TUrlAddress::Zuv2) {
    FTCPIP = std::make_unique<TMiniTCPIPClient>();
    std::int32_t size = 0;
    if (FTCPIP->Connect(address.host, address.port) == 0 && sendInt(*FTCPIP, kZuv2Login) &&
        sendText(*FTCPIP, QStringLiteral("guest")) && sendText(*FTCPIP, Zuv2Login) &&
        sendText(*FTCPIP, address.path.mid(1)) && readInt(*FTCPIP, size) && size > 0)
      FSize = size;
    return;
  }
  if (address.kind == TUrlAddress::Ftp && UnescapeFtpPath(address.path).isEmpty()) return;
  if (!openHttp(0, false)) return;
  if (address.kind == TUrlAddress::Ftp) {
    DWORD high = 0;
    const DWORD low = FtpGetFileSize(FhRequest, &high);
    FSize = std::int64_t(std::uint64_t(high) << 32 | low);
    FRequestLeft = FSize;
  } else {
    std::int64_t length = 0, total = 0;
    UrlAnswerSizes(UrlAnswerHeader(FhRequest), length, total);
    FSize = total > 0 ? total : std::max<std::int64_t>(length, 0);
    FRequestLeft = length;
    FUnsized = FSize <= 0 && UrlAnswerStatus(FhRequest) / 100 == 2;
  }
  if (FSize <= 0 && !FUnsized) closeSession();
}

bool TURLStreamThread::TakeUnsizedTransfer(HINTERNET& session, HINTERNET& request) {
  if (!FUnsized || !FhRequest) return false;
  session = FhSession;
  request = FhRequest;
  FhSession = FhRequest = nullptr;
  FUnsized = false;
  return true;
}

TURLStreamThread::~TURLStreamThread() {
  Terminate();
  if (FThread.joinable()) FThread.join();
  closeSession();
}

void TURLStreamThread::Start(TUrlBlockMap* map, int cacheFile, std::int64_t quota) {
  FIndxMem = map;
  FFile = cacheFile;
  FQuota = std::max<std::int64_t>(quota, 0);
  FThread = std::thread([this] { execute(); });
}

void TURLStreamThread::Terminate() {
  FTerminated = true;
  if (FTCPIP) FTCPIP->Interrupt();  // a receive waiting on the server ends
  if (FhRequest) InternetCancelTransfer(FhRequest);
  std::lock_guard g(FEventLock);
  FEventFile.notify_all();
  FRetryWait.notify_all();
}

bool TURLStreamThread::BlockPresent(std::int64_t block) const { return FIndxMem && FIndxMem->Present(block); }

void TURLStreamThread::SetReadPosition(std::int64_t pos) {
  std::lock_guard g(FcsMemory);
  FReadPosition = pos;
}

std::int64_t TURLStreamThread::ReadPosition() {
  std::lock_guard g(FcsMemory);
  return FReadPosition;
}

void TURLStreamThread::WaitForBlock(std::int64_t block, int ms) {
  std::unique_lock l(FEventLock);
  FWaitedBlock = block;
  FEventFile.wait_for(l, std::chrono::milliseconds(ms),
                      [&] { return BlockPresent(block) || FDone || FError || FTerminated; });
  FWaitedBlock = -1;
}

void TURLStreamThread::signal() {
  std::lock_guard g(FEventLock);
  // A reader is woken when what it waits for is there, or when the download ended.
  if (FWaitedBlock >= 0 && (BlockPresent(FWaitedBlock) || FDone || FError || FTerminated)) FEventFile.notify_all();
}

void TURLStreamThread::markBlocks(std::int64_t from, std::int64_t to) { FIndxMem->Mark(from, to); }

std::int64_t TURLStreamThread::heldBytes() const {
  return FIndxMem->Count() * kBlock + (FPartialEnd >= 0 ? FPartialEnd % kBlock : 0);
}

// A chunk is written from where a block's bytes already run unbroken (a block's start, the end of
// its part held, or the way on of an open transfer): where it stops inside a block, that block's
// bytes so far are held.
void TURLStreamThread::notePartial(std::int64_t stop) {
  if (FPartialEnd >= 0 && BlockPresent(FPartialEnd / kBlock)) FPartialEnd = -1;
  if (stop % kBlock == 0 || stop >= FSize || BlockPresent(stop / kBlock)) return;
  if (FPartialEnd < 0 || FPartialEnd / kBlock != stop / kBlock || stop > FPartialEnd) FPartialEnd = stop;
}

// The blocks from the last one (a partial block included) to the end of its byte and the next
// byte count as present, so the search for missing blocks ends there.
void TURLStreamThread::markEnd() {
  const std::int64_t b = FSize / kBlock;
  FIndxMem->Mark(b, (b / 8 + 2) * 8);
}

bool TURLStreamThread::roomFor(std::int64_t pos) {
  if (FQuota <= 0 || FSize <= FQuota) return true;
  // The window keeps a quarter of the quota behind the play position, for short seeks back.
  const std::int64_t play = FPlayPosition.load(std::memory_order_relaxed);
  const std::int64_t lo = std::max<std::int64_t>(play - FQuota / 4, 0), hi = lo + FQuota;
  // A server without ranges sends from the start: what comes before the window passes through.
  if (pos >= hi || (FRandom && pos + ChunkSize <= lo)) return false;
  if (FIndxMem->Count() * kBlock + ChunkSize <= FQuota) return true;
  dropOutside(lo, hi);
  return FIndxMem->Count() * kBlock + ChunkSize <= FQuota;
}

void TURLStreamThread::dropOutside(std::int64_t lo, std::int64_t hi) {
  const std::int64_t lastWhole = FSize / kBlock;  // the partial last block stays
  const std::int64_t ranges[2][2] = {{0, lo / kBlock}, {(hi + kBlock - 1) / kBlock, lastWhole}};
  std::lock_guard g(FLock);
  for (const auto& r : ranges) {
    if (FPartialEnd >= r[0] * kBlock && FPartialEnd < r[1] * kBlock) FPartialEnd = -1;
    if (r[1] <= r[0] || FIndxMem->Clear(r[0], r[1]) == 0) continue;
    ::fallocate(FFile, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, r[0] * kBlock, (r[1] - r[0]) * kBlock);
  }
}

std::int64_t TURLStreamThread::nextMissingBlock(std::int64_t from) {
  const std::int64_t first = from < FSize ? from / kBlock : FSize / kBlock;
  const std::int64_t count = from < FSize ? (FSize - from) / kBlock + 1 : 2;
  for (std::int64_t b = first; b < first + count; ++b)
    if (!BlockPresent(b)) {
      SetReadPosition(b * kBlock);
      return b * kBlock;
    }
  return -1;
}

bool TURLStreamThread::giveUp() {
  FError = true;
  signal();
  return false;
}

bool TURLStreamThread::backOff() {
  const auto now = std::chrono::steady_clock::now();
  if (++FEmptyTries >= MaxEmptyFetches || now - FLastProgress > std::chrono::milliseconds(ReceiveTimeoutMs.load()))
    return giveUp();
  const int pause = std::min(LastRetryPauseMs, FirstRetryPauseMs << std::min(FEmptyTries - 1, 10));
  std::unique_lock l(FEventLock);
  FRetryWait.wait_for(l, std::chrono::milliseconds(pause), [&] { return bool(FTerminated); });
  return !FTerminated;
}

void TURLStreamThread::execute() {
  FRecvSize = 0;
  FLastProgress = std::chrono::steady_clock::now();
  bool havePosition = true;
  while (!FTerminated) {
    if (FIdle) std::this_thread::sleep_for(std::chrono::milliseconds(kPausedFetchMs));
    if (!havePosition) {
      markEnd();
      if (nextMissingBlock(0) < 0) {
        FDone = true;
        break;
      }
      havePosition = true;
      continue;
    }
    std::int64_t pos = nextMissingBlock(FRandom ? ReadPosition() : 0);
    if (pos < 0) {
      havePosition = false;
      continue;
    }
    if (!roomFor(pos)) {
      // The cache is full around the play position: on when the reading moves.
      std::unique_lock l(FEventLock);
      FRetryWait.wait_for(l, std::chrono::milliseconds(kQuotaWaitMs), [&] { return bool(FTerminated); });
      continue;
    }
    std::int64_t at = pos;
    std::int32_t len = 0;
    while (!FTerminated) {
      if (FReinit.exchange(false)) {
        FIndxMem->Clear(0, FIndxMem->Blocks());
        FPartialEnd = -1;
        pos = 0;
      }
      const std::int64_t end = std::min(pos + ChunkSize - 1, FSize - 1);
      // A block held in part goes on from its last byte held.
      const bool partial = FPartialEnd >= 0 && FPartialEnd / kBlock == pos / kBlock;
      len = fetch(partial ? FPartialEnd : pos, end, at);
      if (len > 0) break;
      if (!backOff()) return;
    }
    if (FTerminated) break;
    // Nothing past the announced size is kept.
    len = std::int32_t(std::min<std::int64_t>(len, FSize - at));
    {
      std::lock_guard g(FLock);
      if (::pwrite(FFile, FTempMem.data(), std::size_t(len), at) != len) {
        FError = true;
        signal();
        return;
      }
    }
    // Progress is new bytes: a server that sends what is here already (from its first byte at
    // each request), again and again, ends the download.
    const std::int64_t before = heldBytes();
    markBlocks(at / kBlock, (at + len) / kBlock);
    notePartial(at + len);
    if (heldBytes() > before || at + len >= FSize) {
      if (FTransferGain >= 0) FTransferGain += std::max<std::int64_t>(heldBytes() - before, 0);
      FEmptyTries = 0;
      FShortEnds = 0;
      FLastProgress = std::chrono::steady_clock::now();
    }
    if (at + len < FSize) {
      std::lock_guard g(FcsMemory);
      if (FReadPosition == pos) FReadPosition = at + len;
    } else {
      havePosition = false;
    }
    signal();
  }
  signal();
}

std::int32_t TURLStreamThread::fetch(std::int64_t pos, std::int64_t end, std::int64_t& at) {
  at = pos;
  switch (FAddress.kind) {
    case TUrlAddress::Zuv2: return fetchZuv2(pos, end);
    case TUrlAddress::Ftp: return fetchFtp(pos, end);
    default: return fetchHttp(pos, end, at);
  }
}

bool TURLStreamThread::openHttp(std::int64_t pos, bool ranged) {
  // A transfer that ended without anything new was a try that brought nothing. After one the
  // server closed short of the length it announced, the rest is not there: only a few more.
  if (FTransferGain == 0) {
    if (FEndedShort && ++FShortEnds >= MaxShortEnds) return giveUp();
    if (!backOff()) return false;
  }
  FTransferGain = -1;
  if (!FhSession) {
    FhSession = InternetOpenW(PlayerUserAgent(), INTERNET_OPEN_TYPE_DIRECT, QString(), QString(), 0);
    if (!FhSession) return false;
    const DWORD timeout = ReceiveTimeoutMs;
    InternetSetOptionW(FhSession, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
  }
  QByteArray range = FAddress.kind == TUrlAddress::Http ? QByteArray("Accept: text/html, */*\r\n") : QByteArray();
  if (ranged) range += "Range: bytes=" + QByteArray::number(qlonglong(pos)) + "-\r\n";
  FhRequest = InternetOpenUrlW(FhSession, addressText(), range.isEmpty() ? nullptr : range.constData(),
                               DWORD(range.size()), FAddress.secure ? INTERNET_FLAG_SECURE : 0, 0);
  FOpenError = FhRequest ? 0 : GetLastError();
  // Refused after a short end (asked for the rest it announced), it has no more either.
  if (FhRequest || FEndedShort) FTransferGain = 0;
  if (FhRequest) FEndedShort = false;
  return FhRequest != nullptr;
}

void TURLStreamThread::closeRequest() {
  if (FhRequest) InternetCloseHandle(FhRequest);
  FhRequest = nullptr;
  FRequestLeft = -1;
}

void TURLStreamThread::closeSession() {
  closeRequest();
  if (FhSession) InternetCloseHandle(FhSession);
  FhSession = nullptr;
}

std::int32_t TURLStreamThread::readRequest(std::int64_t want) {
  if (FRequestLeft >= 0) want = std::min(want, FRequestLeft);
  std::int32_t got = 0;
  while (got < want && !FTerminated) {
    DWORD n = 0;
    const BOOL ok = InternetReadFile(FhRequest, FTempMem.data() + got, DWORD(want - got), &n);
    if (!ok || n == 0) {
      // The server closed before the length it announced (not a stall, not a broken line).
      FEndedShort = FRequestLeft > 0 && (ok || GetLastError() == ERROR_INTERNET_CONNECTION_ABORTED);
      closeRequest();
      break;
    }
    got += std::int32_t(n);
    if (FRequestLeft >= 0) FRequestLeft -= n;
  }
  FRecvSize += got;
  return got;
}

std::int32_t TURLStreamThread::fetchHttp(std::int64_t pos, std::int64_t end, std::int64_t& at) {
  // A server that ignores ranges sends from its first byte: its open transfer goes on towards
  // the missing block rather than starting again.
  if (!FRandom && FhRequest && pos > FRecvSize) {
    at = FRecvSize;
    return readRequest(std::min<std::int64_t>(ChunkSize, FSize - at));
  }
  if (pos != FRecvSize) {
    closeRequest();
    FRecvSize = pos;
  }
  if (!FhRequest) {
    if (!openHttp(pos, pos > 0 || end > 0)) {
      closeSession();
      return 0;
    }
    const DWORD status = UrlAnswerStatus(FhRequest);
    if (status / 100 != 2) {
      closeSession();
      return 0;
    }
    std::int64_t length = 0, total = 0;
    UrlAnswerSizes(UrlAnswerHeader(FhRequest), length, total);
    FRequestLeft = length;
    // A server that ignores the range sends the resource from its first byte.
    if (status == 200 && pos > 0) {
      at = 0;
      FRecvSize = 0;
      FRandom = false;
      return readRequest(std::min<std::int64_t>(ChunkSize, FSize));
    }
  }
  return readRequest(end - pos + 1);
}

std::int32_t TURLStreamThread::fetchFtp(std::int64_t pos, std::int64_t end) {
  if (FRandom && pos != FRecvSize) closeRequest();
  if (!FhRequest) {
    // Without REST support a transfer can only start at the beginning.
    if (!FRandom && pos > 0) return 0;
    if (!openHttp(pos, pos > 0)) {
      closeSession();
      FRecvSize = 0;
      if (pos > 0) {
        FRandom = false;
        FReinit = true;
      }
      return 0;
    }
    FRecvSize = pos;
  }
  return readRequest(end - pos + 1);
}

std::int32_t TURLStreamThread::fetchZuv2(std::int64_t pos, std::int64_t end) {
  // Positions travel in 32 bits.
  if (!FTCPIP || pos > 0xFFFFFFFFll) return 0;
  std::int32_t count = 0;
  const std::int32_t want = ChunkSize;
  if (!sendInt(*FTCPIP, kZuv2Chunk) || !sendInt(*FTCPIP, std::int32_t(std::uint32_t(pos))) || !sendInt(*FTCPIP, want) ||
      !readInt(*FTCPIP, count))
    return 0;
  // More than was asked for is a broken server.
  if (count < 0 || count > want || !readExactly(*FTCPIP, FTempMem.data(), count)) {
    FTCPIP->Close();
    return 0;
  }
  (void)end;
  return count;
}
