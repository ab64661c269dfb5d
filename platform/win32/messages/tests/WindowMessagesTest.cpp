/*
 * Checks window messages first between threads of this process, then between this process and a
 * second one started from MESSAGE_PEER. The global environment sets up the application and the
 * message layer once, and the tests share them. Most tests open a TTestWindow, whose procedure
 * writes what it receives into a TRecord, and drive the main thread's event loop with SpinUntil
 * until the record shows the expected state. Blocking the main thread in any other way while a
 * worker or the peer waits for an answer from its windows would stall both sides.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>
#include "platform/win32/messages/ProcessChannel.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/win32/messages/tests/peer/PeerMessages.h"
#include "platform/win32/messages/WndProcThunk.h"

namespace {

// One application and one process socket for the whole binary, in a private runtime folder.
class TMessagesEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // The folder is exported before the message layer starts, and child processes inherit the
    // variable, so the peer and this process look for sockets in the same place.
    runtime_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/zuvmsg-XXXXXX"));
    ASSERT_TRUE(runtime_->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
    // QCoreApplication keeps references to argc and argv for its whole life, so they are static
    // and not locals of this function.
    static int argc = 1;
    static char name[] = "messages-test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QCoreApplication>(argc, argv);
    ASSERT_TRUE(InitialiseWindowMessages());
  }
  void TearDown() override {
    // Runs in reverse of SetUp: the message layer ends while the application still exists, and the
    // folder goes last because the socket lives in it.
    FinaliseWindowMessages();
    app_.reset();
    runtime_.reset();
  }

 private:
  std::unique_ptr<QTemporaryDir> runtime_;
  std::unique_ptr<QCoreApplication> app_;
};
// Registered during static initialisation, before main runs the tests. googletest takes ownership
// of the object and deletes it, so nothing here does.
const auto* const environment = testing::AddGlobalTestEnvironment(new TMessagesEnvironment);

// Runs the event loop until the condition holds; the limit only stops a broken test.
bool SpinUntil(const std::function<bool()>& condition, int limitMs = 10000) {
  // The condition is tested before any event is processed, so one that already holds returns true
  // without running the loop. The time is looked at only between rounds, so a handler that blocks
  // can stretch the limit.
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// What the test window saw; the window procedure reads it through GWLP_USERDATA.
struct TRecord {
  // Both lists grow by one entry per call, so the same index in each describes the same message.
  // There is no lock: the window's own thread writes the record, and tests read it on that thread
  // or after the thread has ended.
  std::vector<UINT> messages;
  std::vector<QThread*> threads;
  LPARAM lastLParam = 0;
  WPARAM lastWParam = 0;
  QString copyText;
  ULONG_PTR copyCode = 0;
  int timers = 0;
};

// There is no null check, so a window using RecordingProc must be created with the address of a
// TRecord as its user data, and that record must outlive the window, since WM_DESTROY and
// WM_NCDESTROY are recorded too.
TRecord& RecordOf(HWND hwnd) { return *reinterpret_cast<TRecord*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)); }

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TRecord& record = RecordOf(hwnd);
  record.messages.push_back(msg);
  record.threads.push_back(QThread::currentThread());
  record.lastWParam = wParam;
  record.lastLParam = lParam;
  switch (msg) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      record.copyCode = data->dwData;
      // cbData counts bytes and a QChar has two, so 22 bytes give 11 characters and the result
      // 7011. The QString makes its own copy, which is needed because the block behind lParam is
      // only valid during the call.
      record.copyText = QString(static_cast<const QChar*>(data->lpData), data->cbData / 2);
      return 7000 + record.copyText.size();
    }
    case kAdd:
      // The sum lets a test tell a real answer from the 0 of a failed send: 40 and 2 give 42.
      return static_cast<LRESULT>(wParam) + lParam;
    case WM_TIMER:
      ++record.timers;
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class TTestWindow {
 public:
  // The order of the members matters: record is declared before hwnd, so it is already constructed
  // when its address is handed to the new window.
  TTestWindow() : hwnd(CreateMessageWindow(RecordingProc, reinterpret_cast<LONG_PTR>(&record))) {}
  ~TTestWindow() {
    // Tests may have destroyed the window already, directly or through WM_CLOSE. The destructor
    // body runs before the members go, so the procedure still finds a live record for the last
    // messages.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  TRecord record;
  HWND hwnd;
  int count(UINT msg) const { return static_cast<int>(std::count(record.messages.begin(), record.messages.end(), msg)); }
};

// The second process: serves one window until it is closed.
class TPeer {
 public:
  TPeer() {
    process.start(QStringLiteral(MESSAGE_PEER), {QStringLiteral("serve")});
    // The peer prints one line once it is ready. Waiting for it through SpinUntil keeps our own
    // loop running. On any failure, or a line without exactly four words, window stays nullptr,
    // which each test checks before going on.
    if (!process.waitForStarted() || !SpinUntil([&] { return process.canReadLine(); })) return;
    const QStringList words = QString::fromUtf8(process.readLine()).split(' ');
    if (words.size() == 4) {
      // The second word is the window's number and the fourth the registered message; trimmed
      // drops the line end from the last one.
      window = WindowFromValue(words[1].toUInt());
      registeredMessage = words[3].trimmed().toUInt();
    }
  }
  ~TPeer() {
    // A test that closed the peer's window finds the process already ended. Otherwise it is killed
    // and waited for, so no peer outlives its test.
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  }
  QProcess process;
  HWND window = nullptr;
  UINT registeredMessage = 0;
};

// ---- one process, several threads ----

TEST(WindowMessages, HandlesNameThisProcessAndEndWithTheWindow) {
  TTestWindow w;
  ASSERT_NE(w.hwnd, nullptr);
  EXPECT_EQ(WindowProcessId(w.hwnd), static_cast<DWORD>(getpid()));
  EXPECT_TRUE(IsWindow(w.hwnd));
  EXPECT_TRUE(DestroyWindow(w.hwnd));
  EXPECT_EQ(w.count(WM_DESTROY), 1);
  EXPECT_EQ(w.count(WM_NCDESTROY), 1);
  EXPECT_FALSE(IsWindow(w.hwnd));
  EXPECT_FALSE(PostMessage(w.hwnd, kAdd, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // A delivered kAdd would give 1 + 2 = 3, so 0 shows that the procedure was not called.
  EXPECT_EQ(SendMessage(w.hwnd, kAdd, 1, 2), 0);
  EXPECT_FALSE(IsWindow(nullptr));
}

TEST(WindowMessages, WmCloseThroughDefWindowProcDestroysTheWindow) {
  TTestWindow w;
  // RecordingProc has no case for WM_CLOSE and passes it on to DefWindowProc. As the message is
  // posted, the window lives until the loop below runs.
  ASSERT_TRUE(PostMessage(w.hwnd, WM_CLOSE, 0, 0));
  ASSERT_TRUE(SpinUntil([&] { return !IsWindow(w.hwnd); }));
  EXPECT_EQ(w.count(WM_DESTROY), 1);
}

TEST(WindowMessages, PostFromWorkerArrivesOnTheGuiThreadInOrder) {
  TTestWindow w;
  std::thread worker([&] {
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(PostMessage(w.hwnd, kAdd, i, 0));
  });
  // Joining here cannot stall, because a post does not wait for the owner. It also makes sure that
  // all three messages are queued before the next check.
  worker.join();
  EXPECT_EQ(w.count(kAdd), 0);  // nothing runs before the loop does
  ASSERT_TRUE(SpinUntil([&] { return w.count(kAdd) == 3; }));
  EXPECT_EQ(w.record.lastWParam, 3u);
  for (QThread* t : w.record.threads) EXPECT_EQ(t, QCoreApplication::instance()->thread());
}

TEST(WindowMessages, SendFromWorkerWaitsForTheOwnerAndReturnsItsResult) {
  TTestWindow w;
  // Starts at -1, which 40 + 2 cannot give, so any other value means that the send has returned.
  std::atomic<LRESULT> result{-1};
  std::thread worker([&] { result = SendMessage(w.hwnd, kAdd, 40, 2); });
  // The loop must run before the join: the worker stays inside SendMessage until this thread
  // answers, so joining first would leave both waiting for each other.
  ASSERT_TRUE(SpinUntil([&] { return result.load() != -1; }));
  worker.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(w.record.threads.back(), QCoreApplication::instance()->thread());
  // The owner thread itself calls straight through.
  EXPECT_EQ(SendMessage(w.hwnd, kAdd, 1, 1), 2);
}

TEST(WindowMessages, SendToAThreadThatEndsReturnsZero) {
  std::atomic<HWND> hwnd{nullptr};
  std::atomic<bool> release{false};
  std::thread owner([&] {
    // The procedure would answer 5, so a result of 0 proves that it never ran. The owner runs no
    // message loop and does not destroy the window itself; that is left to the end of the thread.
    hwnd = CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
    while (!release) std::this_thread::yield();
  });
  while (!hwnd) std::this_thread::yield();
  // Whether the call is already queued when the owner ends or finds no window, it answers 0.
  std::thread sender([&] { EXPECT_EQ(SendMessage(hwnd, kAdd, 0, 0), 0); });
  // Gives the sender time to queue its call before the owner ends. The test does not rely on it,
  // since both orders must give 0.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release = true;
  owner.join();
  sender.join();
  EXPECT_FALSE(IsWindow(hwnd));
}

// A Qt thread with its own event loop owns a window; WM_QUIT to the thread ends the loop.
class TWindowThread : public QThread {
 public:
  std::atomic<HWND> hwnd{nullptr};
  std::atomic<DWORD> tid{0};
  TRecord record;

 protected:
  void run() override {
    HWND own = CreateMessageWindow(RecordingProc, reinterpret_cast<LONG_PTR>(&record));
    tid = static_cast<DWORD>(gettid());
    // Stored last, because the test spins on hwnd and then uses tid. Once hwnd is seen, tid is
    // already set.
    hwnd = own;
    exec();
  }
};

TEST(WindowMessages, WindowOfAQtThreadIsServedByThatThreadsLoop) {
  TWindowThread thread;
  thread.start();
  while (!thread.hwnd) std::this_thread::yield();
  EXPECT_EQ(SendMessage(thread.hwnd, kAdd, 20, 3), 23);
  EXPECT_TRUE(PostMessage(thread.hwnd, kAdd, 1, 1));
  EXPECT_TRUE(PostThreadMessage(thread.tid, WM_QUIT, 0, 0));
  // The record belongs to the other thread, so it is read only after wait has returned true.
  ASSERT_TRUE(thread.wait(QDeadlineTimer(10000)));
  // One entry for the send and one for the post: the post was handled before WM_QUIT ended the
  // loop, and the window's end with its thread added no message to the record.
  ASSERT_EQ(thread.record.threads.size(), 2u);
  for (QThread* t : thread.record.threads) EXPECT_EQ(t, &thread);
  EXPECT_FALSE(IsWindow(thread.hwnd));  // a thread's windows end with it
}

TEST(WindowMessages, GetMessageLoopOfAWorkerThread) {
  std::atomic<DWORD> tid{0};
  std::vector<UINT> seen;
  std::atomic<LRESULT> sendResult{-1};
  std::thread worker([&] {
    HWND own = CreateMessageWindow([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      return m == kAdd ? static_cast<LRESULT>(w) * 10 : DefWindowProc(h, m, w, l);
    });
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists from here on
    tid = static_cast<DWORD>(gettid());
    // The thread's first message tells it its window so the test can send to it.
    while (GetMessage(&msg, nullptr, 0, 0)) {
      seen.push_back(msg.message);
      // The window belongs to this same thread, so the send calls the procedure directly instead
      // of waiting for the loop: 4 * 10 gives 40.
      if (msg.message == WM_APP) sendResult = SendMessage(own, kAdd, msg.wParam, 0);
      DispatchMessage(&msg);
    }
    // GetMessage returns 0 for WM_QUIT, which ends the loop, but still fills msg. The message is
    // therefore added here, and its wParam is the 9 given when it was posted.
    seen.push_back(msg.message);
    EXPECT_EQ(msg.wParam, 9u);
    DestroyWindow(own);
  });
  while (!tid) std::this_thread::yield();
  EXPECT_TRUE(PostThreadMessage(tid, WM_APP, 4, 0));
  EXPECT_TRUE(PostThreadMessage(tid, WM_APP + 1, 0, 0));
  EXPECT_TRUE(PostThreadMessage(tid, WM_QUIT, 9, 0));
  worker.join();
  EXPECT_EQ(sendResult.load(), 40);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_APP, WM_APP + 1, WM_QUIT}));
  EXPECT_FALSE(PostThreadMessage(tid, WM_APP, 0, 0));  // the thread and its queue are gone
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

// A thread waiting on something that asks it back answers only what was sent to it: what was
// posted stays queued for its own loop.
TEST(WindowMessages, ASendOnlyPeekAnswersSendsAndLeavesPostsQueued) {
  std::atomic<DWORD> tid{0};
  std::atomic<HWND> own{nullptr};
  std::atomic<bool> posted{false};
  std::atomic<int> answered{0};
  bool postStayed = false;
  std::thread worker([&] {
    own = CreateMessageWindow([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      return m == kAdd ? static_cast<LRESULT>(w) * 10 : DefWindowProc(h, m, w, l);
    });
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    tid = static_cast<DWORD>(gettid());
    while (!posted) std::this_thread::yield();
    while (!answered) EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE));
    // An ordinary peek now finds the post, which shows that the send-only peeks before it neither
    // removed nor dispatched it.
    postStayed = PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_APP;
    DestroyWindow(own);
  });
  while (!tid) std::this_thread::yield();
  EXPECT_TRUE(PostThreadMessage(tid, WM_APP, 0, 0));
  // Set after the post, so the worker does its send-only peeks with a message already in its
  // queue.
  posted = true;
  // The send is answered from inside the worker's peek with 3 * 10 = 30. The value must not be 0,
  // because the worker peeks until answered is non-zero.
  answered = int(SendMessage(own, kAdd, 3, 0));
  worker.join();
  EXPECT_EQ(answered.load(), 30);
  EXPECT_TRUE(postStayed);
}

// The wait ends at the time without a message, at once when one waits, and leaves it queued.
TEST(WindowMessages, MessageWaitWithATimeLimit) {
  std::atomic<DWORD> tid{0};
  std::atomic<bool> posted{false};
  std::vector<DWORD> results;
  std::thread worker([&] {
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    tid = static_cast<DWORD>(gettid());
    // Nothing has been posted yet, so this wait runs its full 30 ms and gives WAIT_TIMEOUT.
    results.push_back(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT));
    while (!posted) std::this_thread::yield();
    // The message is already queued, so even an endless wait returns at once. With no handles to
    // wait for, a message is reported as WAIT_OBJECT_0 plus a count of 0.
    results.push_back(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT));
    // Gives 1 only if the message is still there to be removed, so the wait itself did not consume
    // it.
    results.push_back(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_APP ? 1 : 0);
    HANDLE none = nullptr;
    results.push_back(MsgWaitForMultipleObjects(1, &none, FALSE, 0, QS_ALLINPUT));
  });
  while (!tid) std::this_thread::yield();
  // Twice the worker's 30 ms wait, which keeps the post from arriving during it and turning the
  // expected time-out into a message.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_TRUE(PostThreadMessage(tid, WM_APP, 0, 0));
  posted = true;
  worker.join();
  EXPECT_EQ(results, (std::vector<DWORD>{WAIT_TIMEOUT, WAIT_OBJECT_0, 1, WAIT_FAILED}));
}

TEST(WindowMessages, PendingQueryAndPeekSeeWaitingMessagesOnly) {
  TTestWindow w;
  EXPECT_FALSE(IsMessagePending(w.hwnd, kAdd));
  ASSERT_TRUE(PostMessage(w.hwnd, kAdd, 1, 0));
  EXPECT_TRUE(IsMessagePending(w.hwnd, kAdd));
  EXPECT_FALSE(IsMessagePending(w.hwnd, kAdd + 1));
  MSG msg{};
  // PM_NOREMOVE only looks, so the message is still pending afterwards and is dispatched when the
  // loop runs.
  EXPECT_TRUE(PeekMessage(&msg, w.hwnd, kAdd, kAdd, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, w.hwnd);
  EXPECT_TRUE(IsMessagePending(w.hwnd, kAdd));
  ASSERT_TRUE(SpinUntil([&] { return w.count(kAdd) == 1; }));
  EXPECT_FALSE(IsMessagePending(w.hwnd, kAdd));
  EXPECT_FALSE(PeekMessage(&msg, w.hwnd, kAdd, kAdd, PM_REMOVE));
}

LRESULT OuterProc(HWND, UINT, WPARAM, LPARAM);
// A plain WNDPROC carries no state of its own, so the previous procedures and the trace are kept
// in globals.
WNDPROC outerPrevious = nullptr;
std::vector<int> chainTrace;
LRESULT InnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WNDPROC innerPrevious = nullptr;

LRESULT InnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  chainTrace.push_back(2);
  return CallWindowProc(innerPrevious, hwnd, msg, wParam, lParam) + 100;
}
LRESULT OuterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  chainTrace.push_back(3);
  return CallWindowProc(outerPrevious, hwnd, msg, wParam, lParam) + 1000;
}

TEST(WindowMessages, SubclassingChainsAndRestores) {
  TTestWindow w;
  chainTrace.clear();
  // The previous procedure is stored before InnerProc can need it: the window belongs to this
  // thread, and no message is handled between the two steps.
  innerPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(w.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InnerProc)));
  EXPECT_EQ(innerPrevious, RecordingProc);
  outerPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(w.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OuterProc)));
  EXPECT_EQ(outerPrevious, InnerProc);
  // OuterProc was installed last and runs first. RecordingProc gives 2 + 3 = 5, InnerProc makes it
  // 105 and OuterProc 1105, while the trace reads 3, 2.
  EXPECT_EQ(SendMessage(w.hwnd, kAdd, 2, 3), 1105);
  EXPECT_EQ(chainTrace, (std::vector<int>{3, 2}));
  EXPECT_EQ(w.count(kAdd), 1);
  // Unwinding in reverse order gives back the original procedure.
  EXPECT_EQ(SetWindowLongPtr(w.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(outerPrevious)),
            reinterpret_cast<LONG_PTR>(OuterProc));
  EXPECT_EQ(SetWindowLongPtr(w.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(innerPrevious)),
            reinterpret_cast<LONG_PTR>(InnerProc));
  EXPECT_EQ(GetWindowLongPtr(w.hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(RecordingProc));
  EXPECT_EQ(SendMessage(w.hwnd, kAdd, 2, 3), 5);
  // Still the two entries of the first send, so neither subclass procedure ran for the second one.
  EXPECT_EQ(chainTrace.size(), 2u);
  EXPECT_EQ(SetWindowLongPtr(w.hwnd, GWLP_WNDPROC, 0), 0);  // a window always has a procedure
}

// An object's method as a window's procedure: the previous one runs first, its result stands.
class TSubclass {
 public:
  explicit TSubclass(HWND hwnd) : hwnd_(hwnd) {
    // The function captures this, so the object must stay at its address for as long as the thunk
    // is installed.
    thunk_ = MakeWndProcThunk([this](HWND h, UINT m, WPARAM w, LPARAM l) { return WndProc(h, m, w, l); });
    old_ = reinterpret_cast<WNDPROC>(SetWindowLongPtr(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(thunk_)));
  }
  ~TSubclass() {
    // The window gets its old procedure back before the thunk is freed. The other way round, a
    // message in between would be answered like DefWindowProc and never reach old_. Nested
    // subclasses must end in reverse order, or one would put back a procedure that is already
    // gone.
    SetWindowLongPtr(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
    FreeWndProcThunk(thunk_);
  }
  LRESULT WndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    const LRESULT result = CallWindowProc(old_, h, m, w, l);
    if (m == kAdd) seen.push_back(result);
    return result;
  }
  std::vector<LRESULT> seen;
  WNDPROC thunk_ = nullptr;

 private:
  HWND hwnd_;
  WNDPROC old_ = nullptr;
};

TEST(WindowMessages, MethodThunkSubclassesAndIsRemoved) {
  TTestWindow w;
  {
    TSubclass subclass(w.hwnd);
    ASSERT_NE(subclass.thunk_, nullptr);
    EXPECT_EQ(SendMessage(w.hwnd, kAdd, 4, 5), 9);
    EXPECT_EQ(subclass.seen, (std::vector<LRESULT>{9}));
    TSubclass second(w.hwnd);
    EXPECT_NE(second.thunk_, subclass.thunk_);
    // The message passes through second, then subclass, then RecordingProc. The outer object has
    // now seen two results and the inner one only this one. At the end of the block, second is
    // destroyed first, as the chain needs.
    EXPECT_EQ(SendMessage(w.hwnd, kAdd, 1, 1), 2);
    EXPECT_EQ(subclass.seen.size(), 2u);
    EXPECT_EQ(second.seen.size(), 1u);
  }
  EXPECT_EQ(GetWindowLongPtr(w.hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(RecordingProc));
  EXPECT_EQ(w.count(kAdd), 2);
}

TEST(WindowMessages, TimerFiresOnTheOwnerThreadUntilKilled) {
  TTestWindow w;
  ASSERT_EQ(SetTimer(w.hwnd, 7, 1, nullptr), 7u);
  // Two ticks show that the timer repeats and is not a single shot.
  ASSERT_TRUE(SpinUntil([&] { return w.record.timers >= 2; }));
  EXPECT_EQ(w.record.lastWParam, 7u);
  EXPECT_EQ(w.record.threads.back(), QCoreApplication::instance()->thread());
  EXPECT_TRUE(KillTimer(w.hwnd, 7));
  EXPECT_FALSE(KillTimer(w.hwnd, 7));
  // Without a window the given id is not used; the call returns a new non-zero one.
  EXPECT_EQ(SetTimer(nullptr, 0, 10, nullptr) != 0, true);
  EXPECT_FALSE(SetTimer(reinterpret_cast<HWND>(1), 1, 10, nullptr));
}

std::atomic<int> timerProcCalls{0};
void CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++timerProcCalls; }

TEST(WindowMessages, TimerProcedureRunsButAPostedTimerCannotCallAnAddress) {
  TTestWindow w;
  timerProcCalls = 0;
  ASSERT_TRUE(SetTimer(w.hwnd, 3, 1, CountingTimerProc));
  ASSERT_TRUE(SpinUntil([&] { return timerProcCalls >= 1; }));
  // Stopped before the count is read, so a late tick of the real timer cannot be mistaken for a
  // call caused by the post.
  KillTimer(w.hwnd, 3);
  const int before = timerProcCalls;
  ASSERT_TRUE(PostMessage(w.hwnd, WM_TIMER, 3, reinterpret_cast<LPARAM>(CountingTimerProc)));
  // A marker queued behind the WM_TIMER: once kAdd has been counted, the posted timer message has
  // been dealt with as well, and the call count can be compared.
  ASSERT_TRUE(PostMessage(w.hwnd, kAdd, 0, 0));
  ASSERT_TRUE(SpinUntil([&] { return w.count(kAdd) == 1; }));
  EXPECT_EQ(timerProcCalls, before);
}

struct TTracked {
  explicit TTracked(std::atomic<int>& counter) : counter(counter) {}
  // Counting in the destructor makes each freed payload visible, and a payload freed twice would
  // show up as an extra count.
  ~TTracked() { ++counter; }
  std::atomic<int>& counter;
};

TEST(WindowMessages, PayloadIsFreedWhenIgnoredOrUndeliverable) {
  std::atomic<int> freed{0};
  // Each call makes a new tracked object on the same counter, so the expected values below climb
  // by one per case, from 1 to 4.
  auto payload = [&] { return MakeMessagePayload(std::make_unique<TTracked>(freed)); };
  {
    TTestWindow w;
    // Handled but not taken: freed after the handler.
    ASSERT_TRUE(PostMessageWithPayload(w.hwnd, kAdd, 0, 0, payload()));
    ASSERT_TRUE(SpinUntil([&] { return w.count(kAdd) == 1; }));
    EXPECT_EQ(freed, 1);
    // Still waiting when the window goes.
    ASSERT_TRUE(PostMessageWithPayload(w.hwnd, kAdd, 0, 0, payload()));
    DestroyWindow(w.hwnd);
    EXPECT_EQ(freed, 2);
    // Posted to a window that no longer exists.
    EXPECT_FALSE(PostMessageWithPayload(w.hwnd, kAdd, 0, 0, payload()));
    EXPECT_EQ(freed, 3);
  }
  // Queued for a thread that ends without reading it.
  std::atomic<DWORD> tid{0};
  std::atomic<bool> release{false};
  std::thread worker([&] {
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    tid = static_cast<DWORD>(gettid());
    while (!release) std::this_thread::yield();
  });
  while (!tid) std::this_thread::yield();
  // The post succeeds because the worker's queue exists, but the worker never reads it. The
  // payload can only be freed when the queue goes with its thread.
  EXPECT_TRUE(PostThreadMessageWithPayload(tid, WM_APP, 0, 0, payload()));
  release = true;
  worker.join();
  EXPECT_EQ(freed, 4);
}

TEST(WindowMessages, TakenPayloadBelongsToTheHandler) {
  // Static, because a lambda that captures variables cannot become a plain WNDPROC. For the same
  // reason the counter is set back to 0 below, in case the test is run more than once.
  static std::atomic<int> freed{0};
  static TMessagePayload kept = NoMessagePayload();
  freed = 0;
  HWND hwnd = CreateMessageWindow([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == kAdd) {
      // Taking moves ownership to kept, so the payload outlives the handler. The second call
      // during the same message finds nothing left to take.
      kept = TakeMessagePayload();
      EXPECT_EQ(kept.get(), reinterpret_cast<void*>(w));
      EXPECT_FALSE(TakeMessagePayload());
    }
    return DefWindowProc(h, m, w, l);
  });
  auto record = std::make_unique<TTracked>(freed);
  // Read before the move below empties record. The handler compares this address with the payload
  // it takes.
  void* address = record.get();
  ASSERT_TRUE(PostMessageWithPayload(hwnd, kAdd, reinterpret_cast<WPARAM>(address), 0,
                                     MakeMessagePayload(std::move(record))));
  ASSERT_TRUE(SpinUntil([&] { return kept != nullptr; }));
  EXPECT_EQ(freed, 0);
  kept.reset();
  EXPECT_EQ(freed, 1);
  DestroyWindow(hwnd);
}

TEST(WindowMessages, RegisteredMessagesAreStableAndIgnoreCase) {
  const UINT a = RegisterWindowMessage(QStringLiteral("TaskbarCreated"));
  // Registered messages lie between 0xC000 and 0xFFFF, apart from the system's own messages and
  // the WM_APP range.
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessage(QStringLiteral("TASKBARCREATED")), a);
  EXPECT_NE(RegisterWindowMessage(QStringLiteral("TaskbarButtonCreated")), a);
  EXPECT_EQ(RegisterWindowMessage(QString()), 0u);
}

TEST(WindowMessages, CopyDataCannotBePosted) {
  TTestWindow w;
  // The block lives on the sender's stack and lParam only points to it. A post returns before the
  // message is handled, so the pointer could not be relied on by then.
  COPYDATASTRUCT data{1, 0, nullptr};
  EXPECT_FALSE(PostMessage(w.hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
  EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);
}

// ---- two processes ----

TEST(WindowMessagesBetweenProcesses, CopyDataFromAnotherProcessReturnsTheHandlersResult) {
  TTestWindow w;
  QProcess sender;
  const QString text = QStringLiteral("a.avi\rb.avi");
  sender.start(QStringLiteral(MESSAGE_PEER),
               {QStringLiteral("send"), QString::number(WindowValue(w.hwnd)),
                QStringLiteral("96404"), text});
  ASSERT_TRUE(sender.waitForStarted());
  // The sender is blocked until our handler, run by this loop, has returned.
  ASSERT_TRUE(SpinUntil([&] { return sender.state() == QProcess::NotRunning; }));
  const QString out = QString::fromUtf8(sender.readAllStandardOutput()).trimmed();
  // The text has 11 characters, the carriage return included, so the peer must print 7011. This
  // shows that the handler's result made the whole way back.
  EXPECT_EQ(out, QStringLiteral("result %1 error 0").arg(7000 + text.size()));
  EXPECT_EQ(w.count(WM_COPYDATA), 1);
  EXPECT_EQ(w.record.copyCode, 96404u);
  EXPECT_EQ(w.record.copyText, text);
  EXPECT_EQ(w.record.threads.back(), QCoreApplication::instance()->thread());
}

TEST(WindowMessagesBetweenProcesses, SendPostAndCloseAWindowOfAnotherProcess) {
  TPeer peer;
  ASSERT_NE(peer.window, nullptr);
  EXPECT_EQ(WindowProcessId(peer.window), static_cast<DWORD>(peer.process.processId()));
  // The peer registered its name on its own; this process uses lower case and must still get the
  // same number.
  EXPECT_EQ(peer.registeredMessage, RegisterWindowMessage(QStringLiteral("taskbarcreated")));
  EXPECT_TRUE(IsWindow(peer.window));

  EXPECT_EQ(SendMessage(peer.window, kAdd, 30, 12), 42);
  // A control character inside the text shows that the block is carried by length and not as a
  // printable string. It has 7 characters, so 14 bytes are sent and the result is 96403007.
  const QString text = QStringLiteral("x\x0003y.smi");
  COPYDATASTRUCT data{96403, static_cast<DWORD>(text.size() * 2),
                      const_cast<QChar*>(text.constData())};
  EXPECT_EQ(SendMessage(peer.window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)),
            96403 * 1000 + text.size());
  // A block without data is valid too: the size is 0, the pointer null, and the answer has nothing
  // added to 96403000.
  COPYDATASTRUCT empty{96403, 0, nullptr};
  EXPECT_EQ(SendMessage(peer.window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)),
            96403 * 1000);

  // A post in each direction.
  TTestWindow w;
  // The peer gets our window's number in wParam and posts kEchoReply to it, with 77 now as wParam.
  // The reply is a post, so our loop has to run to receive it.
  ASSERT_TRUE(PostMessage(peer.window, kEcho, WindowValue(w.hwnd), 77));
  ASSERT_TRUE(SpinUntil([&] { return w.count(kEchoReply) == 1; }));
  EXPECT_EQ(w.record.lastWParam, 77u);

  // A window index the peer never made is no window, though the process answers.
  EXPECT_FALSE(IsWindow(WindowFromValue(WindowValue(peer.window) + 1)));

  ASSERT_TRUE(PostMessage(peer.window, WM_CLOSE, 0, 0));
  ASSERT_TRUE(peer.process.waitForFinished());
  EXPECT_EQ(peer.process.exitCode(), 0);
  EXPECT_FALSE(IsWindow(peer.window));
  EXPECT_EQ(SendMessage(peer.window, kAdd, 1, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(WindowMessagesBetweenProcesses, ReceiverMaySendBackWhileTheSenderWaits) {
  TPeer peer;
  ASSERT_NE(peer.window, nullptr);
  TTestWindow w;
  // Our thread waits in SendMessage and still answers the peer's send to our window.
  SetLastError(0);
  // The peer sends kAdd to our window before it answers. If this thread did not serve incoming
  // sends while waiting, both processes would wait for each other until the time limit. The
  // cleared error code then tells a real answer from a failed send.
  EXPECT_EQ(SendMessage(peer.window, kCallBack, WindowValue(w.hwnd), 10), 12);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(w.count(kAdd), 1);
}

// Writes raw bytes to a process's socket and hangs up.
void WriteRaw(qint64 pid, const QByteArray& bytes) {
  // A process listens on a socket named after its process id. The path must fit into sun_path with
  // room for the ending zero, which the cleared address supplies.
  const QByteArray path = QFile::encodeName(zuvmsg::ChannelFolder() + '/' + QString::number(pid));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  // The ASSERT macros leave the function with a plain return, so this helper has to be void.
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  if (!bytes.isEmpty()) {
    ASSERT_EQ(write(fd, bytes.constData(), bytes.size()), bytes.size());
  }
  close(fd);
}

TEST(WindowMessagesBetweenProcesses, MalformedRequestsAreDroppedAndServingGoesOn) {
  TPeer peer;
  ASSERT_NE(peer.window, nullptr);
  const qint64 pid = peer.process.processId();
  WriteRaw(pid, QByteArray());                                // hangs up at once
  WriteRaw(pid, QByteArray("garbage that is no request at all, long enough for a header"));
  QByteArray header(48, '\0');                                 // a copy block longer than allowed
  const std::uint32_t fields[] = {0x315A4D52, 3, WindowValue(peer.window), WM_COPYDATA};
  // The four fields fill the first 16 of the 48 bytes. The length goes in at byte 40, and
  // everything between stays zero.
  std::memcpy(header.data(), fields, sizeof fields);
  const std::uint32_t huge = 0xFFFFFFFF;
  std::memcpy(header.data() + 40, &huge, sizeof huge);
  WriteRaw(pid, header);
  WriteRaw(pid, header.left(20));                              // cut short
  // An ordinary send after the four broken ones: the answer 4 shows that the peer has dropped them
  // and still serves its window.
  EXPECT_EQ(SendMessage(peer.window, kAdd, 2, 2), 4);
}

TEST(WindowMessagesBetweenProcesses, HandleOfADeadProcessIsNoWindowAndItsSocketGoes) {
  TPeer peer;
  ASSERT_NE(peer.window, nullptr);
  const QString socket = zuvmsg::ChannelFolder() + '/' + QString::number(peer.process.processId());
  ASSERT_TRUE(QFile::exists(socket));
  ASSERT_TRUE(IsWindow(peer.window));
  peer.process.kill();
  ASSERT_TRUE(peer.process.waitForFinished());
  EXPECT_TRUE(QFile::exists(socket));  // SIGKILL leaves it behind
  // This lookup also removes the left-over socket, so the check that the file still exists has to
  // come before it.
  EXPECT_FALSE(IsWindow(peer.window));
  EXPECT_FALSE(QFile::exists(socket));
}

TEST(WindowMessagesBetweenProcesses, LiveProcessWithoutASocketHasNoWindows) {
  QProcess other;
  other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(other.waitForStarted());
  // Builds a handle by hand: the process id sits above the 10 index bits and 1 is the lowest index
  // in use. Process 5 would give 5 * 1024 + 1 = 5121.
  const HWND guess = WindowFromValue((static_cast<DWORD>(other.processId()) << 10) | 1);
  EXPECT_FALSE(IsWindow(guess));
  EXPECT_FALSE(PostMessage(guess, kAdd, 0, 0));
  other.kill();
  other.waitForFinished();
}

TEST(WindowMessagesBetweenProcesses, SendTimesOutWhenTheReceiverHangs) {
  TPeer peer;
  ASSERT_NE(peer.window, nullptr);
  SetInterProcessTimeout(300);
  SetLastError(0);
  EXPECT_EQ(SendMessage(peer.window, kHang, 0, 0), 0);
  // A procedure may well answer 0 itself, so only the error code shows that the wait ran out.
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  // The checks above are EXPECT and not ASSERT, so this line is reached even when they fail and
  // later tests do not inherit the short limit.
  SetInterProcessTimeout(5000);
}

TEST(WindowMessagesBetweenProcesses, RuntimeFolderIsPrivate) {
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(zuvmsg::ChannelFolder()).constData(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: full access for the owner and none
  // for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
}

}  // namespace
