// The graph of the next medium and its build: on the open's thread ("GraphUseThread2"), the open
// waiting for it from the window's loop, or here.
#include <QTimer>
#include <atomic>
#include <memory>
#include "foundation/pproc/PProcBindings.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/builder/BuilderInterfaces.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/builder/FilterGraphBuilder.h"
#include "pipeline/policy/GraphPolicy.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/session/OpenFileThread.h"
#include "foundation/language/MessageTexts.h"
#include "player/session/PlaybackSession.h"

namespace {

ComPtr<IGraphBuilder> newGraph() {
  ComPtr<IGraphBuilder> graph;
  bool advanced = true;
  {
    TOptionAreaKey key;
    if (key.Open()) advanced = key.Bool(QStringLiteral("UseAdvFilterGraph"), true);
  }
  if (advanced) {
    try {
      graph = CreateFilterGraphBuilder(false);
    } catch (...) {
      graph.Reset();
    }
  }
  if (!graph)
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IGraphBuilder::iid,
                     reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf()));
  return graph;
}

void freeFacade(ComPtr<IGraphBuilder>& graph) {
  if (auto facade = QueryAs<IGetCustomGraphBuilder>(graph.Get())) facade->FreeGraphBuilder();
  graph.Reset();
}

}  // namespace

bool TPlaybackSession::CreateMediaGraph() {
  // The medium before goes first (inside an open, as the open's own teardown).
  OwnClearInterface();
  static bool comInitialised = false;
  if (!comInitialised) {
    CoInitialize(nullptr);
    comInitialised = true;
  }
  FMediaGraphBuilder = newGraph();
  if (!FMediaGraphBuilder) {
    if (FView) FView->ErrorMessage(DontMakeGraphBuilder, 0);
    return false;
  }
  try {
    FAudioRenList = new TSystemFilterList(CLSID_AudioRendererCategory);
  } catch (...) {
    FAudioRenList = nullptr;
  }
  LoadPProcDLL();
  return true;
}

TOpenTask TPlaybackSession::OpenWithDirectShow(QString Source, int FileType, int DetailType, bool ForceSeamless,
                                               PCustomGraphBuilder& Builder, HRESULT& RenderResult) {
  Builder.reset();
  FFailedBuildReplaced = false;
  bool useThread = true;
  {
    TOptionAreaKey key;
    if (key.Open()) useThread = key.Bool(QStringLiteral("GraphUseThread2"), true);
  }
  if (useThread) {
    auto thread = TOpenFileThread::Create(Source, ForceSeamless, DetailType, FileType, FMediaGraphBuilder.Get(),
                                          QueryAs<IAMOpenProgress>(FMediaGraphBuilder.Get()).Get(), FHandle);
    SetCurrentOpenFileThread(thread);
    // Over when the thread has built, or when a teardown took the thread away meanwhile. The
    // awaiter holds plain pointers only: what it points at lives in this frame.
    const std::function<bool()> built = [&] { return ActiveOpenFileThread.load() != thread.get() || thread->Opened(); };
    TOpenWait wait{this, &built};
    co_await wait;
    if (ActiveOpenFileThread.load() == thread.get() && MediaOpening) {
      Builder = thread->TakeBuilder();
      RenderResult = thread->DShowResult();
    } else {
      RenderResult = E_FAIL;
    }
    if (thread->Aborted() && FAILED(RenderResult)) FOpenAborted = true;
    FFailedBuildReplaced = FAILED(RenderResult);
    if (FAILED(RenderResult)) {
      // The fresh graph's builder keeps the failed build's dead ends: they are what the failure
      // report shows of the pins nothing could take.
      std::vector<PDeadEnd> deadEnds = Builder ? Builder->TakeDeadEnds() : std::vector<PDeadEnd>();
      Builder.reset();
      freeFacade(FMediaGraphBuilder);
      FMediaGraphBuilder = newGraph();
      if (FMediaGraphBuilder) {
        Builder = std::make_shared<TCustomGraphBuilder>(FMediaGraphBuilder.Get());
        Builder->AdoptDeadEnds(std::move(deadEnds));
      } else {
        for (PDeadEnd d : deadEnds) FreeDeadEnd(d);
      }
    }
  } else {
    Builder = BuildMediaGraph(false, true, ForceSeamless, FMediaGraphBuilder.Get(), FileType, DetailType, Source,
                              RenderResult, false);
  }
  if (Builder) {
    ComPtr<IUnknown> line21;
    if (SUCCEEDED(Builder->FindInterface(IAMLine21Decoder::iid, reinterpret_cast<void**>(line21.ReleaseAndGetAddressOf()))))
      CurrentLine21Decoder = line21;
  }
  co_return SUCCEEDED(RenderResult);
}

void TPlaybackSession::OpenWake() {
  if (!FOpenWaiter || !(*FWaitOver)()) return;
  FWaitOver = nullptr;
  std::exchange(FOpenWaiter, {}).resume();
  FOpens.Sweep();
}

TOpenTask TPlaybackSession::OpenPause(int ms) {
  // The timer may outlive the session: it holds only what it sets and where it posts.
  const auto elapsed = std::make_shared<std::atomic<bool>>(false);
  QTimer::singleShot(ms, Qt::PreciseTimer, [elapsed, wake = FHandle] {
    *elapsed = true;
    PostMessage(wake, MsgOpenWake, 0, 0);
  });
  const std::function<bool()> over = [&] { return elapsed->load(); };
  TOpenWait wait{this, &over};
  co_await wait;
  co_return true;
}

void TPlaybackSession::AbandonOpens() {
  FOpenWaiter = {};
  FWaitOver = nullptr;
  FOpens.Abandon();
}
