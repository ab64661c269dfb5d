#pragma once
// The capture's output file, written on a thread of its own: the streaming thread only queues
// bytes, and a full queue (a slow or full disk) drops them rather than holding playback up.
#include <QFile>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TCaptureFile {
 public:
  TCaptureFile() = default;
  ~TCaptureFile();
  TCaptureFile(const TCaptureFile&) = delete;
  TCaptureFile& operator=(const TCaptureFile&) = delete;

  bool Open(const QString& path);
  bool IsOpen() const { return FOpen; }
  // Queues the bytes; false (and nothing written) when the queue is full.
  bool Write(const void* data, int size);
  // The bytes queued so far: where the next ones go in the file.
  std::int64_t Position() const { return FQueued; }
  std::int64_t Dropped() const { return FDropped; }
  // Writes what is queued, lets finish patch the file, and closes it.
  void Close(const std::function<void(QFile&)>& finish = {});

  static constexpr std::size_t QueueLimit = 16 << 20;

 private:
  void run();

  QFile FFile;
  bool FOpen = false;
  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::vector<std::uint8_t>> FQueue;
  std::size_t FQueuedBytes = 0;
  bool FStop = false;
  std::int64_t FQueued = 0, FDropped = 0;
  std::thread FWriter;
};
