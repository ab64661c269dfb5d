#include "platform/dshow/renderers/FramePictureWriter.h"

#include <QFile>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

void writeNow(const std::function<QImage()>& make, const QString& path) {
  const QString aside = path + QStringLiteral(".part");
  // Quality 80 is the library's compression level 1: the writer keeps up with a player that
  // changes files quickly.
  if (make().save(aside, "PNG", 80)) {
    QFile::remove(path);
    QFile::rename(aside, path);
  } else {
    QFile::remove(aside);
  }
}

class TFramePictureWriter {
 public:
  ~TFramePictureWriter() { Flush(); }
  void Add(std::function<QImage()> make, const QString& path) {
    std::thread ended;
    {
      std::lock_guard<std::mutex> l(FLock);
      FJobs.emplace_back(std::move(make), path);
      ++FQueued;
      if (!FRunning) {
        ended = std::move(FThread);  // one that found nothing more to do, and has left its loop
        FRunning = true;
        FThread = std::thread([this] { Run(); });
      }
    }
    if (ended.joinable()) ended.join();
  }
  void Flush() {
    std::thread ended;
    {
      std::unique_lock<std::mutex> l(FLock);
      FWake.wait(l, [&] { return FWritten >= FQueued && !FRunning; });
      ended = std::move(FThread);
    }
    if (ended.joinable()) ended.join();
  }

 private:
  // Ends when nothing is left to write: no thread of this kind outlives the program's own
  // run, which matters to the library's per-thread data at the process's exit.
  void Run() {
    std::unique_lock<std::mutex> l(FLock);
    while (!FJobs.empty()) {
      auto job = std::move(FJobs.front());
      FJobs.pop_front();
      l.unlock();
      writeNow(job.first, job.second);
      l.lock();
      ++FWritten;
    }
    FRunning = false;
    FWake.notify_all();
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::pair<std::function<QImage()>, QString>> FJobs;
  std::uint64_t FQueued = 0, FWritten = 0;
  bool FRunning = false;
  std::thread FThread;
};

// What is still queued at the process's exit is written then.
TFramePictureWriter gWriter;

}  // namespace

void WriteFramePicture(std::function<QImage()> make, const QString& path) { gWriter.Add(std::move(make), path); }

void FlushFramePictures() { gWriter.Flush(); }
