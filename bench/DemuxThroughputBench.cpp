// Demux throughput: the program's asynchronous file source and the splitter, every splitter
// output ending in a sample counter and a Null Renderer, no clock, run to EC_COMPLETE. Beside it,
// `ffmpeg -i FILE -map 0 -c copy -f null -` on the same file in the same run. The files, made by
// the ffmpeg tool in a temporary folder (60 s each; 5 s with --quick): an MP4 and a transport
// stream of 1080p30 H.264 + AAC, a VOB of MPEG-2 + AC-3, and the others below (an MPEG-4 + MP3
// AVI also through the program's own AVI source, a WMV also through the ASF reader). Last, the wake-ups of the MP4 and AVI-source graphs
// while idle: paused with full queues, and running after EC_COMPLETE (context switches of the
// process per second over 1.5 s).
//
//   zuv_bench_demux_throughput [--quick] [--runs N] [--format mp4|ts|vob|mkv|avi|avisource|rm|dv|asf|asfreader]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>
#include "demux/formats/DemuxFormats.h"
#include "demux/splitter/SplitterFormats.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/filters/SampleCounter.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "foundation/strings/MyWideStrings.h"
#include "sources/async/AsyncReader.h"
#include "sources/asf/AsfReaderFilter.h"
#include "sources/avi/AviMediaSource.h"

namespace {
using Clock = std::chrono::steady_clock;
// Marks the ASF reader's run, which shares its class id with the splitter's ASF family.
constexpr GUID kAsfReaderRoute = "{5E0B7C3A-9D21-4F6E-8A47-3C1D2B9E6F80}"_guid;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// User + system time of every thread of this process so far.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

long contextSwitches() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_nvcsw + u.ru_nivcsw;
}

QString hex(HRESULT hr) { return QStringLiteral("0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0')); }

template <class I>
ComPtr<I> create(const GUID& clsid, HRESULT* hr) {
  ComPtr<I> p;
  *hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf()));
  return p;
}


// Runs a tool to its end; false (with what it said) when it could not start or failed.
bool runTool(const QString& program, const QStringList& args, int timeoutMs, QString* output, double* seconds) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  const Clock::time_point t0 = Clock::now();
  p.start(program, args);
  const bool finished = p.waitForStarted() && p.waitForFinished(timeoutMs);
  if (seconds) *seconds = secondsSince(t0);
  if (output) *output = QString::fromLocal8Bit(p.readAll());
  if (!finished) {
    p.kill();
    p.waitForFinished();
    return false;
  }
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// ffprobe's packet count per stream type ("video", "audio", ...), each stream counted once
// (transport streams list their streams again under their program).
std::map<QString, qint64> probePackets(const QString& file) {
  std::map<QString, qint64> counts;
  QString out;
  if (!runTool(QStringLiteral("ffprobe"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_packets"), QStringLiteral("-show_entries"),
                QStringLiteral("stream=index,codec_type,nb_read_packets"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                file},
               120000, &out, nullptr))
    return counts;
  std::map<int, std::pair<QString, qint64>> streams;
  for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList f = line.trimmed().split(QLatin1Char(','));
    if (f.size() >= 3 && !f[0].isEmpty()) streams[f[0].toInt()] = {f[1], f[2].toLongLong()};
  }
  for (const auto& [index, s] : streams) counts[s.first] += s.second;
  return counts;
}

struct TGraphRun {
  bool ok = false;
  QString error;
  double openSeconds = 0;  // graph made, source loaded, splitter opened, outputs connected
  double runSeconds = 0;   // Run() to EC_COMPLETE
  double runCpuSeconds = 0;  // all threads, over the same span
  std::map<QString, qint64> packets;  // per output pin name
  qint64 TotalPackets() const {
    qint64 n = 0;
    for (const auto& [pin, count] : packets) n += count;
    return n;
  }
};

QString pinName(IPin* pin) {
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info))) return QStringLiteral("?");
  if (info.pFilter) info.pFilter->Release();
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(info.achName));
}

class TDemuxGraph {
 public:
  ~TDemuxGraph() {
    if (!FGraph) return;
    if (auto control = QueryAs<IMediaControl>(FGraph.Get())) control->Stop();
    // Taking the filters out breaks every connection before the objects go.
    for (auto& f : FFilters) FGraph->RemoveFilter(f.Get());
    for (auto* c : FCounters) c->Release();
  }

  // Builds source -> splitter -> (sample counter -> Null Renderer) for each splitter output.
  bool Open(const QString& file, const GUID& splitterClass, QString* error) {
    auto fail = [error](const QString& why, HRESULT hr) {
      *error = why + QStringLiteral(" (") + hex(hr) + QLatin1Char(')');
      return false;
    };
    HRESULT hr;
    FGraph = create<IGraphBuilder>(CLSID_FilterGraph, &hr);
    if (FAILED(hr)) return fail(QStringLiteral("no filter graph"), hr);
    if (splitterClass == CLSID_ZuvAVIMediaSource) {
      // The program's own AVI source reads the file itself.
      auto* avi = new TAVIMediaSource(QStringLiteral("Zuv AVI Source Filter"));
      ComPtr<IBaseFilter> aviRef(static_cast<IBaseFilter*>(avi));
      TMyWideStrings files;
      files.Add(file);
      if ((hr = avi->OpenAVIMedia(files, false)) != S_OK) return fail(QStringLiteral("the AVI source did not open the file"), hr);
      if (!add(aviRef, u"AVI Source", &hr)) return fail(QStringLiteral("AVI source not added"), hr);
      return addSinks(aviRef, fail);
    }
    if (splitterClass == kAsfReaderRoute) {
      // The ASF reader loads the file itself, through the runtime beside the program.
      auto* asf = new TASFSplitter(CLSID_SplitterASF);
      ComPtr<IBaseFilter> asfRef(static_cast<IBaseFilter*>(asf));
      if ((hr = asf->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr)) != S_OK)
        return fail(QStringLiteral("the ASF reader did not open the file"), hr);
      if (!add(asfRef, u"ASF Reader", &hr)) return fail(QStringLiteral("ASF reader not added"), hr);
      return addSinks(asfRef, fail);
    }

    hr = S_OK;
    auto* source = new TAsyncFileReader("File Source (Async.)", nullptr, new TAsyncIo(nullptr), &hr, 0);
    ComPtr<IBaseFilter> sourceRef(static_cast<IBaseFilter*>(source));
    if (FAILED(hr)) return fail(QStringLiteral("file source not made"), hr);
    hr = source->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr);
    if (FAILED(hr)) return fail(QStringLiteral("file source cannot load the file"), hr);
    if (!add(sourceRef, u"File Source", &hr)) return fail(QStringLiteral("file source not added"), hr);

    ComPtr<IBaseFilter> splitter = create<IBaseFilter>(splitterClass, &hr);
    if (FAILED(hr)) return fail(QStringLiteral("splitter not creatable by its class id"), hr);
    if (!add(splitter, u"Splitter", &hr)) return fail(QStringLiteral("splitter not added"), hr);

    const auto outs = FilterPins(sourceRef.Get(), PINDIR_OUTPUT);
    const auto ins = FilterPins(splitter.Get(), PINDIR_INPUT);
    if (outs.empty() || ins.empty()) return fail(QStringLiteral("source or splitter has no pin to connect"), E_UNEXPECTED);
    hr = FGraph->ConnectDirect(outs.front().Get(), ins.front().Get(), nullptr);
    if (FAILED(hr)) return fail(QStringLiteral("splitter did not open the file behind the source"), hr);
    return addSinks(splitter, fail);
  }

  // A sample counter and a Null Renderer on each output of the demuxing filter, and no clock.
  template <class Fail>
  bool addSinks(const ComPtr<IBaseFilter>& splitter, Fail fail) {
    HRESULT hr = S_OK;
    for (const ComPtr<IPin>& pin : FilterPins(splitter.Get(), PINDIR_OUTPUT)) {
      const QString name = pinName(pin.Get());
      ComPtr<IBaseFilter> sink = create<IBaseFilter>(CLSID_NullRenderer, &hr);
      if (FAILED(hr)) return fail(QStringLiteral("no Null Renderer"), hr);
      if (!add(sink, u"Null Renderer", &hr)) return fail(QStringLiteral("Null Renderer not added"), hr);
      const auto sinkIns = FilterPins(sink.Get(), PINDIR_INPUT);
      if (sinkIns.empty()) return fail(QStringLiteral("Null Renderer has no input"), E_UNEXPECTED);
      hr = FGraph->ConnectDirect(pin.Get(), sinkIns.front().Get(), nullptr);
      if (FAILED(hr)) return fail(QStringLiteral("%1 not connected to a Null Renderer").arg(name), hr);
      TSampleCounterFilter* counter = nullptr;
      hr = InsertSampleCounter(FGraph.Get(), sinkIns.front().Get(), &counter);
      if (FAILED(hr)) return fail(QStringLiteral("no sample counter in front of %1's renderer").arg(name), hr);
      FCounters.push_back(counter);
      FCounterPins.push_back(name);
    }
    if (FCounters.empty()) return fail(QStringLiteral("splitter made no output pin"), E_UNEXPECTED);

    auto filter = QueryAs<IMediaFilter>(FGraph.Get());
    if (!filter) return fail(QStringLiteral("graph has no IMediaFilter"), E_NOINTERFACE);
    hr = filter->SetSyncSource(nullptr);
    if (FAILED(hr)) return fail(QStringLiteral("graph kept its clock"), hr);
    return true;
  }

  HRESULT RunToEnd(int seconds) {
    auto control = QueryAs<IMediaControl>(FGraph.Get());
    auto events = QueryAs<IMediaEvent>(FGraph.Get());
    if (!control || !events) return E_NOINTERFACE;
    HRESULT hr = control->Run();
    if (FAILED(hr)) return hr;
    // S_OK on EC_COMPLETE; an abort's event code as a failure; E_ABORT when nothing came in time.
    LONG code = 0;
    hr = events->WaitForCompletion(seconds * 1000, &code);
    if (hr != S_OK) return hr;
    return code == EC_COMPLETE ? S_OK : E_FAIL;
  }

  bool Pause() {
    auto control = QueryAs<IMediaControl>(FGraph.Get());
    if (!control || FAILED(control->Pause())) return false;
    OAFilterState fs = State_Stopped;
    return control->GetState(10000, &fs) == S_OK && fs == State_Paused;
  }

  std::map<QString, qint64> Packets() const {
    std::map<QString, qint64> out;
    for (std::size_t i = 0; i < FCounters.size(); ++i) out[FCounterPins[i]] += FCounters[i]->Stats().samples;
    return out;
  }

 private:
  bool add(const ComPtr<IBaseFilter>& f, const char16_t* name, HRESULT* hr) {
    *hr = FGraph->AddFilter(f.Get(), name);
    if (FAILED(*hr)) return false;
    FFilters.push_back(f);
    return true;
  }

  ComPtr<IGraphBuilder> FGraph;
  std::vector<ComPtr<IBaseFilter>> FFilters;
  std::vector<TSampleCounterFilter*> FCounters;  // a reference each
  std::vector<QString> FCounterPins;
};

TGraphRun runGraph(const QString& file, const GUID& splitterClass, int timeoutSeconds) {
  TGraphRun r;
  const Clock::time_point t0 = Clock::now();
  TDemuxGraph g;
  if (!g.Open(file, splitterClass, &r.error)) return r;
  r.openSeconds = secondsSince(t0);
  const Clock::time_point t1 = Clock::now();
  const double cpu0 = cpuSeconds();
  const HRESULT hr = g.RunToEnd(timeoutSeconds);
  r.runSeconds = secondsSince(t1);
  r.runCpuSeconds = cpuSeconds() - cpu0;
  r.packets = g.Packets();
  if (hr != S_OK) {
    r.error = hr == E_ABORT ? QStringLiteral("no EC_COMPLETE within %1 s").arg(timeoutSeconds)
                            : QStringLiteral("graph aborted (EC_ERRORABORT or EC_USERABORT)");
    return r;
  }
  r.ok = true;
  return r;
}

// Context switches per second while the graph sits idle: paused (ended = false) or running
// after EC_COMPLETE; negative when it did not get there. An idle graph should sleep.
double idleWakeups(const QString& file, const GUID& splitter, bool ended, QString* error) {
  TDemuxGraph g;
  if (!g.Open(file, splitter, error)) return -1;
  if (ended ? g.RunToEnd(60) != S_OK : !g.Pause()) {
    *error = ended ? QStringLiteral("no EC_COMPLETE") : QStringLiteral("graph did not pause");
    return -1;
  }
  // Let the streaming threads settle on whatever they wait for.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const long before = contextSwitches();
  const Clock::time_point t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const long after = contextSwitches();
  // The sleep costs this thread one switch of its own.
  return double(after - before - 1) / secondsSince(t0);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int usage() {
  std::fprintf(stderr, "usage: zuv_bench_demux_throughput [--quick] [--runs N] [--format mp4|ts|vob|mkv|avi|avisource|rm|dv|asf|asfreader]\n");
  return 2;
}

struct TBenchFormat {
  const char* name;
  const char* file;
  const char* what;
  GUID splitter;
  const char* video;  // lavfi source
  const char* codecs;
  // Why the splitter's packet count may differ from ffprobe's; nil: it must not.
  const char* countNote;
};

const TBenchFormat kFormats[] = {
    {"mp4", "bench-1080p.mp4", "1080p30 H.264/AAC MP4", CLSID_SplitterMOV, "testsrc2=s=1920x1080:r=30",
     "-c:v libx264 -preset ultrafast -c:a aac", nullptr},
    {"ts", "bench-1080p.ts", "1080p30 H.264/AAC transport stream", CLSID_SplitterMPEGTS, "testsrc2=s=1920x1080:r=30",
     "-c:v libx264 -preset ultrafast -c:a aac -f mpegts", nullptr},
    {"vob", "bench-576p.vob", "576p25 MPEG-2/AC-3 VOB", CLSID_SplitterMPEGPS, "testsrc2=s=720x576:r=25",
     "-c:v mpeg2video -b:v 6M -maxrate 9M -bufsize 1835k -c:a ac3 -f vob", "PES packets; ffprobe counts frames"},
    {"mkv", "bench-1080p.mkv", "1080p30 H.264/AAC Matroska", CLSID_SplitterMKV, "testsrc2=s=1920x1080:r=30",
     "-c:v libx264 -preset ultrafast -c:a aac", nullptr},
    {"avi", "bench-1080p.avi", "1080p30 H.264/MP3 AVI", CLSID_SplitterAVI, "testsrc2=s=1920x1080:r=30",
     "-c:v libx264 -preset ultrafast -bf 0 -c:a libmp3lame", "empty chunks too; ffprobe leaves them out"},
    {"avisource", "bench-1080p-mpeg4.avi", "1080p30 MPEG-4/MP3 AVI through the AVI source", CLSID_ZuvAVIMediaSource,
     "testsrc2=s=1920x1080:r=30", "-c:v mpeg4 -q:v 3 -c:a libmp3lame", nullptr},
    // Without an INDX chunk: the open scans the whole DATA chunk (its time is printed apart).
    {"rm", "bench-480p.rm", "480p25 RealVideo 2/AC-3 RealMedia", CLSID_SplitterRM, "testsrc2=s=640x480:r=25",
     "-c:v rv20 -b:v 1M -c:a ac3", nullptr},
    {"dv", "bench-pal.dv", "PAL DV with sound", CLSID_SplitterRawDV, "testsrc2=s=720x576:r=25",
     "-c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ar 48000 -ac 2 -f dv", nullptr},
    {"asf", "bench-2m.wmv", "480p25 WMV 8/WMA 2 at 2 Mbit/s", CLSID_SplitterASF, "testsrc2=s=640x480:r=25",
     "-c:v wmv2 -b:v 2M -g 25 -c:a wmav2 -b:a 128k", nullptr},
    {"asfreader", "bench-2m-reader.wmv", "480p25 WMV 8/WMA 2 at 2 Mbit/s through the ASF reader", kAsfReaderRoute,
     "testsrc2=s=640x480:r=25", "-c:v wmv2 -b:v 2M -g 25 -c:a wmav2 -b:a 128k", nullptr},
};

// One format: makes the file, alternates splitter and ffmpeg runs, prints the medians; false
// when something failed or the packet counts differ from ffprobe's.
bool benchFormat(const TBenchFormat& format, const QTemporaryDir& tmp, int duration, int runs, QString& file) {
  file = tmp.filePath(QLatin1String(format.file));
  const QString d = QString::number(duration);
  QString out;
  double genSeconds = 0;
  std::printf("\n== %s\nmaking a %d s file with ffmpeg...\n", format.what, duration);
  std::fflush(stdout);
  if (!runTool(QStringLiteral("ffmpeg"),
               QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QLatin1String(format.video) + QStringLiteral(":d=") + d, QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=") + d} +
                   QString::fromLatin1(format.codecs).split(QLatin1Char(' ')) + QStringList{file},
               600000, &out, &genSeconds)) {
    std::fprintf(stderr, "the ffmpeg tool could not make the file: %s\n", qPrintable(out));
    return false;
  }
  const qint64 bytes = QFileInfo(file).size();
  const std::map<QString, qint64> expected = probePackets(file);
  qint64 expectedTotal = 0;
  for (const auto& [type, n] : expected) expectedTotal += n;
  std::printf("file: %.1f MB, %lld packets (ffprobe:", double(bytes) / 1e6, static_cast<long long>(expectedTotal));
  for (const auto& [type, n] : expected) std::printf(" %s %lld", qPrintable(type), static_cast<long long>(n));
  std::printf("), made in %.1f s\n", genSeconds);

  // Read the file once so that every run below finds it in the page cache.
  {
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
      while (!f.read(1 << 20).isEmpty()) {
      }
  }

  // -benchmark makes ffmpeg print the real time of its own copy loop ("rtime="), without its start.
  const QStringList ffmpegArgs = {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-nostats"),
                                  QStringLiteral("-benchmark"), QStringLiteral("-i"), file, QStringLiteral("-map"), QStringLiteral("0"),
                                  QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"),
                                  QStringLiteral("null"), QStringLiteral("-")};
  std::vector<double> graphTotal, graphRun, graphCpu, graphOpen, ffmpegTimes, ffmpegLoopTimes;
  TGraphRun last;
  // Alternating runs, so that both see the same machine load.
  for (int i = 0; i < runs; ++i) {
    last = runGraph(file, format.splitter, duration * 10 + 30);
    if (!last.ok) {
      std::fprintf(stderr, "graph run %d failed: %s; packets so far:", i + 1, qPrintable(last.error));
      for (const auto& [pin, n] : last.packets) std::fprintf(stderr, " %s %lld", qPrintable(pin), static_cast<long long>(n));
      std::fprintf(stderr, "\n");
      return false;
    }
    graphOpen.push_back(last.openSeconds);
    graphRun.push_back(last.runSeconds);
    graphCpu.push_back(last.runCpuSeconds);
    graphTotal.push_back(last.openSeconds + last.runSeconds);
    double seconds = 0;
    if (!runTool(QStringLiteral("ffmpeg"), ffmpegArgs, 600000, &out, &seconds)) {
      std::fprintf(stderr, "ffmpeg -c copy -f null failed: %s\n", qPrintable(out));
      return false;
    }
    ffmpegTimes.push_back(seconds);
    const qsizetype at = out.indexOf(QLatin1String("rtime="));
    if (at >= 0) ffmpegLoopTimes.push_back(out.mid(at + 6).section(QLatin1Char('s'), 0, 0).toDouble());
  }

  const qint64 got = last.TotalPackets();
  std::printf("splitter outputs:");
  for (const auto& [pin, n] : last.packets) std::printf(" \"%s\" %lld", qPrintable(pin), static_cast<long long>(n));
  if (got == expectedTotal)
    std::printf(" packets (= ffprobe)\n");
  else
    std::printf(" packets (%s)\n", format.countNote ? format.countNote : "ffprobe counts differ!");

  const double mb = double(bytes) / 1e6;
  const double tg = median(graphTotal), tr = median(graphRun), to = median(graphOpen), tf = median(ffmpegTimes);
  std::printf("\nmedian of %d runs (file in page cache, MB = 10^6 bytes of file)\n", runs);
  std::printf("%-34s %9s %10s %12s\n", "", "seconds", "MB/s", "packets/s");
  std::printf("%-34s %9.3f %10.1f %12.0f\n", "source+splitter, open+run", tg, mb / tg, double(got) / tg);
  std::printf("%-34s %9.3f %10.1f %12.0f\n", "source+splitter, run only", tr, mb / tr, double(got) / tr);
  std::printf("%-34s %9.4f\n", "  open: graph, load, connect", to);
  std::printf("%-34s %9.3f\n", "  run: CPU time of all threads", median(graphCpu));
  std::printf("%-34s %9.3f %10.1f %12.0f\n", "ffmpeg -c copy -f null (process)", tf, mb / tf, double(expectedTotal) / tf);
  if (ffmpegLoopTimes.size() == graphRun.size()) {
    const double tl = median(ffmpegLoopTimes);
    std::printf("%-34s %9.3f %10.1f %12.0f\n", "ffmpeg, its copy loop (rtime)", tl, mb / tl, double(expectedTotal) / tl);
    std::printf("\nratio splitter/ffmpeg throughput: %.2f (open+run vs process), %.2f (run only vs copy loop)\n",
                tf / tg, tl / tr);
  } else {
    std::printf("\nratio splitter/ffmpeg throughput: %.2f (open+run vs process)\n", tf / tg);
  }

  return got == expectedTotal || format.countNote;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool quick = false;
  int runs = 5;
  QString only;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--quick")) {
      quick = true;
    } else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
      runs = args[++i].toInt();
      if (runs < 1) return usage();
    } else if (args[i] == QLatin1String("--format") && i + 1 < args.size()) {
      only = args[++i];
    } else if (args[i].startsWith(QLatin1String("--benchmark_"))) {
      // bench.sh hands Google Benchmark's flags to every benchmark; they mean nothing here.
    } else {
      return usage();
    }
  }
  if (quick && runs == 5) runs = 3;
  const int duration = quick ? 5 : 60;

  QTemporaryDir tmp;
  if (!tmp.isValid()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  // The mapper writes its registrations to the registry: keep it out of the user's config.
  const QString config = tmp.filePath(QStringLiteral("config"));
  QDir().mkpath(config);
  setenv("ZUV_CONFIG_HOME", config.toUtf8().constData(), 1);

  HRESULT hr = RegisterDirectShowPlatform();
  if (SUCCEEDED(hr)) hr = RegisterDemuxFormats();
  if (FAILED(hr)) {
    std::fprintf(stderr, "registration failed (%s)\n", qPrintable(hex(hr)));
    return 1;
  }
  bool ok = true;
  // The idle graphs: the splitter on the MP4, the AVI source and the ASF reader on their files.
  std::vector<std::pair<QString, GUID>> idle;
  for (const TBenchFormat& f : kFormats) {
    if (!only.isEmpty() && only != QLatin1String(f.name)) continue;
    QString file;
    ok = benchFormat(f, tmp, duration, runs, file) && ok;
    if (QLatin1String(f.name) == QLatin1String("mp4") || QLatin1String(f.name) == QLatin1String("avisource") ||
        QLatin1String(f.name) == QLatin1String("asfreader"))
      idle.emplace_back(file, f.splitter);
  }
  for (const auto& [file, splitter] : idle) {
    std::printf("\nidle graph (%s), context switches/s of the process over 1.5 s\n", qPrintable(QFileInfo(file).fileName()));
    for (const bool ended : {false, true}) {
      QString error;
      const double w = idleWakeups(file, splitter, ended, &error);
      const char* what = ended ? "running, after EC_COMPLETE" : "paused, queues full";
      if (w < 0)
        std::printf("%-34s failed: %s\n", what, qPrintable(error));
      else
        std::printf("%-34s %9.1f\n", what, w);
    }
  }
  return ok ? 0 : 1;
}
