/*
 * Lets a test drive one TVideoTransform by hand, from the settings it reads to the bytes it
 * delivers. A TTransformGraph writes the settings first, then constructs the transform between a
 * source and a renderer; the test connects, runs and pushes, in that order. A pushed picture
 * travels from the source's pin through the transform to DoRenderSample, which stores a copy for
 * Frames(). TControlGraph takes the place of a real filter graph and notes events and run or pause
 * requests. The program-wide video options outlive a graph, so its destructor sets them back for
 * the next test.
 */
#pragma once
// The video transform between a pin the test pushes raw pictures from and a renderer that keeps
// what it is given, in a graph that records events and answers IMediaControl; settings from a
// fresh option area the test fills first.
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <variant>
#include "foundation/settings/SettingsStore.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/tests/TestFilters.h"
#include "tests/support/EnvGuard.h"
#include "codecs/link/VideoOptions.h"
#include "video/transform/VideoTransform.h"

namespace vttest {

using Bytes = std::vector<std::uint8_t>;

// An uncompressed video type: the subtype, its bitmap compression and bit count, a signed height.
inline TBCMediaType RawVideoType(const GUID& subtype, DWORD compression, WORD bits, LONG w, LONG h,
                                 bool vih2 = false, DWORD aspectX = 0, DWORD aspectY = 0) {
  TBCMediaType mt(MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(vih2 ? &FORMAT_VideoInfo2 : &FORMAT_VideoInfo);
  const ULONG size = vih2 ? sizeof(VIDEOINFOHEADER2) : sizeof(VIDEOINFOHEADER);
  BYTE* p = mt.AllocFormatBuffer(size);
  // Fields not set below, such as the source and target rectangles, have to read as zero rather
  // than as leftover memory.
  std::memset(p, 0, size);
  // The bitmap header lies at a different offset in the two format blocks; choosing the pointer
  // once lets the code below fill either kind.
  BITMAPINFOHEADER* bih = vih2 ? &reinterpret_cast<VIDEOINFOHEADER2*>(p)->bmiHeader
                               : &reinterpret_cast<VIDEOINFOHEADER*>(p)->bmiHeader;
  // Only the larger block has aspect fields, so aspectX and aspectY are ignored without vih2. The
  // frame time of 400000 units of 100 ns is 40 ms, or 25 pictures a second.
  if (vih2) {
    auto* v = reinterpret_cast<VIDEOINFOHEADER2*>(p);
    v->dwPictAspectRatioX = aspectX;
    v->dwPictAspectRatioY = aspectY;
    v->AvgTimePerFrame = 400000;
  } else {
    reinterpret_cast<VIDEOINFOHEADER*>(p)->AvgTimePerFrame = 400000;
  }
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = w;
  bih->biHeight = h;
  bih->biBitCount = bits;
  bih->biPlanes = 1;
  bih->biCompression = compression;
  // A negative height marks a top-down picture, hence the abs. Multiplying before dividing keeps
  // 12-bit types exact: 32 x 16 x 12 / 8 = 768 bytes.
  bih->biSizeImage = DWORD(std::abs(w * h) * bits / 8);
  mt.SetSampleSize(bih->biSizeImage);
  return mt;
}
// Twelve bits a pixel is the average over the planes: 8 for luma and 2 for each quarter-size
// chroma plane.
inline TBCMediaType YV12Type(LONG w, LONG h) { return RawVideoType(MEDIASUBTYPE_YV12, MAKEFOURCC('Y', 'V', '1', '2'), 12, w, h); }

// Pushes whole pictures of its type.
class TFramePin : public TBCBaseOutputPin {
 public:
  // The base is given the address of FHr before that member is initialised; its own initialiser
  // sets it to S_OK once the base is built.
  TFramePin(TBCBaseFilter* f, TBCCritSec* lock, const TBCMediaType& mt)
      : TBCBaseOutputPin("Frame pin", f, lock, &FHr, QStringLiteral("Out")), type(mt) {}
  // Compares major type and subtype only, so a type with another size or format block still
  // passes.
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override {
    return pmt->majortype == type.majortype && pmt->subtype == type.subtype ? S_OK : S_FALSE;
  }
  HRESULT GetMediaType(int pos, TBCMediaType* mt) override {
    // One type is on offer, at position 0; the code for "no more items" is what ends an
    // enumeration.
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    *mt = type;
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES*) override {
    // Two buffers of at least 64 bytes, byte aligned and without a prefix. A 32 x 16 YV12 type
    // asks for 768 bytes each, while a type with no sample size still gets 64.
    ALLOCATOR_PROPERTIES want{2, LONG(std::max<ULONG>(type.lSampleSize, 64)), 1, 0}, got{};
    return a->SetProperties(&want, &got);
  }
  HRESULT Push(const Bytes& picture, REFERENCE_TIME start) {
    IMediaSample* s = nullptr;
    HRESULT hr = GetDeliveryBuffer(&s, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    // Copies no more than the buffer holds. The sample's length becomes the copied count, so a
    // test may also push a short sample, such as the 16 bytes that follow a picture handed over
    // directly.
    const std::size_t n = std::min<std::size_t>(picture.size(), std::size_t(s->GetSize()));
    std::memcpy(p, picture.data(), n);
    s->SetActualDataLength(LONG(n));
    // Each sample lasts the 400000 units that RawVideoType puts in the format block, so pictures
    // pushed 400000 apart follow without a gap.
    REFERENCE_TIME stop = start + 400000;
    s->SetTime(&start, &stop);
    s->SetSyncPoint(TRUE);
    hr = Deliver(s);
    // The reference from GetDeliveryBuffer is given back whether or not the delivery succeeded;
    // otherwise the two buffers would soon run out and the next Push would wait for one.
    s->Release();
    return hr;
  }
  TBCMediaType type;

 private:
  HRESULT FHr = S_OK;
};

class TFrameSource final : public TBCBaseFilter {
 public:
  explicit TFrameSource(const TBCMediaType& mt, REFCLSID clsid = dstest::kClsidSource)
      : TBCBaseFilter("Frame source", nullptr, &lock, clsid) {
    // Made in the body, when lock is already constructed; the filter owns the pin and deletes it
    // in its destructor.
    pin = new TFramePin(this, &lock, mt);
  }
  ~TFrameSource() override { delete pin; }
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override { return n == 0 ? pin : nullptr; }
  TBCCritSec lock;
  TFramePin* pin;
};

// What the renderer was given: the bytes and the type of the connection at the time.
struct TFrame {
  Bytes bytes;
  GUID subtype;
  LONG width, height;  // biWidth, biHeight of the connection
};

// Accepts the subtypes a test lists and stores what arrives. The mutex covers current and frames,
// which the delivering thread writes while a test may be reading; accepted and vih2Only are read
// without it, so set them before connecting.
class TFrameRenderer final : public TBCBaseRenderer {
 public:
  explicit TFrameRenderer(REFCLSID clsid = dstest::kClsidRenderer)
      : TBCBaseRenderer(clsid, "Frame renderer", nullptr, nullptr) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* mt) override {
    if (mt->majortype != MEDIATYPE_Video) return S_FALSE;
    // The subtype must be in the list and, when vih2Only is set, the format block must be the
    // larger kind as well.
    for (const GUID& s : accepted)
      if (mt->subtype == s && (!vih2Only || mt->formattype == FORMAT_VideoInfo2)) return S_OK;
    return S_FALSE;
  }
  HRESULT SetMediaType(const AM_MEDIA_TYPE* mt) override {
    std::lock_guard<std::mutex> g(m);
    current = *mt;
    return S_OK;
  }
  HRESULT DoRenderSample(IMediaSample* s) override {
    BYTE* p = nullptr;
    s->GetPointer(&p);
    TFrame f;
    // The bytes are copied because the sample's buffer goes back to its allocator for reuse. The
    // actual length counts here, not the buffer's size.
    f.bytes.assign(p, p + s->GetActualDataLength());
    std::lock_guard<std::mutex> g(m);
    BITMAPINFOHEADER bih{};
    // Any format other than FORMAT_VideoInfo2 is read as a VIDEOINFOHEADER, so accepted types have
    // to carry one of the two.
    const auto* vi = current.formattype == FORMAT_VideoInfo2
                         ? &reinterpret_cast<const VIDEOINFOHEADER2*>(current.pbFormat)->bmiHeader
                         : &reinterpret_cast<const VIDEOINFOHEADER*>(current.pbFormat)->bmiHeader;
    bih = *vi;
    f.subtype = current.subtype;
    f.width = bih.biWidth;
    f.height = bih.biHeight;
    frames.push_back(std::move(f));
    return S_OK;
  }
  // Returns a copy made under the lock, so a test can walk through it while further frames arrive.
  std::vector<TFrame> Frames() {
    std::lock_guard<std::mutex> g(m);
    return frames;
  }
  std::vector<GUID> accepted{MEDIASUBTYPE_YV12};
  bool vih2Only = false;
  std::mutex m;
  TBCMediaType current;
  std::vector<TFrame> frames;
};

// A graph that collects events and knows a run state for IMediaControl.
class TControlGraph final : public IFilterGraph, public IMediaEventSink, public IMediaControl {
 public:
  // Each of the three bases brings its own IUnknown, so a request for IUnknown is answered through
  // IFilterGraph every time: COM compares that pointer to tell objects apart.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IFilterGraph::iid) *ppv = static_cast<IFilterGraph*>(this);
    else if (riid == IMediaEventSink::iid) *ppv = static_cast<IMediaEventSink*>(this);
    else if (riid == IMediaControl::iid) *ppv = static_cast<IMediaControl*>(this);
    else return *ppv = nullptr, E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ULONG(++ref); }
  ULONG Release() override { return ULONG(--ref); }  // owned by the harness
  // The harness joins and connects its filters directly, so the graph-building calls here simply
  // decline.
  HRESULT AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
  HRESULT EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
  HRESULT FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  HRESULT ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT Reconnect(IPin*) override { return E_NOTIMPL; }
  HRESULT Disconnect(IPin*) override { return E_NOTIMPL; }
  HRESULT SetDefaultSyncSource() override { return E_NOTIMPL; }
  // Locked because a filter may report from a streaming thread while the test counts events.
  HRESULT Notify(LONG code, LONG_PTR p1, LONG_PTR p2) override {
    std::lock_guard<std::mutex> g(m);
    events.push_back({code, p1, p2});
    return S_OK;
  }
  int Count(LONG code) {
    std::lock_guard<std::mutex> g(m);
    int n = 0;
    for (auto& e : events) n += e.code == code;
    return n;
  }
  // Searches from the newest event back. The -1 for "no such event" could also be a recorded
  // parameter; Count tells the two apart.
  LONG_PTR LastParam(LONG code) {
    std::lock_guard<std::mutex> g(m);
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->code == code) return it->p1;
    return -1;
  }
  // IMediaControl: the state only (the filters are run by the harness).
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  // Records the state and counts the request without touching a filter, so a test can see that the
  // transform asked. Pause does the same, while Stop is not counted.
  HRESULT Run() override { return state = State_Running, ++runs, S_OK; }
  HRESULT Pause() override { return state = State_Paused, ++pauses, S_OK; }
  HRESULT Stop() override { return state = State_Stopped, S_OK; }
  HRESULT GetState(LONG, OAFilterState* pfs) override { return *pfs = state, S_OK; }
  HRESULT RenderFile(BSTR) override { return E_NOTIMPL; }
  HRESULT AddSourceFilter(BSTR, IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_FilterCollection(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_RegFilterCollection(IDispatch**) override { return E_NOTIMPL; }
  HRESULT StopWhenReady() override { return E_NOTIMPL; }

  struct Event {
    LONG code;
    LONG_PTR p1, p2;
  };
  std::atomic<LONG> ref{1};
  std::mutex m;
  std::vector<Event> events;
  // Starts as running, so a filter that asks before any control call is told the graph runs.
  std::atomic<OAFilterState> state{State_Running};
  std::atomic<int> runs{0}, pauses{0};
};

using TSetting = std::variant<int, bool, std::vector<double>>;
using TSettings = std::map<QString, TSetting>;

// Settings written into a fresh option area before anything reads them.
class TOptionArea {
 public:
  explicit TOptionArea(const TSettings& values) : FEnv("ZUV_CONFIG_HOME", FDir.path().toLocal8Bit()) {
    // Runs after FEnv has pointed the configuration variable at the new directory, so the store
    // opens there and not on the user's own settings.
    CreateSettingsStore();
    if (!SettingsStore->OpenKey(SettingsRegistryKey + SettingsIdentityKey + u'\\' + OptionAreaKey, true)) return;
    for (const auto& [name, v] : values) {
      // The variant keeps the type the test wrote: 2 is stored as an integer and true as a
      // boolean, so write a setting in the type its reader expects.
      if (const int* i = std::get_if<int>(&v)) SettingsStore->WriteInteger(name, *i);
      else if (const bool* b = std::get_if<bool>(&v)) SettingsStore->WriteBool(name, *b);
      else {
        const auto& d = std::get<std::vector<double>>(v);
        // A list of doubles is stored as its raw bytes; three values make 24.
        SettingsStore->WriteBinaryData(name, d.data(), std::int32_t(d.size() * sizeof(double)));
      }
    }
    SettingsStore->CloseKey();
  }

 private:
  // Declared before FEnv on purpose: the directory has to exist when its path is put into the
  // variable, and it is removed only after FEnv is gone.
  QTemporaryDir FDir;
  EnvGuard FEnv;
};

// Source -> transform -> renderer. The program-wide video values go back to their defaults.
class TTransformGraph {
 public:
  TTransformGraph(const TSettings& settings, const TBCMediaType& in, std::vector<GUID> accepted = {MEDIASUBTYPE_YV12},
                  REFCLSID rendererClass = dstest::kClsidRenderer, REFCLSID sourceClass = dstest::kClsidSource)
      : FArea(settings), source(new TFrameSource(in, sourceClass)), renderer(new TFrameRenderer(rendererClass)) {
    // Constructed in the body, after FArea has written the settings it is to read.
    transform = new TVideoTransform(QStringLiteral("Transform under test"), false, false, false);
    // The harness holds one reference to each filter until its destructor, so references that
    // others take and drop in between cannot delete one.
    for (TBCBaseFilter* f : filters()) f->NonDelegatingAddRef();
    renderer->accepted = std::move(accepted);
    for (TBCBaseFilter* f : filters()) f->JoinFilterGraph(&graph, u"f");
  }
  ~TTransformGraph() {
    // Three separate passes: all filters are stopped before any leaves the graph, and all have
    // left before any is released, so none still runs while a neighbour goes away.
    for (TBCBaseFilter* f : filters()) f->Stop();
    for (TBCBaseFilter* f : filters()) f->JoinFilterGraph(nullptr, nullptr);
    for (TBCBaseFilter* f : filters()) f->NonDelegatingRelease();
    ResetVideoOptions();
  }
  // Static so that a test with a graph of its own can call it too. A test that changes another
  // program-wide option has to restore that one itself.
  static void ResetVideoOptions() {
    ChangeTBFilter = false;
    ScreenReverse = false;
    RotateImage = 0;
    VideoMarginPos = 50;
    BrightnessAmp = 64;
    GeFYV12Fix = false;
  }
  HRESULT ConnectInput() { return source->pin->Connect(transform->GetPin(0), nullptr); }
  HRESULT ConnectAll() {
    HRESULT hr = ConnectInput();
    // The output is tried once the input is connected; a failure there is returned as it is.
    return SUCCEEDED(hr) ? transform->GetPin(1)->Connect(renderer->InputPin(), nullptr) : hr;
  }
  HRESULT Run() {
    // Starts the source first, which loses nothing here, since it sends only when Push is called.
    // The first failure ends the loop, and the destructor stops whatever was started.
    for (TBCBaseFilter* f : filters()) {
      const HRESULT hr = f->Run(0);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }
  HRESULT Push(const Bytes& picture, REFERENCE_TIME start = 0) { return source->pin->Push(picture, start); }

  TControlGraph graph;

 private:
  std::vector<TBCBaseFilter*> filters() { return {source, transform, renderer}; }
  TOptionArea FArea;

 public:
  TFrameSource* source;
  TVideoTransform* transform;
  TFrameRenderer* renderer;
};

}  // namespace vttest
