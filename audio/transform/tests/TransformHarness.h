/*
 * Drives an audio transform with prepared data and captures its output for tests to inspect.
 * TChain builds the graph from a type and a list of blocks; Connect must succeed before Play, and
 * Play pushes each block through the transform into the recorder. Afterwards a test reads the
 * negotiated type and the received blocks from the recorder, whose mutex guards both.
 */
#pragma once
// A PCM source that sends blocks of chosen sizes, a renderer that records what arrives, and a
// graph joining them through an audio transform, run without a clock.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include "audio/transform/AudioTransform.h"
#include "foundation/options/OptionVariables.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/BCRenderer.h"
#include "platform/dshow/BCSource.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/dshow/system/DirectShowPlatform.h"

namespace transform_test {

// Builds the format block and the media type around it. A nonzero mask selects the extensible
// layout. For 6 channels of 24 bits at 48000 Hz, a block is 18 bytes and a second 864000.
inline TBCMediaType PcmType(int rate, int channels, int bits, std::uint32_t mask = 0, bool isFloat = false) {
  TBCMediaType mt;
  mt.majortype = MEDIATYPE_Audio;
  mt.subtype = isFloat ? MEDIASUBTYPE_IEEE_FLOAT : MEDIASUBTYPE_PCM;
  mt.formattype = FORMAT_WaveFormatEx;
  WAVEFORMATEXTENSIBLE x{};
  // The extensible tag takes precedence over the float and PCM tags, so with a mask the sample
  // kind is told by SubFormat instead.
  x.Format.wFormatTag = WORD(mask ? 0xFFFE : isFloat ? 3 : 1);
  x.Format.nChannels = WORD(channels);
  x.Format.nSamplesPerSec = DWORD(rate);
  x.Format.wBitsPerSample = WORD(bits);
  x.Format.nBlockAlign = WORD(channels * bits / 8);
  x.Format.nAvgBytesPerSec = x.Format.nSamplesPerSec * x.Format.nBlockAlign;
  if (mask) {
    // The bytes that follow the WAVEFORMATEX part: 2 for the valid bits, 4 for the mask and 16 for
    // the subformat GUID.
    x.Format.cbSize = 22;
    x.Samples.wValidBitsPerSample = WORD(bits);
    x.dwChannelMask = mask;
    x.SubFormat = isFloat ? KSDATAFORMAT_SUBTYPE_IEEE_FLOAT : KSDATAFORMAT_SUBTYPE_PCM;
    mt.SetFormat(reinterpret_cast<const BYTE*>(&x), sizeof x);
  } else {
    // Only the leading part is copied; its cbSize is still zero from the initialisation.
    mt.SetFormat(reinterpret_cast<const BYTE*>(&x.Format), sizeof(WAVEFORMATEX));
  }
  mt.SetSampleSize(x.Format.nBlockAlign);
  return mt;
}

// One sample to send: its bytes and its times, in DirectShow's units of 100 ns.
struct TBlock {
  std::vector<std::uint8_t> data;
  REFERENCE_TIME start = 0, stop = 0;
};

// Offers a single media type and sends the queued blocks once, in order. FNext is not rewound, so
// another run needs a new chain.
class TPcmStream final : public TBCSourceStream {
 public:
  TPcmStream(TBCSource* filter, HRESULT* phr, TBCMediaType type, std::vector<TBlock> blocks)
      : TBCSourceStream("PCM stream", phr, filter, QStringLiteral("Out")), FType(std::move(type)), FBlocks(std::move(blocks)) {}
  HRESULT GetMediaType(int pos, TBCMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    *mt = FType;
    return S_OK;
  }
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override { return MediaTypesEqual(*pmt, FType) ? S_OK : S_FALSE; }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES*) override {
    // The floor of 16 keeps the requested size above zero when there are no blocks or only empty
    // ones.
    size_t biggest = 16;
    for (auto& b : FBlocks) biggest = std::max(biggest, b.data.size());
    ALLOCATOR_PROPERTIES want{4, LONG(biggest), 1, 0}, got{};
    return a->SetProperties(&want, &got);
  }
  HRESULT FillBuffer(IMediaSample* s) override {
    // S_FALSE tells the streaming loop that the data has ended, which leads to the end-of-stream
    // notice Play waits for.
    if (FNext >= FBlocks.size()) return S_FALSE;
    const TBlock& b = FBlocks[FNext++];
    BYTE* p = nullptr;
    s->GetPointer(&p);
    // Relies on DecideBufferSize having asked for buffers as large as the biggest block.
    std::memcpy(p, b.data.data(), b.data.size());
    // Blocks may be shorter than the buffer, so the real length has to be set for each one.
    s->SetActualDataLength(LONG(b.data.size()));
    REFERENCE_TIME start = b.start, stop = b.stop;
    s->SetTime(&start, &stop);
    s->SetSyncPoint(TRUE);
    return S_OK;
  }

 private:
  TBCMediaType FType;
  std::vector<TBlock> FBlocks;
  size_t FNext = 0;
};

class TPcmSource final : public TBCSource {
 public:
  TPcmSource(TBCMediaType type, std::vector<TBlock> blocks)
      : TBCSource("PCM source", nullptr, "{6A3F7C21-33B1-4C8E-9C55-3E1D8A7B2F01}"_guid) {
    HRESULT hr = S_OK;
    // The pointer is not kept here; Connect later finds the stream as this filter's first output
    // pin.
    new TPcmStream(this, &hr, std::move(type), std::move(blocks));
  }
};

struct TReceived {
  std::vector<std::uint8_t> data;
  REFERENCE_TIME start = 0, stop = 0;
  // True when the sample carried a media type of its own, which is how DirectShow announces a
  // format change in mid-stream.
  bool typed = false;
};

class TPcmRecorder final : public TBCBaseRenderer {
 public:
  TPcmRecorder() : TBCBaseRenderer("{6A3F7C21-33B1-4C8E-9C55-3E1D8A7B2F02}"_guid, "PCM recorder", nullptr, nullptr) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* mt) override { return mt->majortype == MEDIATYPE_Audio ? S_OK : S_FALSE; }
  // Keeps the type agreed with the transform, so tests can check what its output pin settled on.
  HRESULT SetMediaType(const AM_MEDIA_TYPE* mt) override {
    std::lock_guard<std::mutex> g(m);
    type = *mt;
    return S_OK;
  }
  HRESULT DoRenderSample(IMediaSample* s) override {
    TReceived r;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    // The bytes are copied because the sample's buffer goes back to its allocator for reuse.
    r.data.assign(p, p + s->GetActualDataLength());
    s->GetTime(&r.start, &r.stop);
    AM_MEDIA_TYPE* mt = nullptr;
    r.typed = s->GetMediaType(&mt) == S_OK && mt;
    DeleteMediaType(mt);
    // Locked only for the append; the copying above works on a local object.
    std::lock_guard<std::mutex> g(m);
    received.push_back(std::move(r));
    return S_OK;
  }
  std::mutex m;
  TBCMediaType type;
  std::vector<TReceived> received;
};

// source → transform → recorder, played to the end without a clock.
struct TChain {
  ComPtr<IGraphBuilder> graph;
  // Plain pointers for reaching the concrete classes. The references in refs keep both filters
  // alive as long as the chain.
  TPcmRecorder* recorder = nullptr;
  TAudioTransform* transform = nullptr;
  ComPtr<IBaseFilter> refs[3];

  TChain(const TBCMediaType& type, std::vector<TBlock> blocks, bool inplace) {
    // Registration comes first, since CoCreateInstance looks up the filter graph class by its
    // identifier.
    RegisterDirectShowPlatform();
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                     reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf()));
    auto* source = new TPcmSource(type, std::move(blocks));
    HRESULT hr = S_OK;
    transform = new TAudioTransform(nullptr, &hr, inplace);
    recorder = new TPcmRecorder;
    refs[0] = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(source));
    refs[1] = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(transform));
    refs[2] = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(recorder));
    graph->AddFilter(refs[0].Get(), u"source");
    graph->AddFilter(refs[1].Get(), u"transform");
    graph->AddFilter(refs[2].Get(), u"recorder");
  }
  HRESULT Connect() {
    // The input side is joined first, so the transform knows its input type when its output is
    // negotiated. ConnectDirect puts no other filters in between.
    HRESULT hr = graph->ConnectDirect(FilterPins(refs[0].Get(), PINDIR_OUTPUT)[0].Get(),
                                      FilterPins(refs[1].Get(), PINDIR_INPUT)[0].Get(), nullptr);
    if (FAILED(hr)) return hr;
    return graph->ConnectDirect(FilterPins(refs[1].Get(), PINDIR_OUTPUT)[0].Get(),
                                FilterPins(refs[2].Get(), PINDIR_INPUT)[0].Get(), nullptr);
  }
  // Runs until the recorder saw the end of the stream.
  bool Play() {
    // Without a clock the recorder takes samples as they arrive instead of waiting for their start
    // times. This has to be set before the graph runs.
    QueryAs<IMediaFilter>(graph.Get())->SetSyncSource(nullptr);
    auto control = QueryAs<IMediaControl>(graph.Get());
    auto events = QueryAs<IMediaEvent>(graph.Get());
    if (FAILED(control->Run())) return false;
    bool done = false;
    // At most 500 waits of 10 ms, about 5 seconds. An event that is already queued uses up a turn
    // without the wait, and running out of turns returns false.
    for (int i = 0; i < 500 && !done; ++i) {
      LONG code;
      LONG_PTR p1, p2;
      if (events->GetEvent(&code, &p1, &p2, 10) == S_OK) {
        // Event parameters can own strings or references, so each event fetched is released,
        // whatever its code.
        events->FreeEventParams(code, p1, p2);
        done = code == EC_COMPLETE;
      }
    }
    control->Stop();
    return done;
  }
};

}  // namespace transform_test
