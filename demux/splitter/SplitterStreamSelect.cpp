// Stream selection for the audio, subtitle and video menus: the streams in menu order, their
// names, and switching the demuxer (and the connected decoder) to another one.
#include <QLocale>
#include <set>
#include "demux/splitter/MultiSplitter.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/MediaGuids.h"

namespace {
// Codes for the demuxer's demux_control callback. The three switch notices carry no argument; the
// paired-stream query passes a pointer to an id that is both input and output.
constexpr std::int32_t DemuxCtrlSwitchedAudio = 12;
constexpr std::int32_t DemuxCtrlSwitchedVideo = 13;
constexpr std::int32_t DemuxCtrlSwitchedSub = 14;
constexpr std::int32_t DemuxCtrlPairedStream = 16;
// The values index the per-kind counters in Count, but they are not the group numbers that Info
// reports.
enum { KindAudio = 0, KindSub = 1, KindVideo = 2 };
// The system's own audio and video processing filters, kept when a decoder chain is rebuilt.
constexpr GUID CLSID_ZuvAudioProcessing = "{BE27D3D9-0108-4B0A-AAC8-B365A6620EE5}"_guid;
constexpr GUID CLSID_ZuvVideoProcessing = "{011192EE-BA95-49F1-BCBE-6D01AF2FA223}"_guid;

template <class I>
ComPtr<I> graphAs(IFilterGraph* graph) {
  // Stays null when there is no graph or it lacks the interface, so callers test the pointer
  // instead of a result code.
  ComPtr<I> p;
  if (graph) graph->QueryInterface(I::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf()));
  return p;
}

bool supports(IBaseFilter* f, REFIID riid) {
  IUnknown* p = nullptr;
  if (FAILED(f->QueryInterface(riid, reinterpret_cast<void**>(&p))) || !p) return false;
  // Only the presence of the interface matters, so the reference is given back at once.
  p->Release();
  return true;
}

// Renderers (audio: IBasicAudio; video: IBasicVideo or a known renderer) and the processing
// filters. (The pipeline's IsVideoRenderer cannot be linked next to the MP4 parser yet.)
bool worthKeeping(IBaseFilter* f) {
  if (supports(f, IBasicAudio::iid) || supports(f, IBasicVideo::iid)) return true;
  const GUID clsid = GetFilterClassID(f);
  return clsid == CLSID_ZuvAudioProcessing || clsid == CLSID_ZuvVideoProcessing || clsid == CLSID_VideoRenderer ||
         clsid == CLSID_VideoMixingRenderer || clsid == CLSID_VideoMixingRenderer9 ||
         clsid == CLSID_EnhancedVideoRenderer;
}

// Breaks every connection of the filter on both sides.
void disconnectAll(IFilterGraph* graph, IBaseFilter* f) {
  ComPtr<IEnumPins> pins;
  if (FAILED(f->EnumPins(pins.ReleaseAndGetAddressOf())) || !pins) return;
  for (ComPtr<IPin> pin = NextItem<IPin>(pins.Get()); pin; pin = NextItem<IPin>(pins.Get())) {
    // The graph's Disconnect breaks one side only, so both pins are named. The peer goes first,
    // since it is found through this pin's connection.
    if (ComPtr<IPin> peer = GetConnectedPin(nullptr, pin.Get())) graph->Disconnect(peer.Get());
    graph->Disconnect(pin.Get());
  }
}

QString filterName(IBaseFilter* f) {
  FILTER_INFO info{};
  if (FAILED(f->QueryFilterInfo(&info))) return {};
  // QueryFilterInfo hands out a counted reference to the graph, which would leak if it were not
  // released.
  if (info.pGraph) info.pGraph->Release();
  return WCharsToString(info.achName);
}

// Takes the decoder behind peer out of the graph with everything after it, puts back the
// renderers and processing filters, and lets the graph build a new chain from pin.
void rebuildChain(IFilterGraph* graph, IGraphBuilder* builder, IPin* pin, IPin* peer) {
  ComPtr<IBaseFilter> decoder = GetFilterFromPin(peer);
  if (!decoder) return;
  // Names are collected while the filters are still in the graph, so that kept ones return under
  // the same name. The held references keep the filters alive once the graph has let go of them.
  std::vector<std::pair<ComPtr<IBaseFilter>, QString>> chain;
  // The walk stops at a filter already met, so a loop in the graph cannot make it endless.
  std::set<IBaseFilter*> seen{decoder.Get()};
  for (ComPtr<IBaseFilter> f = GetNextFilter(graph, decoder.Get()); f && seen.insert(f.Get()).second;
       f = GetNextFilter(graph, f.Get()))
    chain.emplace_back(f, filterName(f.Get()));
  // Taken apart from the far end back to the decoder.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    disconnectAll(graph, it->first.Get());
    graph->RemoveFilter(it->first.Get());
  }
  disconnectAll(graph, decoder.Get());
  graph->RemoveFilter(decoder.Get());
  std::vector<ComPtr<IBaseFilter>> kept;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // The old decoder and the filters not worth keeping stay out, which leaves the graph to choose
    // new ones for the changed type.
    if (!worthKeeping(it->first.Get())) continue;
    const std::u16string name = it->second.toStdU16String();
    if (SUCCEEDED(graph->AddFilter(it->first.Get(), reinterpret_cast<LPCWSTR>(name.c_str()))))
      kept.push_back(it->first);
  }
  // Render tries filters already in the graph before adding others, which is why the kept ones go
  // back in first.
  builder->Render(pin);
  // Kept filters that the new chain did not use are removed again. The list runs from the renderer
  // back, so reading it in reverse tests the filter nearest the decoder first.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it)
    if (!GetPrevFilter(graph, it->Get())) graph->RemoveFilter(it->Get());
}

QString langText(const char16_t* lang) {
  // Stops at the terminator or after 61 characters, so a field filled to that length without a
  // terminator is not read further.
  int n = 0;
  while (n < 61 && lang[n]) ++n;
  return QString::fromUtf16(lang, n);
}
}  // namespace

// The position in this list is the index that Info and Enable receive. Audio ids 0 and 3 with
// subtitle id 2 give indexes 0, 1, 2 and ordinals 0, 1, 0. Callers hold FDataLock, as the headers
// must not change during the walk.
std::vector<TMultiSplitter::TStreamRef> TMultiSplitter::ListStreams() {
  std::vector<TStreamRef> list;
  if (!FDemuxer) return list;
  int ordinal = 0;
  for (int id = 0; id < Tdemuxer::MaxStreamIds; ++id)
    if (FDemuxer->a_streams[id]) list.push_back({KindAudio, id, ordinal++});
  ordinal = 0;
  for (int id = 0; id < Tdemuxer::MaxStreamIds; ++id)
    if (FDemuxer->s_streams[id]) list.push_back({KindSub, id, ordinal++});
  ordinal = 0;
  for (int id = 0; id < Tdemuxer::MaxStreamIds; ++id)
    if (FDemuxer->v_streams[id]) list.push_back({KindVideo, id, ordinal++});
  return list;
}

HRESULT TMultiSplitter::Count(DWORD* pcStreams) {
  TBCAutoLock l(&FDataLock);
  if (!pcStreams || !FDemuxer) return E_POINTER;
  const std::vector<TStreamRef> list = ListStreams();
  int perKind[3] = {0, 0, 0};
  for (const TStreamRef& s : list) ++perKind[s.kind];
  *pcStreams = DWORD(list.size());
  // Succeeds only if some kind offers a choice. One audio and one video stream store a count of 2
  // and still return E_FAIL, which makes Enable refuse as well.
  return perKind[0] > 1 || perKind[1] > 1 || perKind[2] > 1 ? S_OK : E_FAIL;
}

HRESULT TMultiSplitter::Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup,
                             WCHAR** ppszName, IUnknown** ppObject, IUnknown** ppUnk) {
  TBCAutoLock l(&FDataLock);
  const std::vector<TStreamRef> list = ListStreams();
  // Without a demuxer the list is empty and every index is refused here, so the code below can use
  // FDemuxer freely.
  if (lIndex < 0 || std::size_t(lIndex) >= list.size()) return E_INVALIDARG;
  const TStreamRef& s = list[std::size_t(lIndex)];
  if (ppObject) *ppObject = nullptr;
  if (ppUnk) *ppUnk = nullptr;
  if (plcid) *plcid = 0;
  // Whatever stream is asked about, this is a copy of the first output pin's current type, which
  // the caller has to free.
  if (ppmt) *ppmt = FpOutputs.empty() ? nullptr : CreateMediaType(&FpOutputs[0]->CurrentMediaType());
  const Tdemux_stream* current = s.kind == KindAudio ? FDemuxer->audio : s.kind == KindSub ? FDemuxer->sub : FDemuxer->video;
  if (pdwFlags) *pdwFlags = current && current->id == s.id ? AMSTREAMSELECTINFO_EXCLUSIVE : 0;
  if (pdwGroup) *pdwGroup = s.kind == KindAudio ? 1 : s.kind == KindSub ? 2 : 0;
  if (ppszName) {
    QString name;
    if (s.kind == KindAudio) {
      const Tdemux_audio_header* sh = FDemuxer->a_streams[s.id];
      const QString lang = langText(sh->lang), title = langText(sh->name);
      // Audio streams lead the list, so lIndex + 1 is also their number within the kind; subtitles
      // and video need the ordinal for that. Language eng, no title, format 0x2000, 48000 Hz and 6
      // channels read "A: eng AC3(48,000Hz 6Ch)" in an English locale.
      name = QStringLiteral("A: ") + (lang.isEmpty() ? QString::number(lIndex + 1) : lang) + QLatin1Char(' ');
      if (!title.isEmpty()) name += title + QLatin1Char(' ');
      switch (sh->format) {
        case 0x2000: name += QStringLiteral("AC3"); break;
        case 0x2001: name += QStringLiteral("DTS"); break;
        case 0x10001: name += QStringLiteral("LPCM"); break;
        case 0xFF: name += QStringLiteral("AAC"); break;
        default: name += QString::number(lIndex + 1); break;
      }
      if (sh->wf)
        name += QStringLiteral("(%1Hz %2Ch)").arg(QLocale().toString(qlonglong(sh->wf->nSamplesPerSec))).arg(sh->wf->nChannels);
    } else {
      const char16_t* langField = s.kind == KindSub ? FDemuxer->s_streams[s.id]->lang : FDemuxer->v_streams[s.id]->lang;
      const QString lang = langText(langField);
      name = (s.kind == KindSub ? QStringLiteral("S: ") : QStringLiteral("V: ")) +
             (lang.isEmpty() ? QString::number(s.ordinal + 1) : lang);
    }
    *ppszName = SplitterTaskString(name);
    if (!*ppszName) return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Switches the demuxer (and every list demuxer with that header) to stream id of the kind, and
// offers the pin's new types downstream. False when id already is the current stream.
bool TMultiSplitter::SelectStream(TMultiOutputPin* pin, int kind, int id, std::vector<TRebuild>& rebuild) {
  Tdemux_stream* ds = kind == KindAudio ? FDemuxer->audio : kind == KindSub ? FDemuxer->sub : FDemuxer->video;
  // Also false when the demuxer has no stream of this kind. Nothing has been changed yet, and
  // nothing added to rebuild.
  if (!ds || ds->id == id) return false;
  std::vector<Tdemuxer*> demuxers = FDemuxerList;
  if (demuxers.empty()) demuxers.push_back(FDemuxer);
  for (Tdemuxer* d : demuxers) {
    if (!d) continue;
    Tdemux_stream* s = kind == KindAudio ? d->audio : kind == KindSub ? d->sub : d->video;
    void* sh = kind == KindAudio ? static_cast<void*>(d->a_streams[id])
               : kind == KindSub ? static_cast<void*>(d->s_streams[id])
                                 : static_cast<void*>(d->v_streams[id]);
    // A list demuxer without a header for this id keeps its current stream; the main demuxer is
    // switched in any case.
    if (!s || (!sh && d != FDemuxer)) continue;
    s->id = id;
    // Header and stream point at each other, so both links are set. Subtitles switch by id alone.
    if (kind == KindAudio && sh) {
      s->sh = sh;
      static_cast<Tdemux_audio_header*>(sh)->ds = s;
    } else if (kind == KindVideo && sh) {
      s->sh = sh;
      static_cast<Tdemux_video_header*>(sh)->ds = s;
    }
    // Packets of the old stream must not be delivered as the new one's, and an end already reached
    // by the old stream must not stop reading.
    FreeStreamPackets(s);
    s->eof = 0;
    // Told last, when id, header and queue already describe the new stream.
    if (d->demux_control)
      d->demux_control(d, kind == KindAudio ? DemuxCtrlSwitchedAudio
                          : kind == KindSub ? DemuxCtrlSwitchedSub
                                            : DemuxCtrlSwitchedVideo,
                       nullptr);
  }
  if (pin) {
    // Set before the reconnection, because GetMediaType picks the types by this index.
    pin->FIndex = id;
    if (IPin* peer = pin->GetConnected()) {
      const bool accepted = pin->ReconnectMediaType();
      // That decoder takes the new type but does not follow it: its chain is built again.
      const bool stubborn = kind == KindAudio && GetPinFilterClassID(peer) == CLSID_DMOWrapperFilter;
      if (!accepted || stubborn) {
        // The reference keeps the peer alive while its filter is taken out of the graph; Enable
        // releases it after the restart.
        peer->AddRef();
        rebuild.push_back({pin, peer});
      }
    }
  }
  return true;
}

HRESULT TMultiSplitter::Enable(LONG lIndex, DWORD dwFlags) {
  DWORD count = 0;
  if (Count(&count) != S_OK) return E_FAIL;
  bool audioChanged = false, videoChanged = false, changed = false;
  std::vector<TRebuild> rebuild;
  {
    // Offering the new types reaches the connected pins, which may call back into ours.
    TBCAutoLock fl(&FFilterLock);
    TBCAutoLock l(&FDataLock);
    const std::vector<TStreamRef> list = ListStreams();
    if (lIndex < 0 || std::size_t(lIndex) >= list.size()) return E_INVALIDARG;
    // A call without the enable flag is accepted and changes nothing.
    if (!(dwFlags & AMSTREAMSELECTENABLE_ENABLE)) return S_OK;
    const TStreamRef s = list[std::size_t(lIndex)];
    auto paired = [&](int id) {
      // Preset to the asked id, so a demuxer without the callback, or one that leaves the value
      // alone, reads as having no paired stream.
      std::int32_t other = id;
      if (FDemuxer->demux_control) FDemuxer->demux_control(FDemuxer, DemuxCtrlPairedStream, &other);
      return other;
    };
    if (s.kind == KindAudio) {
      // Choosing the stream that is already current fails without a flush or seek; rebuild is
      // still empty, so no peer reference is lost.
      if (!SelectStream(FAudioPin, KindAudio, s.id, rebuild)) return E_FAIL;
      audioChanged = true;
      const std::int32_t v = paired(s.id);
      // The id comes from the demuxer, so its range is checked before it indexes the header table.
      // If the paired video is already current, videoChanged stays false and the position is kept.
      if (v != s.id && v >= 0 && v < Tdemuxer::MaxStreamIds && FDemuxer->v_streams[v])
        videoChanged = SelectStream(FVideoPin, KindVideo, v, rebuild);
    } else if (s.kind == KindSub) {
      for (Tdemux_sub_header* sh : FDemuxer->s_streams)
        if (sh) sh->inited = 0;
      if (!SelectStream(nullptr, KindSub, s.id, rebuild)) return E_FAIL;
    } else {
      if (!SelectStream(FVideoPin, KindVideo, s.id, rebuild)) return E_FAIL;
      videoChanged = true;
      const std::int32_t a = paired(s.id);
      if (a != s.id && a >= 0 && a < Tdemuxer::MaxStreamIds && FDemuxer->a_streams[a])
        audioChanged = SelectStream(FAudioPin, KindAudio, a, rebuild);
    }
    changed = true;
  }
  // Runs after both locks are released, since pausing, stopping and seeking the graph call back
  // into this filter and its pins.
  if (changed) RestartAfterSelection(audioChanged && videoChanged, rebuild);
  for (TRebuild& r : rebuild) r.peer->Release();
  return S_OK;
}

// Flushes and seeks to where playback was (0 when both streams changed), so the new stream's
// packets start at once, rebuilding the decoder chains that could not follow; through the graph
// when the filter is in one.
void TMultiSplitter::RestartAfterSelection(bool bothChanged, std::vector<TRebuild>& rebuild) {
  ComPtr<IMediaControl> control = graphAs<IMediaControl>(FGraph);
  ComPtr<IMediaSeeking> seeking = graphAs<IMediaSeeking>(FGraph);
  ComPtr<IGraphBuilder> builder = graphAs<IGraphBuilder>(FGraph);
  if (!control || !seeking) {
    // Without a graph the seek goes straight to a pin, the one that last did the seeking or else
    // the first output, and only if the filter's thread exists to act on it.
    if (!FpOutputs.empty() && FThread.ThreadExists()) {
      TMultiOutputPin* seeker = FSeekerPin;
      TMultiOutputPin* pin = seeker ? seeker : FpOutputs[0];
      LONGLONG current = bothChanged ? 0 : FrtCurrent.load();
      pin->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    }
    return;
  }
  OAFilterState state = State_Stopped;
  control->GetState(0, &state);
  if (state == State_Running) control->Pause();
  LONGLONG current = 0, stop = 0;
  // Read before the graph is stopped or rebuilt. At 30 s, changing the audio alone seeks back to
  // 300000000; changing both streams seeks to 0.
  seeking->GetPositions(&current, &stop);
  if (bothChanged) current = 0;
  // Filters can be taken out and connected reliably only in a stopped graph; a switch the decoder
  // followed by itself gets by with a pause.
  if ((bothChanged || !rebuild.empty()) && state != State_Stopped) control->Stop();
  if (builder) {
    for (TRebuild& r : rebuild) {
      // The stored type belongs to the connection about to be broken, so it is dropped before the
      // new chain is built.
      if (r.pin->FStartMT) {
        DeleteMediaType(r.pin->FStartMT);
        r.pin->FStartMT = nullptr;
      }
      rebuildChain(FGraph, builder.Get(), r.pin, r.peer);
    }
  }
  // The seek comes before Run, so playback resumes with the new stream's packets. The stop
  // position is left unchanged.
  seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_NoPositioning);
  if (state == State_Running) control->Run();
}
