/*
 * Runs one open's graph build on a worker thread that stays alive afterwards as a message loop for
 * key-frame jobs. Create starts the thread, Execute builds, publishes the result through FOpened
 * and posts to the wake window, and Quit followed by Release ends it. The object holds itself
 * through FSelf while the thread runs, so dropping the registry's reference never frees it under a
 * running build. The registry pairs an owning pointer with an atomic raw one.
 */
#include "player/session/OpenFileThread.h"

#include <QDeadlineTimer>
#include <exception>
#include <future>
#include "foundation/utils/CaughtErrors.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/builder/FilterGraphBuilder.h"
#include "pipeline/policy/GraphPolicy.h"
#include "platform/com/ComApi.h"
#include "foundation/general/WindowHelpers.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/messages/WindowMessages.h"

std::atomic<TOpenFileThread*> ActiveOpenFileThread{nullptr};

namespace {
// Guards gCurrent, and also the moment a finishing thread gives up its FSelf.
std::mutex gCurrentLock;
std::shared_ptr<TOpenFileThread> gCurrent;
}  // namespace

std::shared_ptr<TOpenFileThread> CurrentOpenFileThread() {
  std::lock_guard<std::mutex> g(gCurrentLock);
  return gCurrent;
}

void SetCurrentOpenFileThread(std::shared_ptr<TOpenFileThread> thread) {
  std::lock_guard<std::mutex> g(gCurrentLock);
  gCurrent = std::move(thread);
  // Set under the same lock as gCurrent, so concurrent setters cannot leave the two naming
  // different threads.
  ActiveOpenFileThread = gCurrent.get();
}

// There is one slot: a job set before the previous one was taken replaces it. Setting a job does
// not wake the thread; MsgOpenThreadKeyFrames does.
void TOpenFileThread::SetKeyFrameJob(std::function<void()> job) {
  std::lock_guard g(FJobLock);
  FKeyFrameJob = std::move(job);
}

TOpenFileThread::TOpenFileThread(const QString& aName, bool ForceSeamless, int DetailType, int FileType,
                                 IGraphBuilder* graph, IAMOpenProgress* progress, HWND wake)
    : FName(aName), FFileType(FileType), FDetailType(DetailType), FForceSeamless(ForceSeamless), FGraphBuilder(graph),
      FOpenProgress(progress), FDShowResult(E_FAIL), FWake(wake) {}

std::shared_ptr<TOpenFileThread> TOpenFileThread::Create(const QString& aName, bool ForceSeamless, int DetailType,
                                                         int FileType, IGraphBuilder* graph, IAMOpenProgress* progress,
                                                         HWND wake) {
  std::shared_ptr<TOpenFileThread> t(new TOpenFileThread(aName, ForceSeamless, DetailType, FileType, graph, progress, wake));
  t->FSelf = t;
  // The queue exists before anyone posts to it: Create returns once the thread has made it.
  std::promise<void> started;
  std::future<void> ready = started.get_future();
  t->FThread = std::thread([raw = t.get(), started = std::move(started)]() mutable {
    raw->FThreadId = GetCurrentThreadId();
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    started.set_value();
    raw->Execute();
  });
  ready.wait();
  return t;
}

// The last reference may be dropped by the thread itself, which cannot join itself, and destroying
// a joinable std::thread would terminate the program.
TOpenFileThread::~TOpenFileThread() {
  if (FThread.joinable()) FThread.detach();
}

PCustomGraphBuilder TOpenFileThread::TakeBuilder() { return FBuilder ? std::move(FBuilder) : FBuilderSeen.lock(); }

void TOpenFileThread::Execute() {
  // Whatever happens in the build, the user-interface thread learns that it is over and the
  // global is cleared at the end.
  CoInitialize(nullptr);
  SetThreadCancelFlag(FCancel);
  try {
    PCustomGraphBuilder built = BuildMediaGraph(false, true, FForceSeamless, FGraphBuilder.Get(), FFileType,
                                                FDetailType, FName, FDShowResult, false);
    FBuilderSeen = built;
    // With a facade only the weak reference stays here, so TakeBuilder returns null once the
    // builder's other owners are gone.
    if (!QueryAs<IGetCustomGraphBuilder>(FGraphBuilder.Get())) FBuilder = std::move(built);
  } catch (const std::exception& e) {
    if (FOpenProgress) FOpenProgress->AbortOperation();
    ShowMessageBox(QString::fromLocal8Bit(e.what()) + u'\r' + QStringLiteral("그래프 구성중 일반적인 에러가 발생 했습니다."),
                   QStringLiteral("오류!!"), MB_OK | MB_ICONERROR);
    FDShowResult = E_FAIL;
  } catch (...) {
    if (FOpenProgress) FOpenProgress->AbortOperation();
    FDShowResult = E_FAIL;
  }
  // A build that succeeded despite the abort keeps its success code; only a failure such as E_FAIL
  // becomes E_ABORT.
  if (Aborted() && FAILED(FDShowResult)) FDShowResult = E_ABORT;
  SetThreadCancelFlag(nullptr);
  FGraphBuilder.Reset();
  FOpenProgress.Reset();
  // Set after the result and the builder are written, so whoever reads true here also sees both.
  FOpened = true;
  if (FWake) PostMessage(FWake, MsgOpenWake, 0, 0);
  MSG msg;
  try {
    while (GetMessage(&msg, nullptr, 0, 0)) {
      if (msg.message == MsgOpenThreadKeyFrames) {
        std::function<void()> job;
        {
          std::lock_guard g(FJobLock);
          // Taken out under the lock but run outside it, so a long job does not block
          // SetKeyFrameJob.
          job = std::move(FKeyFrameJob);
        }
        if (job) job();
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  CoUninitialize();
  TOpenFileThread* self = this;
  // Clears the pointer only if it still names this thread; a newer open's registration is left
  // alone.
  ActiveOpenFileThread.compare_exchange_strong(self, nullptr);
  FFinished = true;
  FFinished.notify_all();
  // Whoever still holds the object frees it; the thread no longer does.
  std::shared_ptr<TOpenFileThread> keep;
  {
    std::lock_guard<std::mutex> g(gCurrentLock);
    // The reference moves to a local declared outside the lock's block, so a final destruction
    // happens after the lock is released.
    keep = std::move(FSelf);
  }
}

// With a timeout of 0 it still posts the quit and looks once, returning true only if the thread
// has already finished.
bool TOpenFileThread::Quit(int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  // One quit message is enough; the loop waits in short steps, as an idle thread ends at once.
  PostThreadMessage(FThreadId, WM_QUIT, 0, 0);
  while (!FFinished) {
    MSG sent;
    // Peeking dispatches messages sent from other threads; without it a build blocked in
    // SendMessage to this thread would stall until the deadline.
    PeekMessage(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void TOpenFileThread::Abort() {
  FCancel->store(true);
  if (FWake) PostMessage(FWake, MsgOpenWake, 0, 0);
}

void TOpenFileThread::Release() {
  if (FFinished && FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

