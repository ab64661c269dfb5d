#pragma once
// The URL reader's downloader: fetches a resource in 32 KiB chunks into the cache file, at the
// first missing 512-byte block from where it is wanted, and marks the blocks that arrived.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "platform/net/WinInet.h"
#include "sources/url/UrlAddress.h"

class TMiniTCPIPClient;

// One bit per 512-byte block: block n is bit n mod 8 of byte n div 8.
using TBlockMap = std::vector<std::atomic<std::uint8_t>>;

class TURLStreamThread {
 public:
  static constexpr std::int32_t ChunkSize = 32768;
  static constexpr int MaxEmptyFetches = 20;
  // How long a transfer may bring nothing before it counts as failed.
  static inline std::atomic<DWORD> ReceiveTimeoutMs{30000};

  // Connects and finds the size (0: the address cannot be used). The thread does not run yet.
  explicit TURLStreamThread(const TUrlAddress& address);
  ~TURLStreamThread();
  TURLStreamThread(const TURLStreamThread&) = delete;
  TURLStreamThread& operator=(const TURLStreamThread&) = delete;

  // Starts the download into the cache file (its descriptor) and the map.
  void Start(TBlockMap* map, int cacheFile);
  void Terminate();

  bool BlockPresent(std::int64_t block) const;
  // Where the next chunk is wanted; a reader moves it to what it waits for.
  void SetReadPosition(std::int64_t pos);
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
  void signal();
  QString addressText() const;

  TUrlAddress FAddress;
  bool FRandom = true;
  std::atomic<bool> FReinit{false};
  std::int64_t FRecvSize = 0;
  std::int64_t FRequestLeft = -1;  // what the open request still announces; -1 unknown
  std::vector<char> FTempMem;
  TBlockMap* FIndxMem = nullptr;
  int FFile = -1;
  std::mutex FcsMemory;
  std::int64_t FReadPosition = 0;
  std::mutex FEventLock;
  std::condition_variable FEventFile, FRetryWait;
  std::int64_t FWaitedBlock = -1;  // a reader waits for it; -1 none
  HINTERNET FhSession = nullptr, FhRequest = nullptr;
  std::unique_ptr<TMiniTCPIPClient> FTCPIP;
  std::thread FThread;
};
