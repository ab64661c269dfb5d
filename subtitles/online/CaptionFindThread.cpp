/*
 * Runs each background search on a thread of its own and keeps the threads in one shared list, so
 * that stopping can join them all.
 */
#include "subtitles/online/CaptionFindThread.h"
#include <QCoreApplication>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>
#include "subtitles/online/SubtitleBoard.h"

namespace {

struct TSearches {
  std::mutex lock;
  std::vector<std::thread> threads;
  std::atomic<bool> stopping{false};
};

TSearches& searches() {
  static TSearches s;
  return s;
}

}  // namespace

void StartCaptionFindThread(const QString& mediaFile, int mode, QObject* receiver,
                            std::function<void(const TFoundSubtitle&)> deliver) {
  TSearches& s = searches();
  if (s.stopping) return;
  // Turns null when the receiver is destroyed; the queued call tests it just before deliver.
  QPointer<QObject> target(receiver);
  std::lock_guard l(s.lock);
  s.threads.emplace_back([mediaFile, mode, target, deliver = std::move(deliver)] {
    TFoundSubtitle found{mediaFile, FindFirstSubtitleLink(MakeSearchKeyword(mediaFile)), QByteArray()};
    // The flag is looked at between search and download only, so stopping waits for a call already
    // in progress.
    if (found.link.isEmpty() || searches().stopping) return;
    if (mode >= 2 && !DownloadUrlToStream(found.link, found.bytes)) return;
    // Handed over on the receiver's thread; the application outlives this thread (it is joined
    // before the receiver goes).
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, deliver, found] {
          if (target) deliver(found);
        },
        Qt::QueuedConnection);
  });
}

void StopCaptionFindThreads() {
  TSearches& s = searches();
  s.stopping = true;
  std::vector<std::thread> running;
  {
    std::lock_guard l(s.lock);
    // Taken out under the lock but joined after it is released, so the lock is not held during the
    // wait.
    running.swap(s.threads);
  }
  for (std::thread& t : running)
    if (t.joinable()) t.join();
  // Lowered once all are joined, so new searches can start again.
  s.stopping = false;
}
