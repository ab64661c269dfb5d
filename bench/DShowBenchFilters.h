/*
 * Supplies a media graph whose filters do almost no work, so that a benchmark mostly measures the
 * cost of moving samples between them. BenchGraph::Build creates the filters, adds them to a graph
 * manager and connects them in order; the caller then drives the graph through the control and
 * events members. While it runs, the source stream stamps and numbers each sample, and each
 * pass-through changes one byte and counts it. The context switch total is independent of the
 * graph and covers the whole process.
 */
#pragma once
// A counting source, a pass-through in-place filter, the graph they are played in and a count of
// context switches, shared by the media-graph benchmarks.
#include <sys/resource.h>
#include <atomic>
#include <cstring>
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCSource.h"
#include "platform/dshow/BCTransInPlace.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/filters/NullRenderer.h"
#include "platform/dshow/graph/GraphClasses.h"
#include "platform/dshow/graph/PinUtil.h"

namespace dsbench {

inline constexpr GUID kClsidSource = "{3D9B0E6A-55C1-4F0B-8E7A-2B61C0D40001}"_guid;
inline constexpr GUID kClsidPass = "{3D9B0E6A-55C1-4F0B-8E7A-2B61C0D40002}"_guid;
// In units of 100 ns: 400000 is 40 ms, or 25 samples a second.
inline constexpr REFERENCE_TIME kDuration = 400000;

inline TBCMediaType BenchType() {
  TBCMediaType mt(MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_YUY2);
  mt.SetFormatType(&FORMAT_None);
  mt.SetSampleSize(64);
  return mt;
}

// Delivers `count` time-stamped samples of 64 bytes, then ends the stream.
class CountingStream final : public TBCSourceStream {
 public:
  CountingStream(TBCSource* filter, HRESULT* phr, int count, LONG buffers)
      : TBCSourceStream("Bench stream", phr, filter, QStringLiteral("Out")), FCount(count), FBuffers(buffers) {}
  HRESULT GetMediaType(TBCMediaType* mt) override {
    *mt = BenchType();
    return S_OK;
  }
  // The sample size matches the 64 bytes declared in BenchType. An alignment left at 0 by the
  // other side is raised to 1, a larger one is kept.
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* req) override {
    ALLOCATOR_PROPERTIES want{FBuffers, 64, std::max<LONG>(1, req->cbAlign), 0}, got{};
    return a->SetProperties(&want, &got);
  }
  // Starts the numbering again with each streaming thread, so a graph that is stopped and run
  // again delivers the full count.
  HRESULT OnThreadCreate() override {
    FIndex = 0;
    return S_OK;
  }
  // S_FALSE tells the base class that the stream is over. Otherwise the sample carries its own
  // index as its only data, 4 of the 64 bytes, and follows the previous one without a gap: index 3
  // runs from 1200000 to 1600000.
  HRESULT FillBuffer(IMediaSample* s) override {
    if (FIndex >= FCount) return S_FALSE;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::memcpy(p, &FIndex, sizeof(FIndex));
    s->SetActualDataLength(sizeof(FIndex));
    REFERENCE_TIME start = FIndex * kDuration, stop = start + kDuration;
    s->SetTime(&start, &stop);
    ++FIndex;
    return S_OK;
  }

 private:
  int FCount;
  LONG FBuffers;
  int FIndex = 0;
};

class CountingSource final : public TBCSource {
 public:
  CountingSource(int count, LONG buffers) : TBCSource("Bench source", nullptr, kClsidSource) {
    HRESULT hr = S_OK;
    // The pointer is not kept: the stream attaches itself to the filter passed to it, and Build
    // finds it as the source's output pin.
    new CountingStream(this, &hr, count, buffers);
  }
};

// Touches one byte of each sample and passes it on.
class PassThrough final : public TBCTransInPlaceFilter {
 public:
  PassThrough() : TBCTransInPlaceFilter("Bench pass-through", nullptr, kClsidPass, nullptr, true) {}
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mt) override {
    return mt->majortype == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT Transform(IMediaSample* s) override {
    BYTE* p = nullptr;
    s->GetPointer(&p);
    // Flips the lowest bit, so a second pass-through undoes the first: 6 becomes 7, then 6 again.
    p[0] ^= 1;
    ++FSeen;
    return S_OK;
  }
  // Atomic because Transform counts on the streaming thread while another thread may read the
  // total.
  std::atomic<long> FSeen{0};
};

// Context switches of every thread of the process so far.
inline long ContextSwitches() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_nvcsw + u.ru_nivcsw;
}


// Takes a filter fresh from new and returns the reference that keeps it alive; when the last
// reference goes, so does the filter.
template <class T>
ComPtr<IBaseFilter> Wrap(T* f) {
  return QueryAs<IBaseFilter>(f->GetNonDelegatingUnknown());
}

// source -> `passes` pass-through filters -> null renderer, built through the graph manager.
struct BenchGraph {
  ComPtr<IGraphBuilder> graph;
  ComPtr<IMediaControl> control;
  ComPtr<IMediaEventEx> events;

  // False when any step fails.
  bool Build(int count, LONG buffers, int passes, bool noClock) {
    // The class must be registered before CoCreateInstance can find the graph manager.
    RegisterGraphClasses();
    if (CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                         reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())) != S_OK)
      return false;
    control = QueryAs<IMediaControl>(graph.Get());
    events = QueryAs<IMediaEventEx>(graph.Get());
    std::vector<ComPtr<IBaseFilter>> chain{Wrap(new CountingSource(count, buffers))};
    for (int i = 0; i < passes; ++i) chain.push_back(Wrap(new PassThrough()));
    chain.push_back(Wrap(new TSystemNullRenderer()));
    // Names follow the position in the chain: with two passes, F0 is the source, F1 and F2 the
    // pass-throughs and F3 the renderer.
    for (std::size_t i = 0; i < chain.size(); ++i) {
      const std::u16string name = u"F" + QString::number(i).toStdU16String();
      if (FAILED(graph->AddFilter(chain[i].Get(), name.c_str()))) return false;
    }
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      auto out = FilterPins(chain[i].Get(), PINDIR_OUTPUT);
      auto in = FilterPins(chain[i + 1].Get(), PINDIR_INPUT);
      if (out.empty() || in.empty() || graph->Connect(out[0].Get(), in[0].Get()) != S_OK) return false;
    }
    // With no clock the time stamps hold nothing back; by the stamps alone, 1000 samples would
    // last 40 s.
    if (noClock) {
      auto filter = QueryAs<IMediaFilter>(graph.Get());
      if (!filter || filter->SetSyncSource(nullptr) != S_OK) return false;
    }
    return control && events;
  }
};

}  // namespace dsbench
