#pragma once
// The URL reader's downloader: fetches a resource in 32 KiB chunks into the cache file, at the
// first missing 512-byte block from where it is wanted, and marks the blocks that arrived.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "platform/net/WinInet.h"
#include "sources/url/UrlAddress.h"
#include "sources/url/UrlBlockMap.h"

class TMiniTCPIPClient;

class TURLStreamThread {
 public:
  static constexpr std::int32_t ChunkSize = 32768;
  // Tries that bring nothing new (a failed request, or a transfer that ends before any new
  // block) before the download gives up; it gives up sooner when nothing new came for the
  // receive timeout. The pause between such tries doubles from the first to the last.
  static constexpr int MaxEmptyFetches = 20;
  static constexpr int FirstRetryPauseMs = 100, LastRetryPauseMs = 4000;
  // A transfer the server closed short of the length it announced says the rest is not there:
  // the download asks again from where it stopped this many times in a row, then gives up.
  static constexpr int MaxShortEnds = 3;
  // How long a transfer may bring nothing before it counts as failed.
  static inline std::atomic<DWORD> ReceiveTimeoutMs{30000};

  // Connects and finds the size (0: the address cannot be used). The thread does not run yet.
  explicit TURLStreamThread(const TUrlAddress& address);
  ~TURLStreamThread();
  TURLStreamThread(const TURLStreamThread&) = delete;
  TURLStreamThread& operator=(const TURLStreamThread&) = delete;

  // Starts the download into the cache file (its descriptor) and the map. A resource larger
  // than the quota keeps at most that many bytes in the cache, around the play position.
  void Start(TUrlBlockMap* map, int cacheFile, std::int64_t quota);
  void Terminate();

  // An http answer without a size leaves its transfer open: handed to the caller (who then owns
  // both handles), or nothing.
  bool TakeUnsizedTransfer(HINTERNET& session, HINTERNET& request);
  // The error of the last request that could not be opened (0: none).
  DWORD OpenError() const { return FOpenError; }
  // The download gave up because the server kept closing short of what it announced.
  bool EndedShort() const { return FError && FShortEnds >= MaxShortEnds; }

  bool BlockPresent(std::int64_t block) const;
  // Where the next chunk is wanted; a reader moves it to what it waits for.
  void SetReadPosition(std::int64_t pos);
  // Where the stream is read: what the cache keeps when it is full.
  void SetPlayPosition(std::int64_t pos) { FPlayPosition.store(pos, std::memory_order_relaxed); }
  std::int64_t ReadPosition();
  // The generation of chunks, for the waits.
  // Waits (at most ms) until the block has arrived or the download ended.
  void WaitForBlock(std::int64_t block, int ms);

  std::int64_t FSize = 0;
  std::atomic<bool> FDone{false}, FError{false}, FIdle{false}, FTerminated{false};
  std::mutex FLock;  // the cache file

 private:
  void execute();
  // One fetch of [pos, end]: the bytes read into FTempMem, and where they belong (at).
  std::int32_t fetch(std::int64_t pos, std::int64_t end, std::int64_t& at);
  std::int32_t fetchHttp(std::int64_t pos, std::int64_t end, std::int64_t& at);
  std::int32_t fetchFtp(std::int64_t pos, std::int64_t end);
  std::int32_t fetchZuv2(std::int64_t pos, std::int64_t end);
  std::int32_t readRequest(std::int64_t want);
  bool openHttp(std::int64_t pos, bool ranged);
  void closeRequest();
  void closeSession();
  std::int64_t nextMissingBlock(std::int64_t from);
  void markBlocks(std::int64_t from, std::int64_t to);  // [from, to) in blocks
  void markEnd();
  // The bytes the cache holds for the download: whole blocks, and the part of the block a chunk
  // ended inside (kept for the next fetch of that block, which goes on from there).
  std::int64_t heldBytes() const;
  void notePartial(std::int64_t stop);
  // Whether a chunk at pos may be fetched now: inside the window around the play position,
  // with room in the quota (made by dropping blocks outside the window).
  bool roomFor(std::int64_t pos);
  void dropOutside(std::int64_t lo, std::int64_t hi);
  void signal();
  QString addressText() const;
  // After a try that brought nothing new: false when the download gives up (too many such tries,
  // or nothing new for the receive timeout), else true after a pause that grows with each try.
  bool backOff();
  bool giveUp();

  TUrlAddress FAddress;
  bool FRandom = true;
  std::atomic<bool> FReinit{false};
  std::int64_t FRecvSize = 0;
  std::int64_t FRequestLeft = -1;  // what the open request still announces; -1 unknown
  std::vector<char> FTempMem;
  TUrlBlockMap* FIndxMem = nullptr;
  int FFile = -1;
  std::int64_t FQuota = 0;  // 0: no limit
  std::atomic<std::int64_t> FPlayPosition{0};
  std::mutex FcsMemory;
  std::int64_t FReadPosition = 0;
  std::mutex FEventLock;
  std::condition_variable FEventFile, FRetryWait;
  std::int64_t FWaitedBlock = -1;  // a reader waits for it; -1 none
  HINTERNET FhSession = nullptr, FhRequest = nullptr;
  bool FUnsized = false;  // the open request answered 2xx without a size
  int FEmptyTries = 0;
  DWORD FOpenError = 0;
  std::int64_t FTransferGain = -1;  // bytes the open transfer added to the cache; -1 none open
  std::int64_t FPartialEnd = -1;    // the cache holds this position's block up to it; -1 none
  bool FEndedShort = false;         // the last transfer closed before the length it announced
  std::atomic<int> FShortEnds{0};   // such transfers in a row that brought nothing new
  std::chrono::steady_clock::time_point FLastProgress;
  std::unique_ptr<TMiniTCPIPClient> FTCPIP;
  std::thread FThread;
};
