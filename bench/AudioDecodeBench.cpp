// Audio decoding speed: a 10-minute stereo 48 kHz AAC and MP3 (1 minute with --quick), made by
// the ffmpeg tool at bench time, decoded and resampled to 44.1 kHz by the program's audio
// decoder (AAC through the codec library, MP3 through libmad) into a Null Renderer with no
// clock, beside `ffmpeg -i F -ar 44100 -f null -`, each a child process. Then the resampler
// itself, modes 0, 2 and 4, beside libswresample set alike and libsamplerate called directly.
// And a raw 5.1 AC-3 file through the program's AC-3 source and decoder beside `ffmpeg -f null`.
//
//   zuv_bench_audio_decode [--quick] [--runs N]
//   zuv_bench_audio_decode --child FILE       (the program's own run, started by the above)
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>
extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}
#include "audio/decoder/AudioDecoderRegistration.h"
#include "audio/decoder/FFAudioCodec.h"
#include "audio/transform/ReSampler.h"
#include "bench/ChildRun.h"
#include "bench/DecodeGraph.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "outside/pproc/PProcModules.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "sources/ac3dts/Ac3DtsSource.h"

using namespace benchchild;

namespace {

// Compares the program's audio decoding and resampling with outside tools and libraries. Run
// normally, main makes test files with ffmpeg, then starts this same executable again in one of
// three child modes beside an ffmpeg process, and prints the ratio of their medians. The child
// modes build a decode graph and return its result as the exit code. After the process
// comparisons, the in-process resampler benchmarks run on a short sine block that stereoSine
// makes. A ratio over its target is only printed and does not change the exit code.
std::vector<std::int16_t> stereoSine(int frames) {
  std::vector<std::int16_t> s(size_t(frames) * 2);
  for (int n = 0; n < frames; ++n)
    for (int c = 0; c < 2; ++c)
      s[size_t(n) * 2 + size_t(c)] = std::int16_t(12000 * std::sin(2 * std::numbers::pi * (440 + 220 * c) * n / 48000));
  return s;
}

// Frames, not samples, in each resampler call: 4096 stereo frames are 8192 samples.
constexpr int kBlock = 4096;

void ResamplerMode(benchmark::State& state) {
  // The benchmark library may call this function several times while it settles on an iteration
  // count, so the registration has to bear repeating. The parent process registers these modules
  // nowhere else.
  RegisterPProcModules();
  const int mode = int(state.range(0));
  const auto in = stereoSine(kBlock);
  // Room for 8192 stereo frames; 4096 frames at 48 kHz become about 3763 at 44.1 kHz.
  std::vector<std::int16_t> out(size_t(kBlock) * 2 + 8192);
  // One resampler serves the whole loop, so its construction is not timed and the blocks reach it
  // as one stream.
  TAudioStreamResampler r(48000, 44100, true);
  for (auto _ : state) benchmark::DoNotOptimize(r.Process(2, in.data(), kBlock, out.data(), mode));
  // Items are input frames, as in the two library benchmarks below, so the rates can be compared
  // directly.
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(ResamplerMode)->Arg(0)->Arg(2)->Arg(4)->Name("resampler 48k->44.1k stereo, mode");

void Libswresample(benchmark::State& state) {
  SwrContext* swr = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, 44100, &stereo, AV_SAMPLE_FMT_S16, 48000, 0, nullptr);
  // The options must be set between allocation and swr_init, which builds the filter from them. A
  // phase_shift of 10 means 1024 filter phases, and with linear_interp off no interpolation is
  // done between them.
  av_opt_set_int(swr, "filter_size", 16, 0);
  av_opt_set_int(swr, "phase_shift", 10, 0);
  av_opt_set_int(swr, "exact_rational", 0, 0);
  av_opt_set_int(swr, "linear_interp", 0, 0);
  av_opt_set_double(swr, "cutoff", 1.0, 0);
  av_opt_set_int(swr, "filter_type", SWR_FILTER_TYPE_BLACKMAN_NUTTALL, 0);
  swr_init(swr);
  const auto in = stereoSine(kBlock);
  std::vector<std::int16_t> out(size_t(kBlock) * 2 + 8192);
  for (auto _ : state) {
    // Interleaved samples occupy a single plane, so one pointer each way is enough. The output
    // limit of kBlock + 4096 is in frames for each channel and matches the 16384 samples
    // allocated.
    const std::uint8_t* src = reinterpret_cast<const std::uint8_t*>(in.data());
    std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out.data());
    benchmark::DoNotOptimize(swr_convert(swr, &dst, kBlock + 4096, &src, kBlock));
  }
  swr_free(&swr);
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(Libswresample)->Name("libswresample, same filter as mode 2");

void Libsamplerate(benchmark::State& state) {
  int error = 0;
  SRC_STATE* s = src_new(SRC_SINC_BEST_QUALITY, 2, &error);
  const auto in16 = stereoSine(kBlock);
  std::vector<float> in(in16.size()), out(in16.size() + 8192);
  // libsamplerate works on floats, so the samples are scaled to the range -1 to 1, 12000 becoming
  // about 0.366. This happens once, outside the timed loop.
  for (size_t i = 0; i < in.size(); ++i) in[i] = in16[i] / 32768.0f;
  for (auto _ : state) {
    // Rebuilt for each pass because src_process writes its frame counts into it. The zero before
    // the ratio is end_of_input, which keeps the stream open between blocks; the ratio is output
    // over input, 0.91875.
    SRC_DATA d{in.data(), out.data(), kBlock, kBlock + 4096, 0, 0, 0, 44100.0 / 48000};
    src_process(s, &d);
    benchmark::DoNotOptimize(d.output_frames_gen);
  }
  src_delete(s);
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(Libsamplerate)->Name("libsamplerate direct, best sinc (mode 4)");

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // The child modes are handled before anything else, so a child makes no files and starts no
  // benchmarks. Each needs exactly one file argument.
  if (args.size() == 3 && args[1] == QLatin1String("--child")) {
    RegisterPProcModules();
    RegisterAudioLibraryModules();
    return RunDecodeGraph(args[2], &RegisterAudioDecoder, CLSID_ZuvAudioCodec,
                          {{QStringLiteral("ACResampleRate"), 1}, {QStringLiteral("ACResampleMode"), 2},
                           {QStringLiteral("CodecMPEGOutMode"), 0}});
  }
  // The decode alone: every channel as the file holds it, at its own rate (the resampling the
  // run above stored in the same settings is turned off again).
  if (args.size() == 3 && args[1] == QLatin1String("--child-plain")) {
    RegisterPProcModules();
    RegisterAudioLibraryModules();
    return RunDecodeGraph(args[2], &RegisterAudioDecoder, CLSID_ZuvAudioCodec,
                          {{QStringLiteral("ACResampleRate"), 0},
                           {QStringLiteral("CodecMPEGOutMode"), 0},
                           {QStringLiteral("CodecAC3OutMode"), 0}});
  }
  // A raw AC-3 file: the program's AC-3 source in the splitter's place.
  if (args.size() == 3 && args[1] == QLatin1String("--child-ac3")) {
    RegisterPProcModules();
    RegisterAudioLibraryModules();
    // The last argument is a factory that supplies the source filter; the two modes above leave it
    // at its default.
    return RunDecodeGraph(args[2], &RegisterAudioDecoder, CLSID_ZuvAudioCodec,
                          {{QStringLiteral("ACResampleRate"), 0}, {QStringLiteral("CodecAC3OutMode"), 0}}, GUID_NULL, [] {
                            IBaseFilter* f = nullptr;
                            HandOutBuiltInFilter(new TAC3DTSSource(QStringLiteral("Zuv AC3/DTS Source")), &f);
                            return f;
                          });
  }
  bool quick = false;
  int runs = 3;
  // Arguments not recognised here are passed on to the benchmark library, which expects the
  // program name first. With --quick --benchmark_filter=mode, only the name and the filter remain.
  std::vector<char*> benchArgs{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == QLatin1String("--quick")) quick = true;
    else if (a == QLatin1String("--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else benchArgs.push_back(argv[i]);
  }
  QTemporaryDir tmp;
  if (!tmp.isValid()) return 1;
  const QString config = tmp.filePath(QStringLiteral("config"));
  QDir().mkpath(config);
  // Set before the first child starts, since children inherit the environment. The 1 replaces a
  // value the user already has, and the directory goes away with tmp.
  setenv("ZUV_CONFIG_HOME", config.toUtf8().constData(), 1);
  const std::string seconds = quick ? "60" : "600";
  struct TInput {
    const char* name;
    std::vector<std::string> encode;
    double target;
  };
  for (const TInput& in : {TInput{"aac.mp4", {"-c:a", "aac", "-b:a", "192k"}, 1.5},
                           TInput{"mp3.mp4", {"-c:a", "libmp3lame", "-b:a", "192k"}, 2.0}}) {
    const std::string file = tmp.filePath(QLatin1String(in.name)).toStdString();
    std::printf("\nmaking %s s of stereo 48 kHz %s with ffmpeg...\n", seconds.c_str(), in.name);
    std::vector<std::string> make{"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                  "sine=frequency=440:sample_rate=48000:duration=" + seconds, "-ac", "2"};
    // ffmpeg applies options to the file that follows them, so the encoder options go after the
    // input and before the output name.
    make.insert(make.end(), in.encode.begin(), in.encode.end());
    make.push_back(file);
    if (!runProcess(make, false).ok) {
      std::fprintf(stderr, "the ffmpeg tool could not make the file\n");
      return 1;
    }
    // The order matters: the ratio below divides index 0, the program, by index 1, ffmpeg. With 3
    // s against 2 s it prints 1.50.
    std::vector<TPeer> peers = {
        {"program: decode + resample to 44.1 kHz", {QCoreApplication::applicationFilePath().toStdString(), "--child", file}, {}, {}, {}},
        {"ffmpeg -i F -ar 44100 -f null -", {"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-ar", "44100", "-f", "null", "-"}, {}, {}, {}},
    };
    if (!RunPeers(peers, runs)) return 1;
    std::printf("wall / ffmpeg's: %.2f (target <= %.1f)\n", median(peers[0].wall) / median(peers[1].wall), in.target);
  }
  // The decode alone beside ffmpeg's: 5.1 AC-3 and stereo AAC (target: cpu <= 1.05x ffmpeg's).
  for (const TInput& in : {TInput{"ac3-51.mp4", {"-ac", "6", "-c:a", "ac3", "-b:a", "448k"}, 1.05},
                           TInput{"aac-stereo.mp4", {"-ac", "2", "-c:a", "aac", "-b:a", "192k"}, 1.05}}) {
    const std::string file = tmp.filePath(QLatin1String(in.name)).toStdString();
    std::printf("\nmaking %s s of 48 kHz %s with ffmpeg...\n", seconds.c_str(), in.name);
    // No channel count here, unlike the loop above: each entry brings its own -ac, 6 or 2.
    std::vector<std::string> make{"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                  "sine=frequency=440:sample_rate=48000:duration=" + seconds};
    make.insert(make.end(), in.encode.begin(), in.encode.end());
    make.push_back(file);
    if (!runProcess(make, false).ok) {
      std::fprintf(stderr, "the ffmpeg tool could not make the file\n");
      return 1;
    }
    std::vector<TPeer> peers = {
        {"program: decode", {QCoreApplication::applicationFilePath().toStdString(), "--child-plain", file}, {}, {}, {}},
        {"ffmpeg -i F -f null -", {"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-f", "null", "-"}, {}, {}, {}},
    };
    if (!RunPeers(peers, runs)) return 1;
    // The ratio uses CPU time but the speed uses wall time: 600 s of audio decoded in 2 s prints
    // 300.
    std::printf("cpu / ffmpeg's: %.2f (target <= %.2f); audio seconds per wall second: %.0f\n",
                median(peers[0].cpu) / median(peers[1].cpu), in.target, std::stod(seconds) / median(peers[0].wall));
  }
  {
    // The .ac3 extension makes ffmpeg write a bare stream with no container.
    const std::string file = tmp.filePath(QStringLiteral("51.ac3")).toStdString();
    std::printf("\nmaking %s s of raw 5.1 AC-3 with ffmpeg...\n", seconds.c_str());
    if (!runProcess({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=48000:duration=" + seconds, "-ac", "6", "-c:a", "ac3", "-b:a", "448k", file},
                    false)
             .ok) {
      std::fprintf(stderr, "the ffmpeg tool could not make the file\n");
      return 1;
    }
    std::vector<TPeer> peers = {
        {"program: AC-3 source + decoder", {QCoreApplication::applicationFilePath().toStdString(), "--child-ac3", file}, {}, {}, {}},
        {"ffmpeg -i F -f null -", {"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-f", "null", "-"}, {}, {}, {}},
    };
    if (!RunPeers(peers, runs)) return 1;
    std::printf("cpu / ffmpeg's: %.2f (target <= 1.05)\n", median(peers[0].cpu) / median(peers[1].cpu));
  }
  int benchArgc = int(benchArgs.size());
  // Initialize removes the flags it knows and lowers the count, so it needs a variable of its own.
  benchmark::Initialize(&benchArgc, benchArgs.data());
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
