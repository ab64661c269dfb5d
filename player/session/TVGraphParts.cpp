/*
 * Assembles the playback side of an MPEG-2 stream and holds small helpers for capture graphs.
 * RenderTVStream is the main path: it links the tee to the demultiplexer and the recorder, has
 * AddTVDemuxOutputs create the two elementary outputs, then fills a graph builder with candidate
 * filters and lets it render the pins. The candidates go into the builder before its first Render
 * call, so that they are there to be chosen. A recorder or audio analyser that cannot be connected
 * does not end the rendering; a missing link or demultiplexer output does.
 */
#include "player/session/TVGraphParts.h"

#include <cstring>
#include "capture/TPWriteFilter.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/graph/PinUtil.h"
#include "sources/tv/AudioDetectFilter.h"
#include "sources/tv/TransportDetectFilter.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/candidates/CodecKinds.h"
#include "pipeline/extfilters/ExtFilterEntries.h"
#include "pipeline/policy/GraphPolicy.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/Mpeg2DemuxInterfaces.h"
#include "foundation/settings/OptionAreaKey.h"

namespace {

constexpr GUID CLSID_Mpeg2DecFilter = "{39F498AF-1A09-4275-B193-673B0BA3D478}"_guid;
constexpr LONGLONG kChosenMerit = 0x800001;

// 720 x 480, 4:3, 29.97 per second, 4 Mbit/s.
constexpr BYTE kSequenceHeader[] = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x01, 0xE0, 0x24, 0x09, 0xC4, 0x23, 0x80};

TBCMediaType videoType() {
  TBCMediaType mt(MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_MPEG2_VIDEO);
  mt.SetFormatType(&FORMAT_MPEG2Video);
  // MPEG2VIDEOINFO declares its sequence header as a single DWORD, so the 12 header bytes need a
  // block measured from that field's offset; sizeof the structure would leave room for just four.
  const ULONG size = ULONG(offsetof(MPEG2VIDEOINFO, dwSequenceHeader) + sizeof(kSequenceHeader));
  auto* info = reinterpret_cast<MPEG2VIDEOINFO*>(mt.AllocFormatBuffer(size));
  std::memset(info, 0, size);
  info->hdr.rcSource = {0, 0, 720, 480};
  info->hdr.rcTarget = {0, 0, 720, 480};
  info->hdr.dwBitRate = 4000000;
  // In units of 100 ns: 10,000,000 / 29.97 gives 333,667.
  info->hdr.AvgTimePerFrame = 333667;
  info->hdr.dwPictAspectRatioX = 4;
  info->hdr.dwPictAspectRatioY = 3;
  info->hdr.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->hdr.bmiHeader.biWidth = 720;
  info->hdr.bmiHeader.biHeight = 480;
  info->dwProfile = 2;  // main profile
  info->dwLevel = 2;    // main level
  info->cbSequenceHeader = sizeof(kSequenceHeader);
  std::memcpy(info->dwSequenceHeader, kSequenceHeader, sizeof(kSequenceHeader));
  return mt;
}

TBCMediaType audioType(bool ac3) {
  TBCMediaType mt(MEDIATYPE_Audio);
  mt.SetSubtype(ac3 ? &MEDIASUBTYPE_DOLBY_AC3 : &MEDIASUBTYPE_MPEG2_AUDIO);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  if (ac3) {
    auto* w = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    *w = {WAVE_FORMAT_DOLBY_AC3, 2, 48000, 0, 1536, 0, 0};
  } else {
    auto* w = reinterpret_cast<MPEG1WAVEFORMAT*>(mt.AllocFormatBuffer(sizeof(MPEG1WAVEFORMAT)));
    std::memset(w, 0, sizeof(MPEG1WAVEFORMAT));
    // The average of 32000 bytes a second is dwHeadBitrate / 8 (256000 / 8), so the two change
    // together. cbSize counts the MPEG fields that follow the WAVEFORMATEX part.
    w->wfx = {WAVE_FORMAT_MPEG, 2, 48000, 32000, 1, 0, WORD(sizeof(MPEG1WAVEFORMAT) - sizeof(WAVEFORMATEX))};
    w->fwHeadLayer = 2;  // ACM_MPEG_LAYER2
    w->dwHeadBitrate = 256000;
    w->fwHeadMode = 1;  // ACM_MPEG_STEREO
  }
  return mt;
}

ComPtr<IPin> createOutput(IMpeg2Demultiplexer* demux, const char16_t* name, TBCMediaType mt) {
  ComPtr<IPin> pin;
  if (FAILED(demux->CreateOutputPin(&mt, const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(name)), pin.ReleaseAndGetAddressOf())))
    pin.Reset();
  return pin;
}

void mapStreamId(IPin* pin, ULONG id) {
  // A pin with a PID map belongs to a transport stream, where packets are chosen by PID and no
  // stream id applies; just program stream pins go on to the mapping.
  if (QueryAs<IMPEG2PIDMap>(pin)) return;
  if (auto map = QueryAs<IMPEG2StreamIdMap>(pin)) map->MapStreamId(id, MEDIA_ELEMENTARY_STREAM, 0, 0);
}

// Adds nothing when CreateExtFilter yields no filter for the index. kindBit and kind have to name
// the same codec: 0x2 goes with ckMpeg2Video, 0x10 with ckMpeg2Audio and 0x20 with ckAc3.
void addExternal(TCustomGraphBuilder* builder, int index, DWORD kindBit, int kind) {
  TGUIDArray types;
  GetCodecMediaTypes(kind, &types, true);
  if (TBaseGraphFilter* f = CreateExtFilter(index, kindBit, &types, kChosenMerit)) builder->AddFilter(f);
}

}  // namespace

// Without IMpeg2Demultiplexer on the filter, video and audio keep what they held; after a failed
// pin creation one of them may be set and the other empty, so callers go by the return value.
bool AddTVDemuxOutputs(IBaseFilter* demux, bool transport, ComPtr<IPin>& video, ComPtr<IPin>& audio) {
  auto d = QueryAs<IMpeg2Demultiplexer>(demux);
  if (!d) return false;
  video = createOutput(d.Get(), u"MPEG Video", videoType());
  audio = transport ? createOutput(d.Get(), u"AC3 Audio", audioType(true)) : createOutput(d.Get(), u"MPEG Audio", audioType(false));
  if (!video || !audio) return false;
  mapStreamId(video.Get(), 0xE0);
  mapStreamId(audio.Get(), 0xC0);
  return true;
}

// The list index is the choice less its offset: video 3 takes entry 1, and audio 2 takes entry 1
// twice, once for MPEG audio and once for AC-3. Video 1 and negative choices add nothing, and
// neither does audio 0.
void AddHDTVDecoders(TCustomGraphBuilder* builder, int video, int audio) {
  if (!builder) return;
  if (video == 0) {
    TGUIDArray types;
    GetCodecMediaTypes(ckMpeg2Video, &types, true);
    builder->AddFilter(new TDLLGraphFilter(CLSID_Mpeg2DecFilter, &types, QStringLiteral("Pellard MPEG Video Deocder for MPEG2"),
                                           QStringLiteral("Mpeg2DecFilter.ax"), kChosenMerit));
  } else if (video > 1) {
    addExternal(builder, video - 2, 0x2, ckMpeg2Video);
  }
  if (audio >= 1) {
    addExternal(builder, audio - 1, 0x10, ckMpeg2Audio);
    addExternal(builder, audio - 1, 0x20, ckAc3);
  }
}

void AddWaveOutRenderer(TCustomGraphBuilder* builder) {
  if (!builder) return;
  TSystemFilterList list(CLSID_AudioRendererCategory);
  for (int i = 0; i < list.Count(); ++i) {
    // Upper-casing makes the test ignore case, so "Default WaveOut Device" matches; the search
    // ends at the first hit.
    const QString name = list.GetFilterName(i).toUpper();
    if (name.contains(QStringLiteral("WAVEOUT")) || name.contains(QStringLiteral("웨이브아웃"))) {
      builder->AddFilter(new TRegGraphFilter(list.GetDisplayName(i), 0x10000));
      return;
    }
  }
}

void AddRecorderCandidate(TCustomGraphBuilder* builder) {
  if (!builder) return;
  TGUIDArray types{MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_PROGRAM, MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_TRANSPORT};
  builder->AddFilter(new TBuiltInGraphFilter(CLSID_TPWriteFilter, &types, FilterNamePrefix + QStringLiteral(" TP/PS Writer Filter"), 0x10000));
}

PCustomGraphBuilder NewCaptureBuilder(IGraphBuilder* graph) {
  HRESULT hr = E_FAIL;
  return BuildMediaGraph(false, false, false, graph, 0, 0, QString(), hr, false);
}

void CompleteWithoutVideoTransform(bool force, const std::function<void()>& complete) {
  std::int32_t old = 0;
  if (force) {
    TOptionAreaKey key;
    if (key.Open(true)) {
      // The stored value has to be read before 2 overwrites it, since the second block below puts
      // it back once the completion has returned.
      old = key.Integer(QStringLiteral("VideoTransType"), 0);
      key.WriteInteger(QStringLiteral("VideoTransType"), 2);
    }
  }
  complete();
  if (force) {
    TOptionAreaKey key;
    if (key.Open(true)) key.WriteInteger(QStringLiteral("VideoTransType"), old);
  }
}

HRESULT RenderTVStream(IGraphBuilder* graph, IBaseFilter* tee, IBaseFilter* demux, bool transport, const TTVStreamChoices& choices,
                       ComPtr<IAMTunerNotification>& reset, PCustomGraphBuilder& report) {
  // Cleared first so that the E_FAIL return below cannot hand back a builder from an earlier call.
  report.reset();
  bool linked = false;
  if (transport) {
    ComPtr<IBaseFilter> selector(new TTransportDetectFilter);
    reset = QueryAs<IAMTunerNotification>(selector.Get());
    linked = SUCCEEDED(graph->AddFilter(selector.Get(), WideName(FilterNamePrefix + QStringLiteral(" Transport Stream Selector")))) &&
             ConnectFiltersDirect(graph, tee, selector.Get()) && ConnectFiltersDirect(graph, selector.Get(), demux);
  } else {
    linked = ConnectFiltersDirect(graph, tee, demux);
  }
  ComPtr<IBaseFilter> recorder(new TTPWriteFilter(CLSID_TPWriteFilter, QStringLiteral("PS/TP Writer")));
  if (SUCCEEDED(graph->AddFilter(recorder.Get(), WideName(FilterNamePrefix + QStringLiteral(" TP/PS Writer Filter")))))
    ConnectFiltersDirect(graph, tee, recorder.Get());
  ComPtr<IPin> video, audio;
  if (!linked || !AddTVDemuxOutputs(demux, transport, video, audio)) return E_FAIL;
  report = NewCaptureBuilder(graph);
  AddHDTVDecoders(report.get(), choices.VideoDecoder, choices.AudioDecoder);
  if (choices.WaveOut) AddWaveOutRenderer(report.get());
  // The audio pin is taken through the analyser before the demultiplexer is rendered as a whole;
  // the other way round the builder could connect the pin first and leave the analyser out.
  ComPtr<IBaseFilter> analyser(new TAudioDetectFilter);
  if (SUCCEEDED(graph->AddFilter(analyser.Get(), WideName(FilterNamePrefix + QStringLiteral(" Audio Analizer")))) &&
      SUCCEEDED(graph->ConnectDirect(audio.Get(), GetUnconnectedPin(PINDIR_INPUT, analyser.Get()).Get(), nullptr)))
    report->Render(GetUnconnectedPin(PINDIR_OUTPUT, analyser.Get()).Get(), nullptr);
  report->Render(demux, nullptr);
  // Sound does not count in the result: S_OK when the pass over the demultiplexer already
  // connected the video pin, otherwise whatever rendering that pin returns.
  return ConnectedPeer(video.Get()) ? S_OK : report->Render(video.Get(), nullptr);
}

ComPtr<IUnknown> NewCaptureGraphBuilder(IGraphBuilder* graph) {
  ComPtr<ICaptureGraphBuilder2> capture;
  if (FAILED(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(capture.GetAddressOf()))) ||
      FAILED(capture->SetFiltergraph(graph)))
    return nullptr;
  return ComPtr<IUnknown>(capture.Get());
}
