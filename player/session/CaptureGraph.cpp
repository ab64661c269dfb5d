// The capture device's graph of a WDM open: the device, its tuner and crossbar, and its pins
// rendered by kind (raw pictures with or without closed captions, an MPEG-2 stream through the
// TV parts, anything else through the capture builder); a VBI pin through the closed-caption
// decoder.
#include <algorithm>
#include "pipeline/dshowutil/GraphHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/com/ComApi.h"
#include "platform/com/Moniker.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/graph/PinUtil.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "player/session/CaptureChoice.h"
#include "player/session/DirectShowOpen.h"
#include "player/session/PlaybackSession.h"
#include "player/session/TVGraphParts.h"
#include "sources/renderers/NullRenderers.h"

namespace {

// Both strings are moniker display names, not class ids. RenderCapturePin parses them and binds
// each moniker to a filter. Where a name does not resolve, it gets a null filter and renders the
// VBI pin like an ordinary one.
const QString kTeeSinkConverter = QStringLiteral(
    "@device:pnp:\\\\?\\root#system#0000#{0a4252a0-7e70-11d0-a5d6-28db04c10000}\\{cfd669f1-9bc2-11d0-8299-0000f822fe8a}&{0a4252a0-7e70-11d0-a5d6-"
    "28db04c10000}");
const QString kCCDecoder = QStringLiteral(
    "@device:pnp:\\\\?\\root#system#0000#{07dad660-22f1-11d1-a9f4-00c04fbbde8f}\\{562370a8-f8dd-11d2-bc64-00a0c95ec22e}&global");

// Looks at the first type the pin offers and no further. A pin that lists no types gives
// GUID_NULL, which matches neither MPEG-2 subtype, so BuildWDMDeviceGraph does not take the tee
// and demultiplexer path for it.
GUID firstSubtype(IPin* pin) {
  const auto pairs = PinTypePairs(pin);
  return pairs.empty() ? GUID_NULL : pairs.front().second;
}

// The device must already be in the builder's graph, because FindInterface searches from a filter
// in the graph. It can also bring in the tuner and crossbar that belong upstream of a WDM device.
// Returns null when there is no builder or neither media type leads to the interface.
template <class I>
ComPtr<I> findOnDevice(ICaptureGraphBuilder2* builder, IBaseFilter* device) {
  ComPtr<I> out;
  if (!builder) return out;
  // Devices that deliver sound and picture in one stream expose their capture pin as interleaved,
  // so that type is tried when plain video finds nothing.
  for (const GUID* type : {&MEDIATYPE_Video, &MEDIATYPE_Interleaved})
    if (SUCCEEDED(builder->FindInterface(&PIN_CATEGORY_CAPTURE, type, device, I::iid, reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()))))
      return out;
  return nullptr;
}

// The input of the crossbar whose physical type is that; -1 without one.
long crossbarInputOfType(IAMCrossbar* crossbar, long type) {
  long outputs = 0, inputs = 0;
  // If the call fails, both counts stay 0, the loop does not run and the result is -1. With
  // several inputs of the same type the lowest index wins.
  crossbar->get_PinCounts(&outputs, &inputs);
  for (long i = 0; i < inputs; ++i) {
    long related = 0, kind = 0;
    if (SUCCEEDED(crossbar->get_CrossbarPinInfo(TRUE, i, &related, &kind)) && kind == type) return i;
  }
  return -1;
}

// Goes by the physical type of each output. An output of kind 12 gets the input of the type the
// user chose; the listed 0x10xx outputs get a sound input to go with it. Outputs of other kinds
// keep their routing, and so does an output for which no matching input exists.
void routeCrossbar(IAMCrossbar* crossbar, long inputType) {
  long outputs = 0, inputs = 0;
  if (!crossbar || FAILED(crossbar->get_PinCounts(&outputs, &inputs))) return;
  for (long o = 0; o < outputs; ++o) {
    long related = 0, kind = 0;
    if (FAILED(crossbar->get_CrossbarPinInfo(FALSE, o, &related, &kind))) continue;
    if (kind == 12) {
      if (const long in = crossbarInputOfType(crossbar, inputType); in >= 0) crossbar->Route(o, in);
    } else if (kind == 0x1009 || kind == 0x1001 || kind == 0x1002 || kind == 0x1006 || kind == 0x1008) {
      long in = -1;
      // Types 2 and 3 try 0x1001 first, then 0x1000; other types try 0x1000 first, then 0x1001. So
      // with inputType 2 and only a 0x1000 input present, the first search gives -1 and the second
      // supplies the route.
      if (inputType == 2 || inputType == 3) in = crossbarInputOfType(crossbar, 0x1001);
      if (in < 0) in = crossbarInputOfType(crossbar, 0x1000);
      if (in < 0) in = crossbarInputOfType(crossbar, 0x1001);
      if (in >= 0) crossbar->Route(o, in);
    }
  }
}

// A filter of that class left without anything upstream goes.
void removeUnfed(IGraphBuilder* graph, REFCLSID clsid) {
  if (ComPtr<IBaseFilter> f = FindFilterByCLSID(graph, clsid); f && !GetPrevFilter(graph, f.Get())) graph->RemoveFilter(f.Get());
}

}  // namespace

// OpenCaptureDevices calls this once for the video device and once, with InputType 0, for the
// audio device, both on the same graph. CapturePin must be a pin of Device. The result is that of
// rendering the pin: a missing tuner or crossbar does not make it fail.
bool TPlaybackSession::BuildWDMDeviceGraph(int InputType, IBaseFilter* Device, int VideoDecoder, int AudioDecoder, const QString& DeviceName,
                                    bool WaveOutAudio, bool HasVbi, IPin* CapturePin) {
  IGraphBuilder* graph = FMediaGraphBuilder.Get();
  if (!graph || !Device) return false;
  // The capture builder is made on the first call and kept in the session, so the audio device's
  // call finds it there.
  if (!FWDMGraphBuilder && !(FWDMGraphBuilder = NewCaptureGraphBuilder(graph))) return false;
  auto capture = QueryAs<ICaptureGraphBuilder2>(FWDMGraphBuilder.Get());
  if (!CapturePin) return false;
  graph->AddFilter(Device, WideName(DeviceName));
  const bool raw = IsRawCapturePin(CapturePin);
  // The audio device comes with InputType 0 and skips this block, so the tuner and crossbar found
  // for the video device are not overwritten.
  if (InputType > 0) {
    FAnalogVideoDecoder = QueryAs<IAMAnalogVideoDecoder>(Device);
    // IAMTVTuner derives from IAMTuner, so one object serves both members. The plain tuner
    // interface is looked for only when the device has no TV tuner.
    if ((FTVTuner = findOnDevice<IAMTVTuner>(capture.Get(), Device))) FTuner = ComPtr<IAMTuner>(FTVTuner.Get());
    else FTuner = findOnDevice<IAMTuner>(capture.Get(), Device);
    FCrossbar = findOnDevice<IAMCrossbar>(capture.Get(), Device);
  }

  // Starts as a failure, so that a tee or demultiplexer that cannot be created, added or connected
  // makes the method return false without a branch of its own.
  HRESULT hr = E_FAIL;
  PCustomGraphBuilder report;
  const GUID sub = firstSubtype(CapturePin);
  if (raw) {
    if (HasVbi) {
      PCustomGraphBuilder builder = NewCaptureBuilder(graph);
      builder->FUse_CC = true;
      const int device = [] {
        TOptionAreaKey key;
        key.Open();
        return key.Integer(QStringLiteral("VideoRenderDevice"), GetDefaultVideoRenderDevice());
      }();
      // The caption decoder has to suit the mixer: Line21Decoder2 goes with the two video mixing
      // renderers, Line21Decoder with the overlay mixer. Setting 5 therefore gives VMR9 with
      // Line21Decoder2, setting 4 gives VMR7 with Line21Decoder2, and setting 0 gives the overlay
      // mixer with Line21Decoder.
      const bool vmr9 = device == 3 || device == 5, vmr7 = device == 2 || device == 4;
      builder->AddFilter(new TRenGraphFilter(vmr9 ? CLSID_VideoMixingRenderer9 : vmr7 ? CLSID_VideoMixingRenderer : CLSID_OverlayMixer, 0x800000));
      builder->AddFilter(new TRegGraphFilter(vmr9 || vmr7 ? CLSID_Line21Decoder2 : CLSID_Line21Decoder, 0x800000));
      hr = builder->Render(CapturePin, nullptr);
      // The builder is handed on instead of being destroyed with the branch, because its dead ends
      // are read after all branches have joined.
      report = std::move(builder);
    } else {
      hr = AddAudioRenderer(graph, Device, CapturePin, false, InputType == 0) ? S_OK : E_FAIL;
    }
  } else if (sub == MEDIASUBTYPE_MPEG2_TRANSPORT || sub == MEDIASUBTYPE_MPEG2_PROGRAM) {
    const bool transport = sub == MEDIASUBTYPE_MPEG2_TRANSPORT;
    ComPtr<IBaseFilter> tee = CreateFilterInstance(CLSID_InfTee), demux = CreateFilterInstance(CLSID_MPEG2Demultiplexer);
    // The steps depend on each other: a filter must be in the graph before its pins can be
    // connected. The demultiplexer is only added here; RenderTVStream receives it together with
    // the tee.
    if (tee && demux && SUCCEEDED(graph->AddFilter(tee.Get(), u"Inf Tee")) &&
        SUCCEEDED(graph->ConnectDirect(CapturePin, GetUnconnectedPin(PINDIR_INPUT, tee.Get()).Get(), nullptr)) &&
        SUCCEEDED(graph->AddFilter(demux.Get(), u"MPEG2 Demultiplexer"))) {
      hr = RenderTVStream(graph, tee.Get(), demux.Get(), transport, {VideoDecoder, AudioDecoder, WaveOutAudio}, FHDTVReset, report);
      if (SUCCEEDED(hr)) {
        // The device's other outputs end in a sink of their own.
        HRESULT made = S_OK;
        ComPtr<IBaseFilter> sink(new TMyNullvideoRenderer(CLSID_NullRenderer, "Null Renderer", nullptr, &made));
        graph->AddFilter(sink.Get(), u"Null Renderer");
        const ComPtr<IPin> in = GetUnconnectedPin(PINDIR_INPUT, sink.Get());
        const auto outputs = FilterPins(Device, PINDIR_OUTPUT);
        // Stops at the first free output that the sink accepts, so the sink takes one output at
        // most. If output 0 is already connected, 1 refuses and 2 accepts, the loop ends at 2. No
        // more than the first 11 outputs are tried.
        for (std::size_t i = 0; i < std::min<std::size_t>(outputs.size(), 11); ++i)
          if (!ConnectedPeer(outputs[i].Get()) && SUCCEEDED(graph->ConnectDirect(outputs[i].Get(), in.Get(), nullptr))) break;
        // A sink that no output accepted would stay in the graph unconnected, so it is taken out
        // again.
        if (!ConnectedPeer(in.Get())) graph->RemoveFilter(sink.Get());
      }
    }
  } else {
    PCustomGraphBuilder builder = NewCaptureBuilder(graph);
    // The wave-out renderer has to be with the builder before Render, which does the choosing of
    // filters.
    if (WaveOutAudio) AddWaveOutRenderer(builder.get());
    hr = builder->Render(CapturePin, nullptr);
    report = std::move(builder);
  }
  // Dead ends are reported even when rendering succeeded, since one stream may play while another
  // found no way on. The raw path without captions has no report.
  if (report && report->GetDeadEndCount() > 0 && FView) FView->ReportDeadEnds(report.get(), hr, DeviceName);
  report.reset();

  // Rendering may have brought in a tuner or crossbar that the search on the device did not find,
  // so the whole graph is searched now. Interfaces already held are kept.
  if (!FCrossbar) FCrossbar = FindFilterInterface<IAMCrossbar>(graph);
  if (!FTVTuner && (FTVTuner = FindFilterInterface<IAMTVTuner>(graph))) FTuner = ComPtr<IAMTuner>(FTVTuner.Get());
  if (!FTuner) FTuner = FindFilterInterface<IAMTuner>(graph);
  // For this device the tuner is a separate filter, found by name in the tuner category. The first
  // one that matches and can be created is added, and the search ends there.
  if (!FTuner && !raw && DeviceName.contains(QStringLiteral("SKY HDTV"))) {
    TSystemFilterList tuners(AM_KSCATEGORY_TVTUNER);
    for (int i = 0; i < tuners.Count(); ++i)
      if (tuners.GetFilterName(i).contains(QStringLiteral("SKY HDTV")) && tuners.SelectDevice(i) && tuners.BaseFilter()) {
        graph->AddFilter(tuners.BaseFilter(), WideName(tuners.GetFilterName(i)));
        if ((FTVTuner = QueryAs<IAMTVTuner>(tuners.BaseFilter()))) FTuner = ComPtr<IAMTuner>(FTVTuner.Get());
        break;
      }
  }
  // Routing waits until here because the crossbar may have been found only by the search of the
  // finished graph.
  routeCrossbar(FCrossbar.Get(), InputType);
  // Clears what a failed or unused path left behind. For example, a tee that was added but could
  // not be connected to the capture pin has nothing upstream and goes.
  removeUnfed(graph, CLSID_OverlayMixer);
  removeUnfed(graph, CLSID_InfTee);
  return SUCCEEDED(hr);
}

// A VBI pin is first tried through the converter and the caption decoder. If either filter cannot
// be had or connected, the pin falls through to the plain render at the end. Builder must work on
// the session's graph, as the filters are added there.
void TPlaybackSession::RenderCapturePin(IPin* Pin, TCustomGraphBuilder* Builder) {
  if (!Pin || !Builder) return;
  IGraphBuilder* graph = FMediaGraphBuilder.Get();
  if (IsVbiPin(Pin)) {
    // Gives null when the name cannot be parsed or the moniker cannot be bound to a filter.
    auto byName = [](const QString& name) {
      ComPtr<IBaseFilter> f;
      ComPtr<IMoniker> m;
      ULONG eaten = 0;
      if (SUCCEEDED(MkParseDisplayName(nullptr, WideName(name), &eaten, m.GetAddressOf())) && m)
        m->BindToObject(nullptr, nullptr, IBaseFilter::iid, reinterpret_cast<void**>(f.ReleaseAndGetAddressOf()));
      return f;
    };
    ComPtr<IBaseFilter> converter = byName(kTeeSinkConverter), decoder = byName(kCCDecoder);
    if (converter && decoder && SUCCEEDED(graph->AddFilter(converter.Get(), u"Tee/Sink-to-Sink converter")) &&
        SUCCEEDED(graph->AddFilter(decoder.Get(), u"CC Decoder"))) {
      if (SUCCEEDED(graph->ConnectDirect(Pin, GetUnconnectedPin(PINDIR_INPUT, converter.Get()).Get(), nullptr)) &&
          ConnectFiltersDirect(graph, converter.Get(), decoder.Get())) {
        Builder->Render(decoder.Get(), nullptr);
        // Looked up after the render, which may have added the line-21 decoder. The interface is
        // kept in the session and its caption service is switched on here.
        if ((CurrentLine21Decoder = FindFilterInterface<IAMLine21Decoder>(graph)))
          QueryAs<IAMLine21Decoder>(CurrentLine21Decoder.Get())->SetServiceState(AM_L21_CCSTATE_On);
        return;
      }
      // When the pin refuses the converter, the second connection is not tried; neither filter
      // then has anything upstream and both go before the plain render.
      for (const ComPtr<IBaseFilter>& f : {converter, decoder})
        if (!GetPrevFilter(graph, f.Get())) graph->RemoveFilter(f.Get());
    }
  }
  Builder->Render(Pin, nullptr);
}

// Order matters: devices and pins are built first, then the medium is completed, and the tuner is
// set last. On a driver failure the text is set with code 1 for video or 2 for audio. If the
// completion lost the graph, the result is false with both left untouched.
bool TPlaybackSession::OpenCaptureDevices(const TCaptureDeviceChoice& c, QString& failure, int& failureCode) {
  int audioPins = 0;
  if (c.VideoDevice) {
    // The caption pin is not among the arguments of the device build, which learns only that one
    // exists; the pin itself is rendered afterwards with the other pins.
    const bool vbi = std::any_of(c.OtherPins.begin(), c.OtherPins.end(), [](const ComPtr<IPin>& p) { return p && IsVbiPin(p.Get()); });
    if (!BuildWDMDeviceGraph(c.VideoInput, c.VideoDevice.Get(), c.VideoDecoder, c.AudioDecoder, c.VideoDeviceName, c.WaveOut, vbi,
                             c.VideoPin.Get())) {
      failure = WDMDriverNotFoundMsg, failureCode = 1;
      return false;
    }
  }
  if (std::any_of(c.OtherPins.begin(), c.OtherPins.end(), [](const ComPtr<IPin>& p) { return bool(p); })) {
    const PCustomGraphBuilder builder = NewCaptureBuilder(FMediaGraphBuilder.Get());
    if (c.WaveOut) AddWaveOutRenderer(builder.get());
    AddRecorderCandidate(builder.get());
    // The tuner mode is a bit mask while the choice holds a bit number: TunerMode 0 gives 1, 2
    // gives 4. It is set before the other pins are rendered.
    if (FTuner) FTuner->put_Mode(long(1) << c.TunerMode);
    for (const ComPtr<IPin>& pin : c.OtherPins)
      if (pin) RenderCapturePin(pin.Get(), builder.get());
  }
  if (c.AudioDevice) {
    if (!BuildWDMDeviceGraph(0, c.AudioDevice.Get(), c.VideoDecoder, c.AudioDecoder, c.AudioDeviceName, c.WaveOut, false,
                             c.AudioPin.Get())) {
      failure = WDMAudioDriverNotFoundMsg, failureCode = 2;
      return false;
    }
    audioPins = int(FilterPins(c.AudioDevice.Get()).size());
  }
  // The flag covers just the completion and is cleared before the graph is checked, so the early
  // return below does not leave it set.
  FIsGraphBuilding = true;
  // Only a raw picture goes from the capture pin to the renderer; an encoder's stream feeds the tee.
  if (c.VideoPin && IsRawCapturePin(c.VideoPin.Get())) ProcessMediaFore(c.VideoPin.Get());
  else if (c.VideoDevice) CompleteWithoutVideoTransform(c.NoVideoTransform, [this] { ProcessMediaFore(nullptr); });
  else if (audioPins > 2) ProcessMediaFore(nullptr);
  FIsGraphBuilding = false;
  // A stage of the completion replaced the medium.
  if (!FMediaGraphBuilder) return false;

  if (FTuner) {
    TOptionAreaKey key;
    key.Open();
    FWdmChannel = key.Integer(QStringLiteral("WDMChannel_Anal"), 0);
    FIsInputCable = key.Bool(QStringLiteral("WDMIsCableInput"), true);
  }
  if (FTVTuner) {
    // The input and its cable or antenna type are set before the channel, since the tuner's
    // mapping of a channel number to a frequency depends on them.
    FTVTuner->put_ConnectInput(c.TunerInput);
    FTVTuner->put_InputType(0, FIsInputCable ? TunerInputCable : TunerInputAntenna);
  }
  if (FTuner) {
    FTuner->put_Mode(2);
    FTuner->put_Mode(long(1) << c.TunerMode);
    // The country selects the tuner's frequency table, so it too must be set before the channel.
    FTuner->put_CountryCode(c.Country);
    SetTunerChannel(FWdmChannel);
  }
  // The TV sound comes through the sound card's line unless the graph is to play it.
  if (audioPins < 3) FWDMEnableAudioProcess = false;
  else if (!FWDMEnableAudioProcess) SilenceCaptureSound();
  return true;
}

// The graph's sound renderer gives way to a null renderer on the same feed.
void TPlaybackSession::SilenceCaptureSound() {
  ComPtr<IBaseFilter> renderer = FindAudioRenderer(FMediaGraphBuilder.Get());
  if (!renderer) return;
  const auto inputs = FilterPins(renderer.Get(), PINDIR_INPUT);
  // The feeding pin must be noted before the renderer is removed, because removal breaks the
  // connection and the peer could no longer be found.
  const ComPtr<IPin> feed = inputs.empty() ? nullptr : ConnectedPeer(inputs.front().Get());
  FMediaGraphBuilder->RemoveFilter(renderer.Get());
  HRESULT hr = S_OK;
  GUID clsid{};
  CoCreateGuid(&clsid);
  ComPtr<IBaseFilter> sink(new TMyNullRenderer(clsid, "Null Sound Renderer", nullptr, &hr));
  if (feed && SUCCEEDED(FMediaGraphBuilder->AddFilter(sink.Get(), u"Null Sound Renderer")))
    FMediaGraphBuilder->ConnectDirect(feed.Get(), FilterPins(sink.Get(), PINDIR_INPUT).front().Get(), nullptr);
}

// Takes over a graph built elsewhere, dropping the session's current interfaces first. The result
// is the last successful render: pins giving E_FAIL, S_OK, E_FAIL return S_OK. It stays E_FAIL
// when no pin renders, yet the completion still runs.
HRESULT TPlaybackSession::RenderPinList(const TRenderPinRecord& Record) {
  ClearInterface();
  if (!Record.Graph) return E_FAIL;
  FMediaGraphBuilder = Record.Graph;
  HRESULT result = E_FAIL;
  const PCustomGraphBuilder builder = NewCaptureBuilder(Record.Graph);
  // The clamp keeps the index within 0 to 99: a Count of -1 renders nothing, and 250 stops after
  // 100. Null entries are skipped.
  for (int i = 0; i < std::clamp<int>(Record.Count, 0, 100); ++i)
    if (Record.Pins[i])
      if (const HRESULT hr = builder->Render(Record.Pins[i], nullptr); SUCCEEDED(hr)) result = hr;
  CompleteWithoutVideoTransform(Record.NoVideoTransform, [this] { ProcessMediaFore(nullptr); });
  // Read after the completion, which may have given up the graph; captions are read only while
  // there is one.
  FCaptionReading = bool(FMediaGraphBuilder);
  return result;
}

void TPlaybackSession::RunCaptureMedium(int tag) {
  // The channel list of the TV menu.
  if (FView) {
    TunerInputType input = TunerInputAntenna;
    // Without a TV tuner the input stays at antenna. The list asked for is then 2 with a network
    // provider, 1 for cable and 0 otherwise.
    if (!FNetworkProvider && FTVTuner) FTVTuner->get_InputType(0, &input);
    FWDMChList = FView->ChannelList(FNetworkProvider ? 2 : input == TunerInputCable ? 1 : 0);
  }
  FCaptionReading = bool(FMediaGraphBuilder);
  SetMediaControl(mcRun);
  if (FView) FView->CaptureRunning();
  FOverlayColorSet = true;
  FCurrentMediaFile = tag == 1   ? QStringLiteral("//Zuv-BaseWDM")
                      : tag == 2 ? QStringLiteral("//Zuv-AnalogWDM")
                      : tag == 3 ? QStringLiteral("//Zuv-HDTVWDM")
                                 : QStringLiteral("//Zuv-WDM");
  if (FView) FView->CaptureMenus(FTuner || FDBVTuner);
  if (!FFrequencyFilter.empty()) {
    // The channel is set once the medium has been told to run, and the notice then shows the
    // signal quality text for it.
    SetTunerChannel(FWdmChannel);
    if (FView) FView->ShowNotice(GetSignalQualityText());
  }
  if (FView) {
    FView->SetTitleLabel(FMainTitle);
    FView->CaptureShown();
  }
}
