/*
 * Builds the DirectShow graph for a source, normally on a worker thread while the window keeps
 * handling messages. The window's side creates an empty graph, starts the worker and waits for its
 * opened flag, then takes over the builder and the result code. The worker stays alive after the
 * build, serving its message queue until it is told to quit. The shared pointer to the current
 * worker and the atomic raw pointer beside it tell whether an open is still the current one. After
 * a failed threaded build the graph is replaced by a fresh one that inherits the list of dead
 * ends.
 */
#include "player/playback/DirectShowOpen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <exception>
#include <future>
#include "foundation/general/WindowHelpers.h"
#include "foundation/options/SystemHelpers.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/builder/FilterGraphBuilder.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/policy/GraphPolicy.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComApi.h"
#include "pipeline/factory/GraphWindow.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/Thread.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/playback/MediaState.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

// Guards gCurrent and also the moment when a finishing thread gives up its reference to itself.
std::mutex gCurrentLock;
std::shared_ptr<TOpenFileThread> gCurrent;

// The texts of the results this system's graphs give.
const std::pair<HRESULT, const char16_t*> kErrorTexts[] = {
    {HRESULT(0x80040265), u"No combination of filters could be found to render the stream."},
    {HRESULT(0x80040266), u"Some of the streams of this file could not be rendered."},
    {HRESULT(0x00040258), u"Some of the streams of this file are in an unsupported format."},
    {HRESULT(0x00040242), u"Not every stream of this file could be rendered."},
    {HRESULT(0x80040241), u"The source filter for this file could not be loaded."},
    {HRESULT(0x80040240), u"The media type of this file is not recognised."},
    {HRESULT(0x8004022F), u"The file format is invalid."},
    {HRESULT(0x80040216), u"An object or name was not found."},
    {HRESULT(0x80040217), u"No combination of intermediate filters could be found to make the connection."},
    {HRESULT(0x80040218), u"No combination of filters could be found to make the connection."},
    {HRESULT(0x80004004), u"The operation was aborted."},
    {HRESULT(0x80070002), u"The system cannot find the file specified."},
    {HRESULT(0x8007000E), u"Not enough memory is available to complete the operation."},
};

}  // namespace

// Hands out a shared reference, so the object stays valid for the caller even if another open
// replaces it meanwhile.
std::shared_ptr<TOpenFileThread> CurrentOpenFileThread() {
  std::lock_guard<std::mutex> g(gCurrentLock);
  return gCurrent;
}

// Both the shared and the raw pointer change under the lock. The reference to the previous thread
// is dropped here too, which may run its destructor; that destructor must therefore not take this
// lock.
void SetCurrentOpenFileThread(std::shared_ptr<TOpenFileThread> thread) {
  std::lock_guard<std::mutex> g(gCurrentLock);
  gCurrent = std::move(thread);
  ActiveOpenFileThread = gCurrent.get();
}

// Only stores the job. The worker runs it when MsgOpenThreadKeyFrames arrives, and a job set
// before then replaces the one waiting.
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
  // The object holds itself until the end of Execute, so the running thread never works on a freed
  // object, even if all callers let go.
  t->FSelf = t;
  // The queue exists before anyone posts to it: Create returns once the thread has made it.
  std::promise<void> started;
  std::future<void> ready = started.get_future();
  t->FThread = std::thread([raw = t.get(), started = std::move(started)]() mutable {
    raw->FThreadId = GetCurrentThreadId();
    MSG m;
    // Looking for a message makes the system create this thread's queue. The thread id is stored
    // before the promise is fulfilled, so both are ready for PostThreadMessage when Create
    // returns.
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    started.set_value();
    raw->Execute();
  });
  ready.wait();
  return t;
}

TOpenFileThread::~TOpenFileThread() {
  // Destroying a joinable std::thread would end the program. Joining is not possible here, since
  // the last reference may be released by the thread itself at the end of Execute.
  if (FThread.joinable()) FThread.detach();
}

// Gives away the owned builder if there is one; otherwise it returns the observed one, which is
// null once nobody else holds it.
PCustomGraphBuilder TOpenFileThread::TakeBuilder() { return FBuilder ? std::move(FBuilder) : FBuilderSeen.lock(); }

void TOpenFileThread::Execute() {
  // Whatever happens in the build, the user-interface thread learns that it is over and the
  // global is cleared at the end.
  CoInitialize(nullptr);
  // Registers the flag that Abort raises for the length of the build; it is withdrawn again before
  // the message loop starts.
  SetThreadCancelFlag(FCancel);
  try {
    PCustomGraphBuilder built = BuildMediaGraph(false, true, FForceSeamless, FGraphBuilder.Get(), FFileType,
                                                FDetailType, FName, FDShowResult, false);
    FBuilderSeen = built;
    // A graph that offers IGetCustomGraphBuilder leaves this object with only the weak reference.
    // For an ordinary graph the builder would vanish at the end of this block, so it is kept until
    // TakeBuilder.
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
  // An abort changes only a failed result. A build that succeeded before it noticed the flag keeps
  // its success code.
  if (Aborted() && FAILED(FDShowResult)) FDShowResult = E_ABORT;
  SetThreadCancelFlag(nullptr);
  FGraphBuilder.Reset();
  FOpenProgress.Reset();
  // The graph references are released before this flag is set, because the waiting side may
  // discard the graph as soon as it sees it.
  FOpened = true;
  // The waiting window may be asleep in its event loop; an empty message wakes it to look at the
  // flag, which must already be set.
  if (FWake) PostMessage(FWake, WM_NULL, 0, 0);
  MSG msg;
  try {
    while (GetMessage(&msg, nullptr, 0, 0)) {
      if (msg.message == MsgOpenThreadKeyFrames) {
        std::function<void()> job;
        {
          // The job is taken out under the lock but run outside it, so a new job can be stored
          // while this one is running.
          std::lock_guard g(FJobLock);
          job = std::move(FKeyFrameJob);
        }
        if (job) job();
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  } catch (...) {
    // An exception from a job or a window procedure ends the loop, and with it the thread, but
    // goes no further.
    LogCaughtException(Q_FUNC_INFO);
  }
  CoUninitialize();
  TOpenFileThread* self = this;
  // Clears the global only if it still names this thread; a newer open may have put its own
  // pointer there.
  ActiveOpenFileThread.compare_exchange_strong(self, nullptr);
  FFinished = true;
  FFinished.notify_all();
  // Whoever still holds the object frees it; the thread no longer does.
  std::shared_ptr<TOpenFileThread> keep;
  {
    std::lock_guard<std::mutex> g(gCurrentLock);
    // The reference is moved out under the lock and released after it, so a destructor that runs
    // as a result does so without the lock. No member may be used after this.
    keep = std::move(FSelf);
  }
}

// Asks the thread to end and handles this thread's messages meanwhile, so that a worker waiting on
// one of its windows can get on. The deadline is checked after the messages, so they are handled
// once even with a timeout of 0. False means the thread is still running.
bool TOpenFileThread::Quit(int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  // One quit message is enough; the loop waits in short steps, as an idle thread ends at once.
  PostThreadMessage(FThreadId, WM_QUIT, 0, 0);
  while (!FFinished) {
    ProcessAllMessages();
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void TOpenFileThread::Abort() {
  // Only raises the flag; the build goes on until it looks at it.
  FCancel->store(true);
  if (FWake) PostMessage(FWake, WM_NULL, 0, 0);
}

void TOpenFileThread::Release() {
  // Joins only a thread that has reported its end, and never from that thread itself. In other
  // cases it does nothing and the destructor detaches.
  if (FFinished && FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

// Adds renderer candidates, renders the pin and then removes the candidates that were not
// connected. With smart connection switched off no candidates are added and Render works with what
// it finds. Without a pin nothing is rendered, and the candidates are taken out again.
bool AddAudioRenderer(IGraphBuilder* Graph, IBaseFilter* Source, IPin* Pin, bool AddVideo, bool AddAudio) {
  if (!Graph) return false;
  std::vector<ComPtr<IBaseFilter>> added;
  bool smart = true;
  int device = 0;
  bool selfRender = false;
  {
    TOptionAreaKey key;
    if (key.Open()) {
      smart = key.Bool(QStringLiteral("UseSmartConnect"), true);
      device = key.Integer(QStringLiteral("AudioOutDevice_1"), 0);
      selfRender = key.Bool(QStringLiteral("AudioUseSelfRender"), false);
    }
  }
  // Answers whether the filter could be created, while only filters that joined the graph are
  // noted for the clean-up.
  auto add = [&](REFCLSID clsid, const char16_t* name) {
    ComPtr<IBaseFilter> f = CreateFilterInstance(clsid);
    if (f && SUCCEEDED(Graph->AddFilter(f.Get(), reinterpret_cast<LPCWSTR>(name)))) added.push_back(f);
    return bool(f);
  };
  if (smart) {
    // The chain stops at the first renderer that can be created, so the plain video renderer comes
    // in only when both mixing renderers are unavailable.
    if (AddVideo && !add(CLSID_VideoMixingRenderer, u"Video Renderer") &&
        !add(CLSID_VideoMixingRenderer9, u"Video Renderer"))
      add(CLSID_VideoRenderer, u"Video Renderer");
    if (AddAudio) {
      bool done = false;
      TGraphWindow& w = GraphWindow();
      // The stored device number counts from 1, and 0 means the default: 3 selects entry 2 of the
      // list. A number beyond the list, or a device that fails to load, ends at the DirectSound
      // default below.
      if (device > 0 && w.FAudioRenList && device <= w.FAudioRenList->Count()) {
        TSystemFilterList list(CLSID_AudioRendererCategory);
        if (list.SelectDevice(device - 1) && list.BaseFilter()) {
          const QString name = list.GetFilterName(device - 1);
          if (SUCCEEDED(Graph->AddFilter(list.BaseFilter(), reinterpret_cast<LPCWSTR>(name.utf16())))) {
            added.emplace_back(list.BaseFilter());
            done = true;
          }
        }
      }
      if (!done) add(CLSID_DSoundRender, u"Default DirectSound Device");
      if (selfRender && !w.FDBVTuner) add(CLSID_CrossfadingDirectSoundRenderer, u"Zuv DirectSound Renderer(CrossFading)");
    }
  }
  ComPtr<IPin> pin(Pin);
  // A pin passed in has priority; the source filter is searched for a free output only without
  // one.
  if (!pin && Source) pin = GetUnconnectedPin(PINDIR_OUTPUT, Source);
  bool result = false;
  if (pin) {
    try {
      result = SUCCEEDED(Graph->Render(pin.Get()));
    } catch (...) {
      result = false;
    }
  }
  // Only the renderers that Render chose stay.
  for (ComPtr<IBaseFilter>& f : added)
    if (!GetPrevFilter(Graph, f.Get())) Graph->RemoveFilter(f.Get());
  return result;
}

// Returns an empty string for a code that is not in the table, S_OK included.
QString GetDShowErrorText(HRESULT hr) {
  for (const auto& [code, text] : kErrorTexts)
    if (code == hr) return QString::fromUtf16(text);
  return QString();
}

bool IsFlashURL(const QString& Name) {
  const int q = Name.indexOf(u'?');
  // The query is cut off first, as a dot in it would be taken for the suffix: "clip.swf?id=a.b"
  // becomes "clip.swf" and counts as Flash.
  const QString name = q < 0 ? Name : Name.left(q);
  return QFileInfo(name).suffix().toUpper() == QStringLiteral("SWF");
}

namespace {
// The status interface of another maker's video decoder; only its two texts are asked for.
struct ILAVVideoStatus : IUnknown {
  // The two methods must keep this order and these signatures, since calls go by position in the
  // other module's method table.
  static constexpr GUID iid = "{1CC2385F-36FA-41B1-9942-5024CE0235DC}"_guid;
  virtual const WCHAR* GetActiveDecoderName() = 0;
  virtual HRESULT GetHWAccelActiveDevice(BSTR* pstrDeviceName) = 0;
};
}  // namespace

// Stops at the first filter that has the interface and returns true even if it gives neither text,
// so an empty name is possible with a true result. Both strings are cleared first, so no old text
// survives a failure.
bool GetLAVVideoStatus(IFilterGraph* graph, QString& DecoderName, QString& DeviceName) {
  DecoderName.clear();
  DeviceName.clear();
  if (!graph) return false;
  std::vector<TGraphFilterName> filters;
  GetGraphFilterNames(graph, filters, false);
  for (const TGraphFilterName& f : filters) {
    auto status = QueryAs<ILAVVideoStatus>(f.filter);
    if (!status) continue;
    if (const WCHAR* name = status->GetActiveDecoderName()) DecoderName = QString::fromUtf16(reinterpret_cast<const char16_t*>(name));
    BSTR device = nullptr;
    if (SUCCEEDED(status->GetHWAccelActiveDevice(&device)) && device) {
      DeviceName = QString::fromUtf16(reinterpret_cast<const char16_t*>(device));
      SysFreeString(device);
    }
    return true;
  }
  return false;
}

// The main window's side: creating the media graph and rendering the source, on the open-file
// thread or here.

#include "foundation/pproc/PProcBindings.h"
#include "pipeline/builder/BuilderInterfaces.h"
#include "player/MainForm.h"
#include "platform/vcl/VideoPanel.h"

namespace {

// Tries the program's own graph unless the option is off, and falls back to the system's filter
// graph if that fails or throws. The result is null when neither can be created, so callers must
// check it.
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
  // A graph of the program's own is told to free its builder before the last reference here goes;
  // an ordinary one is only released.
  if (auto facade = QueryAs<IGetCustomGraphBuilder>(graph.Get())) facade->FreeGraphBuilder();
  graph.Reset();
}

}  // namespace

bool TMainForm::CreateMediaGraph() {
  // The old medium is torn down before a new graph exists, so a failure below leaves the window
  // with no graph.
  OwnClearInterface();
  static bool comInitialised = false;
  if (!comInitialised) {
    CoInitialize(nullptr);
    comInitialised = true;
  }
  FSession.FMediaGraphBuilder = newGraph();
  if (!FSession.FMediaGraphBuilder) {
    ErrorMessage(QStringLiteral("GraphBuilder를 생성할 수 없습니다."), 0);
    return false;
  }
  try {
    FSession.FAudioRenList = new TSystemFilterList(CLSID_AudioRendererCategory);
  } catch (...) {
    // The list of audio devices is optional; the open continues without it.
    FSession.FAudioRenList = nullptr;
  }
  LoadPProcDLL();
  return true;
}

// Renders the source into the graph that CreateMediaGraph made and hands back the builder and the
// result code. After a failed threaded build Builder belongs to a new, empty graph, or is null if
// none could be made, and FFailedBuildReplaced says so. A failed build on this thread keeps its
// graph.
bool TMainForm::OpenWithDirectShow(const QString& Source, int FileType, int DetailType, bool ForceSeamless,
                                   PCustomGraphBuilder& Builder, HRESULT& RenderResult) {
  Builder.reset();
  FSession.FFailedBuildReplaced = false;
  bool useThread = true;
  {
    TOptionAreaKey key;
    if (key.Open()) useThread = key.Bool(QStringLiteral("GraphUseThread2"), true);
  }
  if (useThread) {
    auto thread = TOpenFileThread::Create(Source, ForceSeamless, DetailType, FileType, FSession.FMediaGraphBuilder.Get(),
                                          QueryAs<IAMOpenProgress>(FSession.FMediaGraphBuilder.Get()).Get(), FSession.FHandle);
    // Must come before the wait, whose condition compares this pointer; an unregistered thread
    // would count as replaced at once.
    SetCurrentOpenFileThread(thread);
    if (MainPanel) MainPanel->update();
    // The window stays responsive while the thread builds; its end is waited on, not polled.
    while (ActiveOpenFileThread.load() == thread.get() && !thread->Opened()) {
      ProcessAllMessages();
      // ProcessAllMessages may have consumed the wake-up message. Without this second look the
      // next call could sleep although the build is over.
      if (thread->Opened()) break;
      if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Messages handled during the wait may have started another open or ended this one. The
    // thread's builder is then left alone and the open counts as failed.
    if (ActiveOpenFileThread.load() == thread.get() && FSession.MediaOpening) {
      Builder = thread->TakeBuilder();
      RenderResult = thread->DShowResult();
    } else {
      RenderResult = E_FAIL;
    }
    if (thread->Aborted() && FAILED(RenderResult)) FSession.FOpenAborted = true;
    FSession.FFailedBuildReplaced = FAILED(RenderResult);
    if (FAILED(RenderResult)) {
      // The fresh graph's builder keeps the failed build's dead ends: they are what the failure
      // report shows of the pins nothing could take.
      std::vector<PDeadEnd> deadEnds = Builder ? Builder->TakeDeadEnds() : std::vector<PDeadEnd>();
      // The dead ends are out by now, so the builder can go, and it goes before the graph it
      // worked on.
      Builder.reset();
      freeFacade(FSession.FMediaGraphBuilder);
      FSession.FMediaGraphBuilder = newGraph();
      if (FSession.FMediaGraphBuilder) {
        Builder = std::make_shared<TCustomGraphBuilder>(FSession.FMediaGraphBuilder.Get());
        Builder->AdoptDeadEnds(std::move(deadEnds));
      } else {
        // The dead ends are raw pointers owned by this method until a builder adopts them; with no
        // new graph they must be freed here.
        for (PDeadEnd d : deadEnds) FreeDeadEnd(d);
      }
    }
  } else {
    Builder = BuildMediaGraph(false, true, ForceSeamless, FSession.FMediaGraphBuilder.Get(), FileType, DetailType, Source,
                              RenderResult, false);
  }
  if (Builder) {
    ComPtr<IUnknown> line21;
    if (SUCCEEDED(Builder->FindInterface(IAMLine21Decoder::iid, reinterpret_cast<void**>(line21.ReleaseAndGetAddressOf()))))
      FSession.CurrentLine21Decoder = line21;
  }
  // Partial success counts as opened: 0x00040242, given when not every stream could be rendered,
  // is a success code.
  return SUCCEEDED(RenderResult);
}
