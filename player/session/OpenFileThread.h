#pragma once
// The thread that builds the graph of one open while the user-interface thread keeps its
// messages flowing, and the registry of the current one.
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include "pipeline/builder/CustomGraphBuilderRef.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"
#include "platform/win32/Thread.h"

// To the open's thread: run the key-frame job handed over.
constexpr UINT MsgOpenThreadKeyFrames = 0x8D2;
// To the window: what an open waits for may be over (the open's thread built or was asked to
// stop, an address's probe ended).
constexpr UINT MsgOpenWake = 0x7F6;

// Builds the graph of one open on its own thread, then waits in a message loop: 0x8D2 runs the
// key-frame job handed over (SetKeyFrameJob), WM_QUIT ends it. The user-interface thread reads
// the results only after FOpened; the object outlives its thread until the teardown collects it.
class TOpenFileThread {
 public:
  // Starts at once. graph: the main window's media graph (referenced while building); wake:
  // the window told (WM_NULL) when the build is over.
  static std::shared_ptr<TOpenFileThread> Create(const QString& aName, bool ForceSeamless, int DetailType, int FileType,
                                                 IGraphBuilder* graph, IAMOpenProgress* progress, HWND wake);
  ~TOpenFileThread();
  TOpenFileThread(const TOpenFileThread&) = delete;
  TOpenFileThread& operator=(const TOpenFileThread&) = delete;

  bool Opened() const { return FOpened.load(); }
  bool Finished() const { return FFinished.load(); }
  DWORD ThreadId() const { return FThreadId; }
  // Valid once Opened.
  PCustomGraphBuilder TakeBuilder();
  HRESULT DShowResult() const { return FDShowResult; }
  // Asks the loop to end (WM_QUIT) and waits up to timeoutMs, answering between looks what the
  // thread sends the caller's thread (a build may be asking it a question) and nothing else of
  // its queue; false when the thread is still busy then.
  bool Quit(int timeoutMs);
  // Waits for the thread when it has ended; otherwise lets it end on its own.
  void Release();
  // Stops the build: its network waits give up and no further source is tried. The build then
  // ends with E_ABORT (or with what it had when it was already over).
  void Abort();
  bool Aborted() const { return FCancel->load(); }

  // What 0x8D2 runs on the thread; it holds its own references to what it reads.
  void SetKeyFrameJob(std::function<void()> job);

 private:
  TOpenFileThread(const QString& aName, bool ForceSeamless, int DetailType, int FileType, IGraphBuilder* graph,
                  IAMOpenProgress* progress, HWND wake);
  void Execute();

  QString FName;
  int FFileType, FDetailType;
  bool FForceSeamless;
  ComPtr<IGraphBuilder> FGraphBuilder;
  ComPtr<IAMOpenProgress> FOpenProgress;
  // The graph's facade keeps the builder it built with, and the thread only looks at it then: the
  // builder and the filters it holds never end on this thread. A plain graph's is the thread's.
  std::weak_ptr<TCustomGraphBuilder> FBuilderSeen;
  PCustomGraphBuilder FBuilder;
  HRESULT FDShowResult;
  HWND FWake;
  std::atomic<bool> FOpened{false}, FFinished{false};
  TCancelFlag FCancel = std::make_shared<std::atomic<bool>>(false);
  std::atomic<DWORD> FThreadId{0};
  std::thread FThread;
  std::shared_ptr<TOpenFileThread> FSelf;  // held while the thread runs
  std::mutex FJobLock;
  std::function<void()> FKeyFrameJob;
};

// The thread object of the current open, nil when none (cleared by the thread's end).
std::shared_ptr<TOpenFileThread> CurrentOpenFileThread();
void SetCurrentOpenFileThread(std::shared_ptr<TOpenFileThread> thread);

// The thread of the current open (it clears this when it ends). Process-wide: a forced-down
// open's thread may end after the window.
extern std::atomic<TOpenFileThread*> ActiveOpenFileThread;
