#include "platform/win32/messages/ThreadQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QtDebug>
#include <cerrno>
#include <unordered_map>

namespace zuvmsg {

namespace {

// Messages handled per wake before Qt gets its own events again.
constexpr int kPumpBudget = 256;

QEvent::Type WakeEventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

class TQueuePump : public QObject {
 public:
  explicit TQueuePump(TThreadQueue* queue) : queue_(queue) {}
  ~TQueuePump() override { disarm(); }

  void arm(std::chrono::milliseconds delay) {
    disarm();
    timerId_ = startTimer(std::max<std::chrono::milliseconds>(delay, std::chrono::milliseconds(0)),
                          Qt::PreciseTimer);
  }
  void disarm() {
    if (timerId_ != 0 && QAbstractEventDispatcher::instance(thread())) killTimer(timerId_);
    timerId_ = 0;
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == WakeEventType()) {
      queue_->pumpAll();
      return true;
    }
    return QObject::event(e);
  }
  void timerEvent(QTimerEvent*) override { queue_->pumpAll(); }

 private:
  TThreadQueue* queue_;
  int timerId_ = 0;
};

bool Matches(const MSG& msg, HWND hwnd, UINT min, UINT max) {
  if (hwnd && msg.hwnd != hwnd) return false;
  if (msg.message == WM_QUIT || (min == 0 && max == 0)) return true;
  return msg.message >= min && msg.message <= max;
}

DWORD TickNow() {
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                TClock::now().time_since_epoch())
                                .count());
}

struct TQueueRegistry {
  std::mutex mutex;
  std::unordered_map<DWORD, std::weak_ptr<TThreadQueue>> queues;
};
TQueueRegistry& Registry() {
  static TQueueRegistry registry;
  return registry;
}

struct TQueueHolder {
  std::shared_ptr<TThreadQueue> queue;
  ~TQueueHolder() {
    if (queue) queue->shutdown();
  }
};
thread_local TQueueHolder currentHolder;

std::atomic<UINT_PTR> nextThreadTimerId{0x7FFF0000};

}  // namespace

DWORD CurrentThreadId() { return static_cast<DWORD>(gettid()); }

TSentCall::~TSentCall() { complete(0); }

void TSentCall::complete(LRESULT result) {
  if (completed_.exchange(true)) return;
  if (onDone) {
    onDone(result);
    return;
  }
  if (!waiter) return;
  std::lock_guard lock(waiter->mutex_);
  result_ = result;
  done_ = true;
  waiter->cv_.notify_all();
}

void TThreadQueue::wake() {
  cv_.notify_all();
  if (sentSignal_ >= 0 && !sent_.empty()) {
    const std::uint64_t one = 1;
    if (write(sentSignal_, &one, sizeof one) < 0) qWarning("window messages: wake failed");
  }
  if (pump_ && !wakePending_) {
    wakePending_ = true;
    QCoreApplication::postEvent(pump_, new QEvent(WakeEventType()));
  }
}

bool TThreadQueue::post(const MSG& msg, TMessagePayload payload) {
  std::lock_guard lock(mutex_);
  if (dead_) return false;  // payload freed by the caller's scope
  MSG stamped = msg;
  stamped.time = TickNow();
  posted_.push_back({stamped, std::move(payload)});
  wake();
  return true;
}

bool TThreadQueue::send(std::shared_ptr<TSentCall> call) {
  std::lock_guard lock(mutex_);
  if (dead_) return false;
  sent_.push_back(std::move(call));
  wake();
  return true;
}

bool TThreadQueue::hasPending(HWND hwnd, UINT msg) {
  std::lock_guard lock(mutex_);
  for (const auto& p : posted_)
    if (p.msg.hwnd == hwnd && p.msg.message == msg) return true;
  return false;
}

void TThreadQueue::dropWindow(HWND hwnd) {
  std::deque<TPosted> dropped;  // payloads are freed outside the lock
  {
    std::lock_guard lock(mutex_);
    for (auto it = posted_.begin(); it != posted_.end();) {
      if (it->msg.hwnd == hwnd) {
        dropped.push_back(std::move(*it));
        it = posted_.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(timers_, [hwnd](const TTimer& t) { return t.hwnd == hwnd; });
  }
}

UINT_PTR TThreadQueue::setTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (!hwnd) id = nextThreadTimerId.fetch_add(1);
  const auto interval = std::chrono::milliseconds(std::max(elapse, USER_TIMER_MINIMUM));
  std::lock_guard lock(mutex_);
  if (dead_) return 0;
  std::erase_if(timers_, [&](const TTimer& t) { return t.hwnd == hwnd && t.id == id; });
  timers_.push_back({hwnd, id, interval, TClock::now() + interval, proc});
  wake();  // the pump re-arms its timer
  return id == 0 && hwnd ? 1 : id;
}

bool TThreadQueue::killTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(mutex_);
  return std::erase_if(timers_, [&](const TTimer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

bool TThreadQueue::isTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
  std::lock_guard lock(mutex_);
  for (const auto& t : timers_)
    if (t.hwnd == hwnd && t.id == id && t.proc == proc) return true;
  return false;
}

void TThreadQueue::handleSent(std::unique_lock<std::mutex>& lock) {
  auto call = std::move(sent_.front());
  sent_.pop_front();
  lock.unlock();
  LRESULT result = 0;
  try {
    result = DeliverMessage(call->msg, NoMessagePayload());
  } catch (...) {
    call->complete(0);
    lock.lock();
    throw;
  }
  call->complete(result);
  lock.lock();
}

bool TThreadQueue::getMessage(MSG* out, HWND hwnd, UINT min, UINT max, bool wait, bool remove,
                              std::optional<TClock::time_point> until) {
  TMessagePayload previous = NoMessagePayload();  // freed outside the lock
  std::unique_lock lock(mutex_);
  if (remove) previous = std::move(retrieved_);
  for (;;) {
    while (!sent_.empty()) handleSent(lock);
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
      if (!Matches(it->msg, hwnd, min, max)) continue;
      *out = it->msg;
      if (remove) {
        retrievedMsg_ = it->msg;
        retrieved_ = std::move(it->payload);
        posted_.erase(it);
      }
      return true;
    }
    const auto now = TClock::now();
    std::optional<TClock::time_point> next;
    if (Matches(MSG{hwnd, WM_TIMER, 0, 0, 0, {}}, hwnd, min, max)) {
      for (auto& t : timers_) {
        if (hwnd && t.hwnd != hwnd) continue;
        if (t.due <= now) {
          *out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), TickNow(), {}};
          if (remove) t.due = now + t.interval;
          return true;
        }
        if (!next || t.due < *next) next = t.due;
      }
    }
    if (!wait || (until && now >= *until)) return false;
    if (until && (!next || *until < *next)) next = until;
    if (next)
      cv_.wait_until(lock, *next);
    else
      cv_.wait(lock);
  }
}

TMessagePayload TThreadQueue::takeRetrieved(const MSG& msg) {
  std::lock_guard lock(mutex_);
  if (!retrieved_ || retrievedMsg_.hwnd != msg.hwnd || retrievedMsg_.message != msg.message ||
      retrievedMsg_.wParam != msg.wParam || retrievedMsg_.lParam != msg.lParam)
    return NoMessagePayload();
  return std::move(retrieved_);
}

LRESULT TThreadQueue::waitForReply(TSentCall& call) {
  std::unique_lock lock(mutex_);
  while (!call.done_) {
    if (!sent_.empty()) {
      handleSent(lock);
      continue;
    }
    cv_.wait(lock);
  }
  return call.result_;
}

int TThreadQueue::sentSignal() {
  std::lock_guard lock(mutex_);
  if (sentSignal_ < 0) sentSignal_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return sentSignal_;
}

void TThreadQueue::handleSentMessages() {
  std::unique_lock lock(mutex_);
  std::uint64_t count;
  if (sentSignal_ >= 0 && read(sentSignal_, &count, sizeof count) < 0 && errno != EAGAIN)
    qWarning("window messages: signal read failed");
  while (!sent_.empty()) handleSent(lock);
}

void TThreadQueue::attachEventLoop() {
  if (!QCoreApplication::instance() || !QAbstractEventDispatcher::instance()) return;
  std::lock_guard lock(mutex_);
  if (pump_ || dead_) return;
  pump_ = new TQueuePump(this);
  wakePending_ = false;
  wake();  // messages posted before the loop was known
  // A Qt thread ends its queue (and windows) before anyone waiting for the thread wakes up.
  QThread* thread = QThread::currentThread();
  if (thread != QCoreApplication::instance()->thread())
    QObject::connect(thread, &QThread::finished, [] { EndCurrentThreadQueue(); });
}

void TThreadQueue::pumpAll() {
  {
    std::lock_guard lock(mutex_);
    wakePending_ = false;
  }
  int budget = kPumpBudget;
  MSG msg;
  while (budget-- > 0 && getMessage(&msg, nullptr, 0, 0, false, true)) {
    if (msg.message == WM_QUIT && !msg.hwnd) {
      const int code = static_cast<int>(msg.wParam);
      if (QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::exit(code);
      else
        QThread::currentThread()->exit(code);
      continue;
    }
    try {
      DispatchMessage(&msg);
    } catch (const std::exception& e) {
      qWarning("window message %u: handler failed: %s", msg.message, e.what());
    } catch (...) {
      qWarning("window message %u: handler failed", msg.message);
    }
  }
  {
    std::lock_guard lock(mutex_);
    if (budget < 0) wake();  // more to do after Qt's own events
  }
  rearm();
}

void TThreadQueue::rearm() {
  std::optional<TClock::time_point> next;
  QObject* pump;
  {
    std::lock_guard lock(mutex_);
    pump = pump_;
    for (const auto& t : timers_)
      if (!next || t.due < *next) next = t.due;
  }
  if (!pump) return;
  auto* p = static_cast<TQueuePump*>(pump);
  if (next)
    p->arm(std::chrono::ceil<std::chrono::milliseconds>(*next - TClock::now()));
  else
    p->disarm();
}

void TThreadQueue::shutdown() {
  std::deque<TPosted> posted;
  std::deque<std::shared_ptr<TSentCall>> sent;
  QObject* pump;
  TMessagePayload retrieved = NoMessagePayload();
  {
    std::lock_guard lock(mutex_);
    if (dead_) return;
    dead_ = true;
    posted.swap(posted_);
    sent.swap(sent_);
    timers_.clear();
    pump = pump_;
    pump_ = nullptr;
    retrieved = std::move(retrieved_);
    if (sentSignal_ >= 0) close(sentSignal_);
    sentSignal_ = -1;
  }
  for (auto& call : sent) call->complete(0);
  delete pump;
  {
    auto& reg = Registry();
    std::lock_guard lock(reg.mutex);
    auto it = reg.queues.find(threadId_);
    if (it != reg.queues.end() && it->second.lock().get() == this) reg.queues.erase(it);
  }
  ForgetThreadWindows(threadId_);
}

std::shared_ptr<TThreadQueue> CurrentThreadQueue() {
  auto& queue = currentHolder.queue;
  if (!queue) {
    queue = std::make_shared<TThreadQueue>(CurrentThreadId());
    auto& reg = Registry();
    std::lock_guard lock(reg.mutex);
    reg.queues[queue->threadId()] = queue;
  }
  return queue;
}

std::shared_ptr<TThreadQueue> FindThreadQueue(DWORD threadId) {
  auto& reg = Registry();
  std::lock_guard lock(reg.mutex);
  auto it = reg.queues.find(threadId);
  return it == reg.queues.end() ? nullptr : it->second.lock();
}

void EndCurrentThreadQueue() {
  if (auto queue = std::move(currentHolder.queue)) queue->shutdown();
}

}  // namespace zuvmsg
