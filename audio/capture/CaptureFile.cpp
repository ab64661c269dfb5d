/*
 * Runs one writer thread per open file: Write puts a copy of the caller's bytes on the queue, and
 * run takes blocks off in the same order and writes them with the lock released, so a slow disk
 * does not make Write wait. Close sets FStop, joins the thread and only then hands the file to
 * finish, so both never use it at once.
 */
#include "audio/capture/CaptureFile.h"

TCaptureFile::~TCaptureFile() { Close(); }

bool TCaptureFile::Open(const QString& path) {
  Close();
  FFile.setFileName(path);
  if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  FOpen = true;
  FStop = false;
  FQueued = FDropped = 0;
  FWriter = std::thread([this] { run(); });
  return true;
}

bool TCaptureFile::Write(const void* data, int size) {
  if (!FOpen || size <= 0) return FOpen;
  {
    std::lock_guard lock(FLock);
    if (FQueuedBytes + std::size_t(size) > QueueLimit) {
      FDropped += size;
      return false;
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    FQueue.emplace_back(p, p + size);
    FQueuedBytes += std::size_t(size);
  }
  FQueued += size;
  FWake.notify_one();
  return true;
}

void TCaptureFile::run() {
  std::unique_lock lock(FLock);
  for (;;) {
    // FStop alone does not end the thread: blocks still queued at the stop are written first.
    FWake.wait(lock, [&] { return FStop || !FQueue.empty(); });
    if (FQueue.empty()) return;  // stopped with nothing left
    std::vector<std::uint8_t> block = std::move(FQueue.front());
    FQueue.pop_front();
    FQueuedBytes -= block.size();
    lock.unlock();
    FFile.write(reinterpret_cast<const char*>(block.data()), qint64(block.size()));
    lock.lock();
  }
}

void TCaptureFile::Close(const std::function<void(QFile&)>& finish) {
  if (!FOpen) return;
  {
    std::lock_guard lock(FLock);
    FStop = true;
  }
  FWake.notify_one();
  if (FWriter.joinable()) FWriter.join();
  if (finish) finish(FFile);
  FFile.close();
  FOpen = false;
}
