#pragma once
// Graph-test helpers for the MPEG-2 demultiplexer: an output of a type with a recording renderer
// on it, and running a graph without a clock, so the renderers render what arrives at once.
#include <vector>
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/Mpeg2DemuxInterfaces.h"
#include "tests/integration/RecordingRenderer.h"

// Nil (the pin too) when the output cannot be made or connected; refs keeps the recorder.
inline TRecordingRenderer* AddRecordedOutput(IGraphBuilder* graph, IMpeg2Demultiplexer* demux, const char16_t* name, const GUID& major,
                                             const GUID& sub, std::vector<ComPtr<IBaseFilter>>& refs, ComPtr<IPin>& pin) {
  TBCMediaType mt(major);
  mt.SetSubtype(&sub);
  if (FAILED(demux->CreateOutputPin(&mt, const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(name)), pin.ReleaseAndGetAddressOf())))
    return nullptr;
  auto* sink = new TRecordingRenderer;
  refs.emplace_back(static_cast<IBaseFilter*>(sink));
  if (FAILED(graph->AddFilter(sink, name)) || FAILED(graph->ConnectDirect(pin.Get(), sink->GetPin(0), nullptr))) {
    pin.Reset();
    return nullptr;
  }
  return sink;
}

inline HRESULT RunWithoutClock(IGraphBuilder* graph) {
  if (HRESULT hr = QueryAs<IMediaFilter>(graph)->SetSyncSource(nullptr); FAILED(hr)) return hr;
  return QueryAs<IMediaControl>(graph)->Run();
}
