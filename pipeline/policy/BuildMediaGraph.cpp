// One open: the candidates in their order, then each file of the open chosen a source for and
// rendered, with one retry through the system's own source choice.
#include <QFileInfo>
#include "foundation/general/UrlHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "pipeline/builder/DVDGraphBuilder.h"
#include "pipeline/builder/FilterGraphBuilder.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "pipeline/policy/GraphPolicy.h"
#include "pipeline/policy/PolicyCall.h"
#include "platform/win32/Thread.h"

namespace policy {

namespace {

// An interface known to us by its id only (the Windows Media reader's).
ComPtr<IUnknown> queryById(IUnknown* unk, const GUID& iid) {
  ComPtr<IUnknown> p;
  if (unk) unk->QueryInterface(iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf()));
  return p;
}

ComPtr<IGetCustomGraphBuilder> facadeOf(IGraphBuilder* graph) { return QueryAs<IGetCustomGraphBuilder>(graph); }

QString upperExt(const QString& fileName) {
  const QString name = ExtractUrlFileName(fileName);
  const int dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot).toUpper();
}

constexpr GUID IID_IWMReaderAdvanced2 = "{AE14A945-B90C-4D0D-9127-80D665F7D73E}"_guid;
constexpr GUID IID_IWMHeaderInfo = "{96406BDA-2B2B-11D3-B36B-00C04F6108FF}"_guid;

void storeSourceInterfaces(TCall& c) {
  TGraphWindow& w = c.window;
  IBaseFilter* s = c.source.Get();
  w.FOpenProgress = QueryAs<IAMOpenProgress>(s);
  w.FAMNetworkStatus = QueryAs<IAMNetworkStatus>(s);
  w.FWMReaderAdvanced2 = queryById(s, IID_IWMReaderAdvanced2);
  w.FWMHeaderInfo = queryById(s, IID_IWMHeaderInfo);
  w.FZuvGetTitle = QueryAs<IZuvGetTitle>(s);
  w.FMediaEventEx = QueryAs<IMediaEventEx>(w.FMediaGraphBuilder.Get());
  if (w.FMediaEventEx)
    w.FMediaEventEx->SetNotifyWindow(OAHWND(w.FHandle), LONG(WM_GRAPHNOTIFY_MAIN), LONG_PTR(&w));
}

void releaseSourceInterfaces(TCall& c) {
  TGraphWindow& w = c.window;
  w.FOpenProgress.Reset();
  w.FAMNetworkStatus.Reset();
  w.FWMReaderAdvanced2.Reset();
  w.FWMHeaderInfo.Reset();
  w.FZuvGetTitle.Reset();
}

HRESULT renderSource(TCall& c) {
  if (!GetOutputPin(c.source.Get(), 0)) return S_OK;
  auto facade = facadeOf(c.GraphBuilder);
  if (facade) facade->LockGraph();
  HRESULT hr = E_FAIL;
  try {
    hr = c.builder->Render(c.source.Get(), nullptr);
  } catch (...) {
    if (facade) facade->UnlockGraph();
    throw;
  }
  if (facade) facade->UnlockGraph();
  return hr;
}

void removeSource(TCall& c) {
  if (c.source && c.builder->GraphBuilder()) c.builder->GraphBuilder()->RemoveFilter(c.source.Get());
}

void finishFile(TCall& c) {
  storeSourceInterfaces(c);
  if (c.SourceName.isEmpty()) c.SourceName = FileNamePart(c.FileName);
  c.hr = c.builder->SafeAddFilter(c.source.Get(), reinterpret_cast<LPCWSTR>(c.SourceName.utf16()));
  if (SUCCEEDED(c.hr)) {
    if (auto stream = QueryAs<IGetZuvStream>(c.source.Get()))
      c.window.GetAudioInfo(c.FileName, stream->GetStream(), &c.window.FAudioBitrate);
    c.hr = renderSource(c);
  }
  if (FAILED(c.hr) && !c.NoSourceRetry && !ThreadCancelRequested()) {
    // Once more with the system's own choice of source.
    CreateSettingsStore();
    releaseSourceInterfaces(c);
    removeSource(c);
    c.source.Reset();
    ComPtr<IBaseFilter> system;
    c.GraphBuilder->AddSourceFilter(reinterpret_cast<LPCWSTR>(c.FileName.utf16()),
                                    reinterpret_cast<LPCWSTR>(FileNamePart(c.FileName).utf16()),
                                    system.ReleaseAndGetAddressOf());
    if (!system) {
      c.hr = E_FAIL;
    } else {
      c.source = system;
      storeSourceInterfaces(c);
      c.hr = c.builder->SafeAddFilter(c.source.Get(), reinterpret_cast<LPCWSTR>(c.SourceName.utf16()));
      c.hr = c.builder->Render(c.source.Get(), nullptr);
    }
  }
  if (FAILED(c.hr) && c.source) {
    CreateSettingsStore();
    removeSource(c);
  }
  c.source.Reset();
}

}  // namespace

}  // namespace policy

PCustomGraphBuilder BuildMediaGraph(bool IsDVD, bool BuildSource, bool ForceSeamless, IGraphBuilder* GraphBuilder,
                                    int FileType, int DetailType, const QString& FileName, HRESULT& hr,
                                    bool ForceInternalCodecs) {
  using namespace policy;
  TCall c(IsDVD, BuildSource, ForceSeamless, GraphBuilder, FileType, DetailType, FileName, hr, ForceInternalCodecs);
  c.ext = upperExt(FileName);
  c.t0 = PolicyTicks();
  hr = E_FAIL;
  if (auto facade = facadeOf(GraphBuilder)) facade->SetCustomGraphBuilder(nullptr);
  if (IsDVD) c.builder = std::make_shared<TDVDGraphBuilder>(GraphBuilder);
  else c.builder = std::make_shared<TCustomGraphBuilder>(GraphBuilder);
  c.builder->FDetailType = DetailType;
  {
    TStoreKeyBlock key(OptionAreaPath());
    // The snapshot first: the renderer steps read it.
    if (key.Open()) ReadOptionGroup(TOptionGroup::GraphPolicy);
    else
      for (const TOptionInfo& info : OptionTable())
        if (info.Group == TOptionGroup::GraphPolicy) SetOptionToDefault(info);
    c.ARMerit = UseSmartConnect ? F(2) : c.builder->MaxARMerit();
    AddRendererCandidates(c);
    AddCaptionCandidates(c);
    c.builder->FFixWMVCodec = FixWMVCodec;
    if (key.Open()) ApplyExternalDecoderMode(c);
  }
  AddDemotedAndSubtitleCandidates(c);
  AddDecoderCandidates(c);

  const QStringList files = FileName.isEmpty() ? QStringList{QString()} : BuildFileList(c);
  for (const QString& file : files) {
    // An aborted open tries nothing more.
    if (ThreadCancelRequested()) break;
    c.FileName = file;
    c.SourceName.clear();
    c.source.Reset();
    c.NoSourceRetry = false;
    c.Mmerit = M(0x800000);
    c.ext = upperExt(file);
    RunSourceChain(c);
    if (!BuildSource) continue;
    if (c.source) {
      finishFile(c);
    } else {
      CreateSettingsStore();
      hr = E_FAIL;
    }
  }
  if (ThreadCancelRequested()) hr = E_ABORT;
  if (auto facade = facadeOf(GraphBuilder)) facade->SetCustomGraphBuilder(c.builder);
  return c.builder;
}
