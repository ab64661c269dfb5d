/*
 * Plays made-up samples into a renderer without a real filter graph. A SourcePlan describes the
 * media type, timing and bytes, PlanStream turns it into samples on the source's streaming thread,
 * and PlanSource wraps that stream as a filter. TwoFilterGraph connects the source's pin 0 to the
 * renderer's pin 0 on construction and undoes it all on destruction. A test checks connected,
 * calls Pause, Run and WaitForComplete in that order, and then looks at the renderer.
 */
#pragma once
// A push source of samples made by a callback, and a two-filter graph (source -> renderer)
// connected directly, for the renderer tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <functional>
#include "platform/dshow/BCSource.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/tests/TestFilters.h"

namespace rtest {

inline constexpr GUID kClsidTestSource = "{5B0E8A31-77C2-4E0F-9D43-1A2B3C4D5E01}"_guid;

// The widgets need an application object; the platform stays offscreen.
inline void EnsureApplication() {
  if (qApp) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps referring to argc and argv for as long as it lives, so they must be static.
  static int argc = 1;
  static char arg0[] = "tests";
  static char* argv[] = {arg0, nullptr};
  new QApplication(argc, argv);
}

// An uncompressed video type in a VIDEOINFOHEADER (or VIDEOINFOHEADER2 with a 16:9 aspect).
inline TBCMediaType VideoType(const GUID& subtype, DWORD fourcc, WORD bits, LONG width, LONG height,
                              bool vih2 = false) {
  TBCMediaType mt(MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  // The height may be negative for a top-down picture, so the image size uses its absolute value.
  // For 20 x 10 at 32 bits it is 800 bytes.
  BITMAPINFOHEADER bih{40, width, height, 1, bits, fourcc, DWORD(width * std::labs(height) * bits / 8), 0, 0, 0, 0};
  if (vih2) {
    VIDEOINFOHEADER2 v{};
    // Times are in units of 100 ns, so 400000 is 40 ms, or 25 frames a second.
    v.AvgTimePerFrame = 400000;
    v.dwPictAspectRatioX = 16;
    v.dwPictAspectRatioY = 9;
    v.bmiHeader = bih;
    mt.SetFormatType(&FORMAT_VideoInfo2);
    mt.SetFormat(reinterpret_cast<const BYTE*>(&v), sizeof(v));
  } else {
    VIDEOINFOHEADER v{};
    v.AvgTimePerFrame = 400000;
    v.bmiHeader = bih;
    mt.SetFormatType(&FORMAT_VideoInfo);
    mt.SetFormat(reinterpret_cast<const BYTE*>(&v), sizeof(v));
  }
  mt.SetSampleSize(bih.biSizeImage);
  return mt;
}

// The fill callback must be set whenever count is above 0, and syncEvery must not be 0 because it
// is used as a divisor.
struct SourcePlan {
  TBCMediaType type;
  LONG bufferSize = 0;
  int count = 0;
  REFERENCE_TIME duration = 0;  // per sample
  int syncEvery = 1;            // sample i is a sync point when i % syncEvery == 0
  REFERENCE_TIME offset = 0;    // added to every time stamp
  // Fills sample i; returns its length (-1: no more samples).
  std::function<LONG(int i, BYTE* data, LONG size)> fill;
};

class PlanStream final : public TBCSourceStream {
 public:
  PlanStream(TBCSource* filter, HRESULT* phr, SourcePlan plan)
      : TBCSourceStream("Plan stream", phr, filter, QStringLiteral("Out")), FPlan(std::move(plan)) {}
  HRESULT GetMediaType(TBCMediaType* mt) override {
    *mt = FPlan.type;
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES*) override {
    // The renderer's own wishes are ignored in favour of 4 buffers of the plan's size. An
    // allocator may grant something else, so the size it really gave is checked.
    ALLOCATOR_PROPERTIES want{4, FPlan.bufferSize, 1, 0}, got{};
    HRESULT hr = a->SetProperties(&want, &got);
    if (FAILED(hr)) return hr;
    return got.cbBuffer >= want.cbBuffer ? S_OK : E_FAIL;
  }
  HRESULT OnThreadCreate() override {
    // Each new streaming thread starts at sample 0, so a source that is stopped and started again
    // replays its plan.
    FIndex = 0;
    return S_OK;
  }
  HRESULT FillBuffer(IMediaSample* s) override {
    // S_FALSE ends the stream, either here when the count is reached or below when the callback
    // returns a negative length.
    if (FIndex >= FPlan.count) return S_FALSE;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    const LONG len = FPlan.fill(FIndex, p, s->GetSize());
    if (len < 0) return S_FALSE;
    s->SetActualDataLength(len);
    // With a duration of 400000 and no offset, sample 2 runs from 800000 to 1200000.
    REFERENCE_TIME start = FIndex * FPlan.duration + FPlan.offset, stop = start + FPlan.duration;
    s->SetTime(&start, &stop);
    s->SetSyncPoint(FIndex % FPlan.syncEvery == 0);
    ++FIndex;
    return S_OK;
  }

 private:
  SourcePlan FPlan;
  int FIndex = 0;
};

class PlanSource final : public TBCSource {
 public:
  explicit PlanSource(SourcePlan plan) : TBCSource("Plan source", nullptr, kClsidTestSource) {
    HRESULT hr = S_OK;
    // The stream attaches itself to the filter passed as its parent, and is then found as
    // GetPin(0).
    new PlanStream(this, &hr, std::move(plan));
  }
};

// frames RGB32 frames of one colour (0x00RRGGBB).
inline SourcePlan FlatRgb32Plan(LONG width, LONG height, DWORD colour, int frames) {
  SourcePlan plan;
  plan.type = VideoType(MEDIASUBTYPE_RGB32, BI_RGB, 32, width, height);
  plan.bufferSize = width * height * 4;
  plan.count = frames;
  plan.duration = 400000;
  // Copied into the callback by value, since the plan itself is moved into the stream.
  const LONG bytes = plan.bufferSize;
  plan.fill = [colour, bytes](int, BYTE* p, LONG) {
    for (LONG i = 0; i < bytes; i += 4) std::memcpy(p + i, &colour, 4);
    return bytes;
  };
  return plan;
}

// Source -> renderer, in a fake graph that collects events. The clock is optional.
class TwoFilterGraph {
 public:
  TwoFilterGraph(SourcePlan plan, TBCBaseFilter* renderer) : FRenderer(dstest::Make(renderer)) {
    FSource = dstest::Make(new PlanSource(std::move(plan)));
    FSource->JoinFilterGraph(FGraph, u"Source");
    FRenderer->JoinFilterGraph(FGraph, u"Renderer");
    // A constructor has no result, so a failed connection shows only in this flag.
    connected = SUCCEEDED(FSource->GetPin(0)->Connect(FRenderer->GetPin(0), nullptr));
  }
  ~TwoFilterGraph() {
    // Streaming has to end before the pins are disconnected, and the filters leave the graph
    // before it is released.
    Stop();
    FSource->SetSyncSource(nullptr);
    FRenderer->SetSyncSource(nullptr);
    FSource->GetPin(0)->Disconnect();
    FRenderer->GetPin(0)->Disconnect();
    FSource->JoinFilterGraph(nullptr, nullptr);
    FRenderer->JoinFilterGraph(nullptr, nullptr);
    FSource->NonDelegatingRelease();
    FRenderer->NonDelegatingRelease();
    FGraph->Release();
  }
  void UseClock(IReferenceClock* clock) {
    FSource->SetSyncSource(clock);
    FRenderer->SetSyncSource(clock);
  }
  void Pause() {
    // The renderer goes first in each state change, so it is ready before samples arrive, and on
    // Stop it lets go of a source thread that may be waiting in it.
    FRenderer->Pause();
    FSource->Pause();
  }
  void Run(REFERENCE_TIME start) {
    FRenderer->Run(start);
    FSource->Run(start);
  }
  void Stop() {
    FRenderer->Stop();
    FSource->Stop();
  }
  bool WaitForComplete() { return FGraph->WaitForEvent(EC_COMPLETE); }
  dstest::FakeGraph* Graph() { return FGraph; }

  bool connected = false;

 private:
  dstest::FakeGraph* FGraph = new dstest::FakeGraph;
  TBCBaseFilter* FRenderer;
  TBCBaseFilter* FSource = nullptr;
};

}  // namespace rtest
