// graphplay FILE [--null] [--fast] [--json] [--builder] [--candidate CLSID[:merit]]... [--dll PATH:CLSID[:merit]]...
// Renders FILE with the graph manager's RenderFile and plays it to the end. Prints the graph
// and, for every renderer input pin, the sample count and first and last sample start times.
//   --builder    render with TCustomGraphBuilder instead, and print the dead ends it recorded
//   --policy     build as the main window does: the program's graph facade and the graph-building
//                policy with the file's sniffed container and the settings' candidates
//                (with --json also "title": the playlist title it gave the file, when any)
//   --list [FILE]  the policy's candidate list only (for FILE's container when given); with --json
//                {"hr", "candidates": [{"name", "clsid", "merit", "kind", "types": [{"major",
//                "subtype"}]}], "filters"}
//   --candidate  adds a registered filter to the builder's candidate list (implies --builder)
//   --dll        adds a filter of a filter DLL, offered for every pin (implies --builder)
//                merit: a registry merit (decimal or 0x hex; below 0x200001 blocks the filter),
//                "block", "top" or "registered"; defaults: "registered", and "top" for --dll
//   --null  null audio sink, offscreen video, and output pins nothing takes end in a Null Renderer
//   --fast  no clock: as fast as the filters go
//   --json  one JSON object: {"hr", "filters": [{"name", "clsid"}], "streams": [{"pin", "major",
//           "subtype", "samples", "first_start", "last_start"}], "dead_ends": [{"stream", "clsid",
//           "filter", "pin", "path": [...], "types": [{"major", "subtype"}]}], "events": [{"code",
//           "param1", "param2"}]} (times in 100 ns units)
//   --framemd5 PATH  ffmpeg's framemd5 line for every picture a video renderer receives ("-": standard
//           output; packed RGB hashed as rgb24); the decoder offers planar 4:2:0 first for this run
//   --rawvideo PATH  every picture a video renderer receives, as the bytes --framemd5 hashes
//   --option NAME=VALUE  a setting of the option area for this run only
//   --wav FILE  what the audio renderer receives goes to FILE as a WAVE file (also with --null)
//   --audio-transform  an audio transform in front of each audio renderer ("AudioTransType")
//   --transform  the system's video transform in front of each video renderer
//   --presenter vmr9|d3d9|d3d8|d3d7|ddraw|vmr7|evr|evrc  pictures shown by the Direct3D 9 presenter:
//                          behind the VMR-9 in renderless mode, as the transform's own device, or as
//                          the enhanced renderer's presenter (evrc, timed by its own thread); by the
//                          Direct3D 8 presenter as the transform's device; by the DirectDraw 7
//                          presenter behind the VMR-7 in renderless mode or as the transform's device;
//                          by the transform's DirectDraw output (ddraw); or by the stock enhanced
//                          renderer (evr, its display control's current image)
//   --procamp B:C:H:S  the video renderer's processing amplifier: brightness (-100..100), contrast
//                      (0..2), hue (degrees) and saturation (0..3.33), for the VMR-9 and the enhanced renderer
//   --screenshot FILE.png  the presenter's last picture, saved after the run (with --idle-video the
//                          idle source's)
//   --idle-video  the idle picture's graph beside the audio graph: the idle-video source fed by the
//                 audio transform, drawing the settings' "AudioVisScreen", into a video renderer
//   --audio-renderer crossfading  the system's own DirectSound renderer
//   --volume N, --balance N  the audio renderer's volume (-10000..0) and balance (-10000..10000)
//   --packets  each stream also gets "packets": [[size, sync 0|1, start or null], ...] and "md5" of
//              the bytes as they leave the splitter on the way to it, since the last flush
//   --source CLSID  the file is loaded by that filter (IFileSourceFilter) and its outputs rendered;
//                   mms, mmst, mmsu and http_proxy addresses go to the ASF splitter without it
//   --seek SECONDS  a seek (to the key frame) before playback starts; the streams get "seek_start"
//                   (segment start plus the first sample's time), and --framemd5 and --rawvideo
//                   take the pictures from the seek on
//   --winamp-in FOLDER  the input plug-ins of FOLDER are loaded and the first that takes the file
//                       is its source ("Winamp Audio Source(in_NAME.so)")
//   --thumbnail SECONDS:FILE.png  once playback has gone 0.2 s (or at its end), the video
//                  decoder's preview picture of SECONDS (from the splitter's own reading position)
//                  is saved; the run fails when none comes or a repeat decodes again
//   --switch-audio SECONDS:INDEX  (repeatable) when the position reaches SECONDS, audio stream INDEX
//                  of the stream switcher (else of the splitter's selector) is enabled; with --json
//                  "switches": [{"at", "index", "position", "hr", "streams": [{"name", "flags"}]}]
//   --report     build as --policy and print the graph result report instead of playing: the media
//                types of the pins nothing rendered, else the file's first kilobyte, then the file
//                and system report (exit status 0 when printed)
//   --file-info  print the MediaInfo analysis of FILE and exit
//   --copy-stream OUT  FILE's reader, "Stream Pass" and the File Writer copy FILE's bytes as the
//                reader serves them into OUT; prints {"hr", "bytes"}
// The audio decoder's entry in "filters" carries "info": its codec tag and codec text; the video
// decoder's its codec text and decoder library.
// Exit status 0 only when the graph played to its end (EC_COMPLETE).
#include <QFileInfo>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "demux/sniffer/MoreMediaTypeInterfaces.h"
#include "tools/graphplay/Thumbnail.h"
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include "audio/decoder/AudioDecoderRegistration.h"
#include "audio/decoder/FFAudioCodec.h"
#include "platform/dshow/mf/DeviceManager.h"
#include "platform/gfx/D3DX9.h"
#include "platform/gfx/Direct3D8.h"
#include "platform/gfx/DirectDraw.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/filters/SampleCounter.h"
#include "demux/formats/DemuxFormats.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "platform/dshow/graph/GraphFallback.h"
#include "tools/graphplay/AudioChain.h"
#include "tools/graphplay/AudioSwitch.h"
#include "tools/graphplay/IdleVideo.h"
#include "tools/graphplay/VideoChain.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/dshow/graph/PinUtil.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "tools/graphplay/BuilderRender.h"
#include "tools/graphplay/PolicyRun.h"
#include "capture/TPWriteFilter.h"
#include "pipeline/acmvcm/CodecFakeFilter.h"
#include "pipeline/filterinfo/GraphBuilderDialogs.h"
#include "pipeline/factory/GraphWindow.h"
#include "audio/renderer/CrossfadingRenderer.h"
#include "sources/async/AsyncReaderRegistration.h"
#include "sources/url/UrlFileReader.h"
#include "sources/archive/ContainerReaders.h"
#include "sources/disc/DiscReaders.h"
#include "platform/dshow/dvd/DvdNavigator.h"
#include "tools/graphplay/CopyStream.h"
#include "foundation/zip/UnrarApi.h"
#include "pipeline/factory/SourceReaders.h"
#include "sources/renderers/SpecialRenderers.h"
#include "tools/graphplay/FrameMd5.h"
#include "tools/graphplay/PacketLog.h"
#include <memory>
#include "tools/graphplay/RunOptions.h"
#include "codecs/video/FFVideoCodec.h"
#include "codecs/video/VideoDecoderRegistration.h"
#include "foundation/settings/SettingsStore.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "outside/quicktime/QuickTimeModules.h"
#include "outside/real/RealModules.h"
#include "outside/videolibs/VideoLibraryModules.h"
#include "outside/wmdmo/WmaDecoderDmo.h"
#include "outside/wmdmo/WmvDecoderDmo.h"
#include "outside/pproc/PProcModules.h"
#include "sources/ac3dts/Ac3DtsSource.h"
#include "sources/asf/AsfReaderFilter.h"
#include "sources/avi/AviMediaSource.h"
#include "sources/bass/MP3Filter.h"
#include "sources/flc/FlcSource.h"
#include "sources/shoutcast/ShoutcastSource.h"
#include "sources/winamp/WinampInSource.h"
#include "platform/win32/messages/WindowMessages.h"
#include "sources/switchers/StreamSwitcher.h"
#include <QApplication>
#include "pipeline/diagnostics/FileInfo.h"
#include "pipeline/diagnostics/GraphResult.h"

namespace {

struct TOptions {
  QString file;
  bool null = false, fast = false, json = false, builder = false, policy = false, list = false, packets = false;
  bool report = false, fileInfo = false;
  QString source;      // class id of the filter that loads the file
  int reader = -1;     // else a source reader kind (TSourceReaderKind) that loads it
  double seek = -1;    // seconds
  std::vector<TAudioSwitchPlan> switches;
  TThumbnailPlan thumbnail;
  std::vector<TCandidateOption> candidates;
  QString framemd5;
  QString rawvideo;
  QString wav;
  QString winampIn;  // plug-in folder
  QString copyStream;  // the file a copy of the source's bytes goes to
  bool idleVideo = false;
  TRunOptions* options = nullptr;
  TAudioChainOptions audio;
  TVideoChainOptions video;
};

struct TEventRecord {
  LONG code;
  LONG_PTR param1, param2;
};

struct TStream {
  QString pin;
  TBCMediaType type;
  ComPtr<IBaseFilter> counterRef;
  TSampleCounterFilter* counter = nullptr;
  ComPtr<IPin> input;
  std::unique_ptr<TPacketLog> packets;
  ComPtr<IBaseFilter> packetCounterRef;
};

QString filterName(IBaseFilter* f) {
  FILTER_INFO info{};
  if (FAILED(f->QueryFilterInfo(&info))) return QString();
  if (info.pGraph) info.pGraph->Release();
  return WCharsToString(info.achName);
}

QString pinName(IPin* p) {
  PIN_INFO info{};
  if (FAILED(p->QueryPinInfo(&info))) return QString();
  if (info.pFilter) info.pFilter->Release();
  return WCharsToString(info.achName);
}

CLSID classOf(IBaseFilter* f) {
  CLSID id = GUID_NULL;
  f->GetClassID(&id);
  return id;
}

std::vector<ComPtr<IBaseFilter>> graphFilters(IGraphBuilder* g) {
  std::vector<ComPtr<IBaseFilter>> out;
  ComPtr<IEnumFilters> e;
  if (FAILED(g->EnumFilters(e.ReleaseAndGetAddressOf()))) return out;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    ComPtr<IBaseFilter> p;
    p.Attach(f);
    if (classOf(p.Get()) != CLSID_ZuvSampleCounter) out.push_back(p);
  }
  return out;
}

QString majorName(const GUID& g) {
  if (g == MEDIATYPE_Video) return QStringLiteral("video");
  if (g == MEDIATYPE_Audio) return QStringLiteral("audio");
  if (g == MEDIATYPE_Text || g == MEDIATYPE_Subtitle) return QStringLiteral("text");
  return QStringLiteral("other");
}

QString hresultText(HRESULT hr) {
  switch (hr) {
    case VFW_E_NOT_FOUND: return QStringLiteral("file not found");
    case VFW_E_CANNOT_RENDER: return QStringLiteral("nothing in the graph can render this file");
    case VFW_E_CANNOT_LOAD_SOURCE_FILTER: return QStringLiteral("no source filter for this file");
    case VFW_E_INVALID_FILE_FORMAT: return QStringLiteral("invalid file format");
    case VFW_E_UNKNOWN_FILE_TYPE: return QStringLiteral("unknown file type");
    case E_ACCESSDENIED: return QStringLiteral("access denied");
    case E_ABORT: return QStringLiteral("playback did not reach the end");
    default: return QStringLiteral("failed");
  }
}

QString hex(HRESULT hr) { return QStringLiteral("0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0')); }


// Ends every free output pin in a Null Renderer.
void endFreePinsInNullRenderers(IGraphBuilder* g) {
  for (auto& f : graphFilters(g))
    for (auto& pin : FilterPins(f.Get(), PINDIR_OUTPUT)) {
      if (ConnectedPeer(pin.Get())) continue;
      ComPtr<IBaseFilter> sink;
      if (FAILED(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                                  reinterpret_cast<void**>(sink.ReleaseAndGetAddressOf()))))
        return;
      g->AddFilter(sink.Get(), u"Null Renderer");
      auto in = FilterPins(sink.Get(), PINDIR_INPUT);
      if (in.empty() || FAILED(g->ConnectDirect(pin.Get(), in.front().Get(), nullptr))) g->RemoveFilter(sink.Get());
    }
}

std::vector<TStream> countRendererInputs(IGraphBuilder* g) {
  std::vector<TStream> streams;
  for (auto& f : graphFilters(g)) {
    if (!IsRendererFilter(f.Get())) continue;
    for (auto& in : FilterPins(f.Get(), PINDIR_INPUT)) {
      if (!ConnectedPeer(in.Get())) continue;
      TStream s;
      s.input = in;
      s.pin = filterName(f.Get()) + QLatin1Char('/') + pinName(in.Get());
      in->ConnectionMediaType(&s.type);
      if (SUCCEEDED(InsertSampleCounter(g, in.Get(), &s.counter))) s.counterRef.Attach(s.counter);
      streams.push_back(std::move(s));
    }
  }
  return streams;
}

void printGraph(IGraphBuilder* g) {
  for (auto& f : graphFilters(g)) {
    std::printf("filter %s %s\n", qPrintable(filterName(f.Get())), qPrintable(GuidToString(classOf(f.Get()))));
    for (auto& pin : FilterPins(f.Get())) {
      const bool out = PinDirectionIs(pin.Get(), PINDIR_OUTPUT);
      TBCMediaType mt;
      QString type = QStringLiteral("(not connected)");
      if (ConnectedPeer(pin.Get()) && SUCCEEDED(pin->ConnectionMediaType(&mt)))
        type = GuidToString(mt.majortype) + QLatin1Char(' ') + GuidToString(mt.subtype);
      std::printf("  %s %s: %s\n", out ? "out" : "in ", qPrintable(pinName(pin.Get())), qPrintable(type));
    }
  }
}

// Plays to the end: EC_COMPLETE gives S_OK, an abort its code, a stall E_ABORT.
HRESULT play(IGraphBuilder* g, std::vector<TEventRecord>& seen, TAudioSwitches& switches, TThumbnailRun& thumbnail) {
  auto control = QueryAs<IMediaControl>(g);
  auto events = QueryAs<IMediaEvent>(g);
  LONGLONG duration = 0;
  QueryAs<IMediaSeeking>(g)->GetDuration(&duration);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30) +
                     std::chrono::milliseconds(duration / 10000 * 2);
  HRESULT hr = control->Run();
  if (FAILED(hr)) return hr;
  hr = E_ABORT;
  while (std::chrono::steady_clock::now() < limit) {
    QCoreApplication::processEvents();
    switches.Poll();
    thumbnail.Poll(g);
    LONG code;
    LONG_PTR p1, p2;
    if (events->GetEvent(&code, &p1, &p2, 10) != S_OK) continue;
    seen.push_back({code, p1, p2});
    events->FreeEventParams(code, p1, p2);
    if (code == EC_COMPLETE) {
      hr = S_OK;
      break;
    }
    if (code == EC_ERRORABORT || code == EC_USERABORT) {
      hr = FAILED(HRESULT(p1)) ? HRESULT(p1) : E_FAIL;
      break;
    }
  }
  thumbnail.Poll(g, true);
  control->Stop();
  return hr;
}

QJsonArray deadEndsJson(const std::vector<TDeadEndInfo>& deadEnds) {
  QJsonArray list;
  for (const TDeadEndInfo& d : deadEnds) {
    QJsonArray types;
    for (const auto& [major, sub] : d.types)
      types.append(QJsonObject{{"major", GuidToString(major)}, {"subtype", GuidToString(sub)}});
    list.append(QJsonObject{{"stream", d.stream},
                            {"clsid", d.clsid},
                            {"filter", d.filter},
                            {"pin", d.pin},
                            {"path", QJsonArray::fromStringList(d.path)},
                            {"types", types}});
  }
  return list;
}

void printDeadEnds(const std::vector<TDeadEndInfo>& deadEnds) {
  for (const TDeadEndInfo& d : deadEnds) {
    std::printf("dead end stream %d: %s %s pin %s, path %s\n", d.stream, qPrintable(d.filter), qPrintable(d.clsid),
                qPrintable(d.pin), qPrintable(d.path.join(QStringLiteral(" > "))));
    for (const auto& [major, sub] : d.types)
      std::printf("  type %s %s\n", qPrintable(GuidToString(major)), qPrintable(GuidToString(sub)));
  }
}

// Adds the filter that loads the file (a reader kind or a class id) and loads it.
HRESULT loadSource(IGraphBuilder* g, const TOptions& o, ComPtr<IBaseFilter>& f) {
  HRESULT hr = E_INVALIDARG;
  GUID clsid{};
  if (o.reader >= 0)
    hr = CreateSourceReader(TSourceReaderKind(o.reader), TSourceReaderArgs{o.file}, f.ReleaseAndGetAddressOf());
  else if (GuidFromString(o.source, clsid))
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                          reinterpret_cast<void**>(f.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  auto load = QueryAs<IFileSourceFilter>(f.Get());
  if (!load) return E_NOINTERFACE;
  hr = g->AddFilter(f.Get(), u"Source");
  if (SUCCEEDED(hr)) hr = load->Load(reinterpret_cast<LPCOLESTR>(o.file.utf16()), nullptr);
  return hr;
}

// Loads the file with the given filter and renders each of its outputs.
HRESULT renderWithSource(IGraphBuilder* g, const TOptions& o) {
  ComPtr<IBaseFilter> f;
  HRESULT hr = loadSource(g, o, f);
  if (FAILED(hr)) return hr;
  bool any = false;
  for (auto& pin : FilterPins(f.Get(), PINDIR_OUTPUT)) any |= SUCCEEDED(g->Render(pin.Get()));
  return any ? S_OK : VFW_E_CANNOT_RENDER;
}

// The input plug-ins of a folder, with a host window of their own, for the run.
struct TWinampRun {
  ComPtr<IBaseFilter> source;
  ~TWinampRun() {
    if (auto* s = static_cast<TWinampInSource*>(source.Get())) s->CloseMedia();
    source.Reset();
    FreeWinampInPlugins();
    if (WinampHostWindow) DestroyWindow(WinampHostWindow);
    WinampHostWindow = nullptr;
  }
};

HRESULT renderWithWinampInput(IGraphBuilder* g, const TOptions& o, TWinampRun& run) {
  WinampHostWindow = CreateMessageWindow(&DefWindowProc);
  LoadWinampInPlugins(o.winampIn);
  TWinampInSource* source = CreateWinampInSource(o.file);
  if (!source) return VFW_E_CANNOT_RENDER;
  run.source = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(source));
  const QString name = QStringLiteral("Zuv Winamp Audio Source(") + QFileInfo(source->FPlugIn->DLLName).fileName() + u')';
  HRESULT hr = g->AddFilter(run.source.Get(), reinterpret_cast<LPCWSTR>(name.utf16()));
  if (FAILED(hr)) return hr;
  source->FStarted = true;
  bool any = false;
  for (auto& pin : FilterPins(run.source.Get(), PINDIR_OUTPUT)) any |= SUCCEEDED(g->Render(pin.Get()));
  return any ? S_OK : VFW_E_CANNOT_RENDER;
}

// The chapters of the first filter that offers a chapter bag: [{start, title}].
QJsonArray chaptersJson(IGraphBuilder* g) {
  QJsonArray list;
  for (auto& f : graphFilters(g)) {
    auto bag = QueryAs<IDSMChapterBag>(f.Get());
    if (!bag) continue;
    for (DWORD i = 0; i < bag->ChapGetCount(); ++i) {
      REFERENCE_TIME start = 0;
      BSTR name = nullptr;
      if (FAILED(bag->ChapGet(i, &start, &name))) continue;
      list.append(QJsonObject{{"start", qint64(start)}, {"title", name ? WCharsToString(name) : QString()}});
    }
    break;
  }
  return list;
}

HRESULT seekBeforePlaying(IGraphBuilder* g, double seconds) {
  auto seeking = QueryAs<IMediaSeeking>(g);
  if (!seeking) return E_NOINTERFACE;
  QueryAs<IMediaControl>(g)->Pause();
  LONGLONG pos = LONGLONG(seconds * 1e7);
  return seeking->SetPositions(&pos, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                               AM_SEEKING_NoPositioning);
}

int listCandidates(const TOptions& o) {
  HRESULT hr = E_FAIL;
  const QJsonArray candidates = ListCandidates(o.file, hr);
  if (o.json) {
    const QJsonObject root{{"hr", qint64(hr)}, {"candidates", candidates}, {"filters", QJsonArray()}};
    std::printf("%s\n", QJsonDocument(root).toJson(QJsonDocument::Compact).constData());
    return 0;
  }
  for (const auto& v : candidates) {
    const QJsonObject c = v.toObject();
    std::printf("%-10s %s %lld %s\n", qPrintable(c["kind"].toString()), qPrintable(c["clsid"].toString()),
                static_cast<long long>(c["merit"].toInteger()), qPrintable(c["name"].toString()));
  }
  return 0;
}

int run(const TOptions& o) {
  RegisterDirectShowPlatform();
  RegisterDemuxFormats();
  RegisterPProcModules();
  RegisterShaderCompilerModule();
  RegisterMediaFoundationModules();
  RegisterDirect3D8Module();
  RegisterDirectDrawModule();
  RegisterAudioLibraryModules();
  RegisterVideoLibraryModules();
  RegisterRealVideoModules();
  RegisterRealAudioModules();
  RegisterQuickTimeModules();
  RegisterWmaDecoderDmo();
  RegisterWmvDecoderDmo();
  RegisterVideoDecoder();
  RegisterAudioDecoder();
  RegisterCrossfadingRenderer();
  RegisterSpecialRenderers();
  RegisterAsyncReaders();
  RegisterUrlReader();
  RegisterAc3DtsSources();
  RegisterFlcSource();
  RegisterBassSources();
  RegisterShoutcastSource();
  RegisterAviSource();
  RegisterAsfReader();
  RegisterStreamSwitchers();
  RegisterContainerReaders();
  RegisterDiscReaders();
  RegisterDvdNavigator();
  RegisterUnrarModule();
  RegisterCaptureFilters();
  RegisterAcmVcmFilters();
  InstallGraphBuilderDialogs();
  InitializeOptionVariables();
  if (SettingsStore && SettingsStore->OpenKey(SettingsRegistryKey + SettingsIdentityKey + u'\\' + OptionAreaKey, false)) {
    ReadOptionGroup(TOptionGroup::PlayerArea2);
    SettingsStore->CloseKey();
  }
  o.options->Apply();
  TPictureWriter md5, raw(true);
  for (auto [writer, path] : {std::pair{&md5, &o.framemd5}, {&raw, &o.rawvideo}})
    if (!path->isEmpty() && !writer->Open(*path)) {
      std::fprintf(stderr, "graphplay: cannot write %s\n", qPrintable(*path));
      return 1;
    }
  if (o.list) return listCandidates(o);
  ComPtr<IGraphBuilder> g;
  TPolicyBuild policyBuild;
  HRESULT hr = S_OK;
  if (o.report) {
    policyBuild = BuildWithPolicy(o.file);
    TDumpState state;
    const QStringList lines = GraphResultReport(policyBuild.builder.get(), o.file, {}, state);
    for (const QString& line : lines) std::printf("%s\n", line.toUtf8().constData());
    FreePolicyBuild(policyBuild);
    return 0;
  }
  if (o.policy) {
    policyBuild = BuildWithPolicy(o.file);
    g = policyBuild.graph;
    if (!g) hr = E_FAIL;
  } else {
    hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                          reinterpret_cast<void**>(g.ReleaseAndGetAddressOf()));
  }
  if (FAILED(hr)) {
    std::fprintf(stderr, "graphplay: no filter graph (%s)\n", qPrintable(hex(hr)));
    return 1;
  }
  if (!o.copyStream.isEmpty()) {
    ComPtr<IBaseFilter> reader;
    if (FAILED(hr = loadSource(g.Get(), o, reader))) {
      std::fprintf(stderr, "graphplay: the reader did not load %s (%s)\n", qPrintable(o.file), qPrintable(hex(hr)));
      return 1;
    }
    return RunCopyStream(g.Get(), reader.Get(), o.copyStream);
  }
  // Headless runs end every stream that nothing can take (no decoder yet) in a Null Renderer.
  if (o.null)
    if (auto fallback = QueryAs<IZuvGraphFallbackRenderer>(g.Get())) fallback->SetFallbackRenderer(CLSID_NullRenderer);
  std::vector<TDeadEndInfo> deadEnds;
  TWinampRun winamp;
  const HRESULT rendered = o.policy             ? policyBuild.hr
                           : !o.winampIn.isEmpty() ? renderWithWinampInput(g.Get(), o, winamp)
                           : !o.source.isEmpty() || o.reader >= 0 ? renderWithSource(g.Get(), o)
                           : o.builder           ? RenderWithBuilder(g.Get(), o.file, o.candidates, deadEnds)
                                                 : g->RenderFile(reinterpret_cast<LPCWSTR>(o.file.utf16()), nullptr);
  if (o.policy && policyBuild.builder) collectDeadEnds(policyBuild.builder.get(), deadEnds);
  HRESULT played = rendered;
  TAudioSwitches switches(o.switches);
  std::atomic<bool> picturesCount{o.seek < 0};  // the pictures go to --framemd5 and --rawvideo
  std::vector<TStream> streams;
  std::vector<TEventRecord> events;
  if (SUCCEEDED(rendered) && (o.audio.transform || o.audio.crossfading || o.audio.volumeSet || o.audio.balanceSet))
    played = SetUpAudioChain(g.Get(), o.audio);
  TVideoChain videoChain;
  if (SUCCEEDED(rendered) && SUCCEEDED(played) && (o.video.transform || o.video.presenter != TPresenterKind::None))
    played = videoChain.SetUp(g.Get(), o.video);
  TIdleVideoRun idleVideo;
  if (SUCCEEDED(rendered) && SUCCEEDED(played) && o.idleVideo && FAILED(played = idleVideo.SetUp(g.Get())))
    std::fprintf(stderr, "graphplay: no idle-video graph (%s)\n", qPrintable(hex(played)));
  if (SUCCEEDED(rendered) && SUCCEEDED(played)) {
    if (o.null) endFreePinsInNullRenderers(g.Get());
    streams = countRendererInputs(g.Get());
    if (o.packets)
      for (auto& st : streams) {
        st.packets = std::make_unique<TPacketLog>();
        if (TSampleCounterFilter* c = LogSplitterPacketsFor(g.Get(), st.input.Get(), *st.packets))
          st.packetCounterRef.Attach(c);
      }
    // The hooks go in before the graph first leaves Stopped: the streaming threads call them.
    // After a seek the pictures and the streams' seek starts count from the end of the seek's own
    // flush, which ends on this thread, inside the seek (the picture a paused graph holds and any
    // that raced the flush come before it); a filter's flush for a new format ends on its
    // streaming thread and only passes.
    if (o.seek >= 0)
      for (auto& st : streams)
        if (st.counter)
          st.counter->SetFlushHook([seeker = std::this_thread::get_id(), &picturesCount] {
            if (std::this_thread::get_id() != seeker) return false;
            picturesCount = true;
            return true;
          });
    if (!o.framemd5.isEmpty() || !o.rawvideo.isEmpty())
      for (auto& st : streams)
        if (st.counter && st.type.majortype == MEDIATYPE_Video)
          st.counter->SetSampleHook([&md5, &raw, &o, &picturesCount](IMediaSample* s, const AM_MEDIA_TYPE& mt) {
            if (!picturesCount) return;
            if (!o.framemd5.isEmpty()) md5.Add(s, mt);
            if (!o.rawvideo.isEmpty()) raw.Add(s, mt);
          });
    // The clock goes before the graph first leaves Stopped (a seek pauses it): it cannot change after.
    if (o.fast && FAILED(QueryAs<IMediaFilter>(g.Get())->SetSyncSource(nullptr))) {
      std::fprintf(stderr, "graphplay: the graph would not run without a clock\n");
      return 1;
    }
    if (o.seek >= 0) {
      if (FAILED(seekBeforePlaying(g.Get(), o.seek))) std::fprintf(stderr, "graphplay: the seek to %g s failed\n", o.seek);
      picturesCount = true;  // a seek that flushed nothing: from here on
    }
    if (!o.json) printGraph(g.Get());
    switches.Attach(g.Get());
    if (o.idleVideo) idleVideo.Run();
    TThumbnailRun thumbnail(o.thumbnail);
    played = play(g.Get(), events, switches, thumbnail);
    if (SUCCEEDED(played) && thumbnail.Wanted() && !thumbnail.Taken()) played = E_FAIL;
    idleVideo.Stop();
    if (SUCCEEDED(played) && (md5.Failed() || raw.Failed())) played = VFW_E_TYPE_NOT_ACCEPTED;
    const bool shot = o.idleVideo ? idleVideo.SaveScreenshot(o.video.screenshot) : videoChain.SaveScreenshot(o.video.screenshot);
    if (SUCCEEDED(played) && !o.video.screenshot.isEmpty() && !shot) {
      std::fprintf(stderr, "graphplay: no picture was presented for %s\n", qPrintable(o.video.screenshot));
      played = E_FAIL;
    }
  }

  if (o.json) {
    QJsonArray filters, list;
    for (auto& f : graphFilters(g.Get())) {
      QJsonObject entry{{"name", filterName(f.Get())}, {"clsid", GuidToString(classOf(f.Get()))}};
      if (auto audio = QueryAs<IZuvAudioCodec>(f.Get()))
        entry.insert("info", audio->GetBaseFilter()->GetCodecTag() + audio->GetBaseFilter()->GetCodecInfo());
      if (auto video = QueryAs<IZuvVideoCodec>(f.Get())) entry.insert("info", video->GetBaseFilter()->GetCodecInfo());
      filters.append(entry);
    }
    for (auto& s : streams) {
      const TSampleStats st = s.counter ? s.counter->Stats() : TSampleStats{};
      QJsonObject entry{{"pin", s.pin},
                        {"major", majorName(s.type.majortype)},
                        {"subtype", GuidToString(s.type.subtype)},
                        {"samples", qint64(st.samples)},
                        {"first_start", qint64(st.firstStart)},
                        {"last_start", qint64(st.lastStart)},
                        {"bytes", qint64(st.bytes)}};
      if (o.seek >= 0) entry.insert("seek_start", qint64(st.seekStart));
      if (s.packets && s.packetCounterRef) {
        entry.insert("packets", s.packets->Packets());
        entry.insert("md5", s.packets->Md5());
      }
      list.append(entry);
    }
    QJsonArray eventList;
    for (const TEventRecord& e : events)
      eventList.append(QJsonObject{{"code", qint64(e.code)}, {"param1", qint64(e.param1)}, {"param2", qint64(e.param2)}});
    QJsonObject root{{"hr", qint64(rendered)},
                     {"filters", filters},
                     {"streams", list},
                     {"chapters", chaptersJson(g.Get())},
                     {"dead_ends", deadEndsJson(deadEnds)},
                     {"events", eventList}};
    // The playlist title the build gave the file (several files played as one).
    if (o.policy && !GraphWindow().MediaTitle(o.file).isEmpty()) root.insert("title", GraphWindow().MediaTitle(o.file));
    if (!switches.Empty()) root.insert("switches", switches.Json());
    std::printf("%s\n", QJsonDocument(root).toJson(QJsonDocument::Compact).constData());
  } else {
    for (auto& s : streams) {
      const TSampleStats st = s.counter ? s.counter->Stats() : TSampleStats{};
      std::printf("stream %s %s %s: %ld samples, first %lld, last %lld\n", qPrintable(s.pin),
                  qPrintable(majorName(s.type.majortype)), qPrintable(GuidToString(s.type.subtype)), long(st.samples),
                  static_cast<long long>(st.firstStart), static_cast<long long>(st.lastStart));
    }
    printDeadEnds(deadEnds);
  }
  streams.clear();
  if (o.policy) FreePolicyBuild(policyBuild);
  if (FAILED(played)) {
    std::fprintf(stderr, "graphplay: %s: %s (%s)\n", qPrintable(o.file), qPrintable(hresultText(played)),
                 qPrintable(hex(played)));
    return 1;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  TRunOptions runOptions;
  o.options = &runOptions;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == QLatin1String("--null")) o.null = true;
    else if (a == QLatin1String("--audio-transform")) o.audio.transform = true;
    else if (a == QLatin1String("--transform")) o.video.transform = true;
    else if (a == QLatin1String("--presenter") && i + 1 < argc) {
      const QString kind = QString::fromLocal8Bit(argv[++i]);
      if (kind == QLatin1String("vmr9")) o.video.presenter = TPresenterKind::VMR9;
      else if (kind == QLatin1String("d3d9")) o.video.presenter = TPresenterKind::Transform;
      else if (kind == QLatin1String("evr")) o.video.presenter = TPresenterKind::EVR;
      else if (kind == QLatin1String("evrc")) o.video.presenter = TPresenterKind::EVRCustom;
      else if (kind == QLatin1String("ddraw")) o.video.presenter = TPresenterKind::DirectDraw;
      else if (kind == QLatin1String("d3d8")) o.video.presenter = TPresenterKind::Transform8;
      else if (kind == QLatin1String("vmr7")) o.video.presenter = TPresenterKind::VMR7;
      else if (kind == QLatin1String("d3d7")) o.video.presenter = TPresenterKind::Transform7;
      else {
        std::fprintf(stderr, "graphplay: --presenter: expected vmr9, d3d9, d3d8, d3d7, ddraw, vmr7, evr or evrc\n");
        return 2;
      }
    } else if (a == QLatin1String("--procamp") && i + 1 < argc) {
      const QStringList parts = QString::fromLocal8Bit(argv[++i]).split(u':');
      bool ok = parts.size() == 4;
      for (int k = 0; ok && k < 4; ++k) o.video.procAmp[k] = parts[k].toFloat(&ok);
      if (!ok) {
        std::fprintf(stderr, "graphplay: --procamp: expected BRIGHTNESS:CONTRAST:HUE:SATURATION\n");
        return 2;
      }
      o.video.procAmpSet = true;
    } else if (a == QLatin1String("--screenshot") && i + 1 < argc) {
      o.video.screenshot = QString::fromLocal8Bit(argv[++i]);
    } else if (a == QLatin1String("--shader") && i + 1 < argc) {
      o.video.shaders << QString::fromLocal8Bit(argv[++i]);
    } else if (a == QLatin1String("--hdr2sdr")) {
      o.video.hdr2sdr = true;
    } else if (a == QLatin1String("--stereo") && i + 1 < argc) {
      const QStringList parts = QString::fromLocal8Bit(argv[++i]).split(u',');
      if (parts.size() != 3) {
        std::fprintf(stderr, "graphplay: --stereo: expected MODE,SWAP,TOOL\n");
        return 2;
      }
      o.video.stereoMode = parts[0].toInt(), o.video.stereoSwap = parts[1].toInt() != 0, o.video.stereoTool = parts[2].toInt();
    } else if (a == QLatin1String("--window") && i + 1 < argc) {
      const QStringList parts = QString::fromLocal8Bit(argv[++i]).split(u'x');
      o.video.window = parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
      if (!o.video.window.isValid() || o.video.window.isEmpty()) {
        std::fprintf(stderr, "graphplay: --window: expected WIDTHxHEIGHT\n");
        return 2;
      }
    }
    else if (a == QLatin1String("--audio-renderer") && i + 1 < argc &&
             QString::fromLocal8Bit(argv[i + 1]) == QLatin1String("crossfading")) {
      o.audio.crossfading = true;
      ++i;
    } else if ((a == QLatin1String("--volume") || a == QLatin1String("--balance")) && i + 1 < argc) {
      bool ok = false;
      const LONG v = QString::fromLocal8Bit(argv[++i]).toLong(&ok);
      if (!ok) {
        std::fprintf(stderr, "graphplay: %s: expected a number\n", argv[i - 1]);
        return 2;
      }
      (a == QLatin1String("--volume") ? o.audio.volumeSet : o.audio.balanceSet) = true;
      (a == QLatin1String("--volume") ? o.audio.volume : o.audio.balance) = v;
    }
    else if (a == QLatin1String("--fast")) o.fast = true;
    else if (a == QLatin1String("--idle-video")) o.idleVideo = true;
    else if (a == QLatin1String("--json")) o.json = true;
    else if (a == QLatin1String("--builder")) o.builder = true;
    else if (a == QLatin1String("--policy")) o.policy = true;
    else if (a == QLatin1String("--packets")) o.packets = true;
    else if (a == QLatin1String("--source") && i + 1 < argc) o.source = QString::fromLocal8Bit(argv[++i]);
    else if (a == QLatin1String("--seek") && i + 1 < argc) o.seek = QString::fromLocal8Bit(argv[++i]).toDouble();
    else if (a == QLatin1String("--winamp-in") && i + 1 < argc) o.winampIn = QString::fromLocal8Bit(argv[++i]);
    else if (a == QLatin1String("--list")) o.list = true;
    else if (a == QLatin1String("--report")) o.report = o.policy = true;
    else if (a == QLatin1String("--file-info")) o.fileInfo = true;
    else if (a == QLatin1String("--copy-stream") && i + 1 < argc) o.copyStream = QString::fromLocal8Bit(argv[++i]);
    else if (a == QLatin1String("--thumbnail")) {
      if (i + 1 >= argc || !ParseThumbnail(QString::fromLocal8Bit(argv[++i]), o.thumbnail)) {
        std::fprintf(stderr, "graphplay: --thumbnail: expected SECONDS:FILE.png\n");
        return 2;
      }
    }
    else if (a == QLatin1String("--switch-audio")) {
      TAudioSwitchPlan plan;
      if (i + 1 >= argc || !ParseAudioSwitch(QString::fromLocal8Bit(argv[++i]), plan)) {
        std::fprintf(stderr, "graphplay: --switch-audio: expected SECONDS:INDEX\n");
        return 2;
      }
      o.switches.push_back(plan);
    }
    else if (a == QLatin1String("--candidate") || a == QLatin1String("--dll")) {
      TCandidateOption c;
      QString error;
      if (i + 1 >= argc) error = QStringLiteral("missing value");
      else if (ParseCandidateOption(QString::fromLocal8Bit(argv[++i]), a == QLatin1String("--dll"), c, error)) {
        o.candidates.push_back(c);
        o.builder = true;
        continue;
      }
      std::fprintf(stderr, "graphplay: %s: %s\n", qPrintable(a), qPrintable(error));
      return 2;
    }
    else if ((a == QLatin1String("--framemd5") || a == QLatin1String("--rawvideo") || a == QLatin1String("--option") ||
              a == QLatin1String("--wav")) &&
             i + 1 < argc) {
      const QString value = QString::fromLocal8Bit(argv[++i]);
      if (a == QLatin1String("--framemd5")) {
        o.framemd5 = value;
      } else if (a == QLatin1String("--rawvideo")) {
        o.rawvideo = value;
      } else if (a == QLatin1String("--wav")) {
        o.wav = value;
      } else if (!runOptions.Add(value)) {
        std::fprintf(stderr, "graphplay: --option: expected NAME=VALUE\n");
        return 2;
      }
    }
    else if (o.file.isEmpty() && !a.startsWith(QLatin1String("--"))) o.file = a;
    else {
      std::fprintf(stderr, "graphplay: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (o.file.isEmpty() && !o.list) {
    std::fprintf(stderr,
                 "usage: graphplay FILE [--null] [--fast] [--json] [--builder | --policy] [--list] [--candidate CLSID[:merit]]... "
                 "[--dll PATH:CLSID[:merit]]... [--framemd5 PATH] [--rawvideo PATH] [--option NAME=VALUE]... [--wav FILE] "
                 "[--switch-audio SECONDS:INDEX]... [--thumbnail SECONDS:FILE.png] [--winamp-in FOLDER] [--audio-transform] [--audio-renderer crossfading] [--volume N] [--balance N] [--transform] [--presenter vmr9|d3d9|d3d8|d3d7|ddraw|vmr7|evr|evrc] [--procamp B:C:H:S] [--screenshot FILE.png] [--idle-video]\n");
    return 2;
  }
  // Until the source chain picks them: network ASF addresses are the ASF splitter's to load,
  // other addresses the URL reader's, archive members and disc images their readers'.
  for (const char* scheme : {"mms://", "mmst://", "mmsu://", "http_proxy://"})
    if (o.source.isEmpty() && o.file.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
      o.source = GuidToString(CLSID_SplitterASF);
  if (o.source.isEmpty()) {
    const QString lower = o.file.toLower();
    if (lower.startsWith(QLatin1String("zip://")) || lower.startsWith(QLatin1String("rar://")))
      o.reader = int(TSourceReaderKind::ArchiveFile);
    else if (lower.endsWith(QLatin1String(".iso")))
      o.reader = int(TSourceReaderKind::ISOFile);
    else if (lower.endsWith(QLatin1String(".ifo")))
      o.reader = int(TSourceReaderKind::VTS);
    else if (lower.contains(QLatin1String(".cda")) || lower.startsWith(QLatin1String("cda://")))
      o.reader = int(TSourceReaderKind::CDDA);
    else if (lower.endsWith(QLatin1String(".dat")))
      o.reader = int(TSourceReaderKind::CDXA);
    else if (!o.copyStream.isEmpty())
      o.reader = int(TSourceReaderKind::AsyncFile);
    for (const char* scheme : {"http://", "https://", "ftp://", "zuv2://"})
      if (o.file.startsWith(QLatin1String(scheme))) o.reader = int(TSourceReaderKind::URLFile);
  }
  if (o.null) {
    qputenv("ZUV_AUDIO_SINK", "null");
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // The candidate list, the reports and the copy show no window.
  if ((o.list || o.report || o.fileInfo || !o.copyStream.isEmpty()) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!o.wav.isEmpty()) {
    qputenv("ZUV_AUDIO_SINK", "wav");
    qputenv("ZUV_AUDIO_WAV_FILE", o.wav.toLocal8Bit());
  }
  if ((!o.framemd5.isEmpty() || !o.rawvideo.isEmpty()) && !runOptions.Has(QStringLiteral("Output_YV12")))
    runOptions.Add("Output_YV12=1");
  QApplication app(argc, argv);
  CreateSettingsStore();
  if (o.fileInfo) {
    QStringList lines;
    MediaInfoToStrings(lines, o.file);
    for (const QString& line : lines) std::printf("%s\n", line.toUtf8().constData());
    return lines.isEmpty() ? 1 : 0;
  }
  const int rc = run(o);
  return rc;
}
