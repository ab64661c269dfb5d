// Pixel shaders on the presenter: a 1080p H.264 file through three shaders on OpenGL
// (`graphplay --fast --presenter vmr9`), beside `mpv --no-config --vo=gpu --untimed --no-audio`
// with the same three as GLSL hooks, in the same run; frame rates and their ratio (target: at
// least 1x). Then the HLSL translation in the program beside glslangValidator and spirv-cross
// run as programs (target: at most 0.5x their time), and the shader editor opening over a
// folder of 200 shader files (target: under 150 ms).
//
//   DISPLAY=:0 zuv_bench_shaders     (needs ffmpeg; mpv, glslangValidator, spirv-cross to compare)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include "bench/ChildRun.h"
#include "platform/gfx/D3DX9.h"
#include "platform/gfx/HlslTranslator.h"
#include "platform/win32/Program.h"
#include "video/tools/ShaderEditorForm.h"
#include "video/tools/ShaderHost.h"

namespace {

// Three small shaders in both languages: invert, a colour matrix, a 3x3 blur.
struct TShaderPair {
  // Also the stem of the files written for each program, such as blur.txt and blur.glsl.
  const char* name;
  const char* hlsl;
  const char* glsl;
};
// The array order is the order of the chain in both programs, so each picture gets the same work.
// The blur finds its neighbours differently in the two languages: the HLSL scales its offsets by
// c1.xy, while HOOKED_texOff takes them in pixels. Both sum 9 samples and divide by 9.
const TShaderPair kShaders[] = {
    {"invert", "sampler s0 : register(s0);\nfloat4 main(float2 t : TEXCOORD0) : COLOR { return 1 - tex2D(s0, t); }\n",
     "//!HOOK MAIN\n//!BIND HOOKED\nvec4 hook() { return vec4(1.0) - HOOKED_tex(HOOKED_pos); }\n"},
    {"matrix",
     "sampler s0 : register(s0);\nfloat4 main(float2 t : TEXCOORD0) : COLOR {\n"
     "  float4 c = tex2D(s0, t); return float4(c.g, c.b, c.r, 1); }\n",
     "//!HOOK MAIN\n//!BIND HOOKED\nvec4 hook() { vec4 c = HOOKED_tex(HOOKED_pos); return vec4(c.g, c.b, c.r, 1.0); }\n"},
    {"blur",
     "sampler s0 : register(s0);\nfloat4 c1 : register(c1);\nfloat4 main(float2 t : TEXCOORD0) : COLOR {\n"
     "  float4 s = 0; for (int y = -1; y <= 1; ++y) for (int x = -1; x <= 1; ++x)\n"
     "    s += tex2D(s0, t + float2(x, y) * c1.xy); return s / 9; }\n",
     "//!HOOK MAIN\n//!BIND HOOKED\nvec4 hook() { vec4 s = vec4(0.0); for (int y = -1; y <= 1; ++y)\n"
     "  for (int x = -1; x <= 1; ++x) s += HOOKED_texOff(vec2(x, y)); return s / 9.0; }\n"},
};

// findExecutable searches PATH and gives an empty string when the program isn't there.
bool have(const char* program) { return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(); }

// The file is closed, and so flushed, when f goes out of scope. A child started after the call
// therefore reads the whole text.
void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Lets the editor open without a player behind it: both current shaders are empty and applying or
// loading does nothing. The editor gets references to a and b, so the host has to outlive it.
struct TNullHost : TShaderHost {
  QString a, b;
  QString& CurrentPixelShader() override { return a; }
  QString& CombinePixelShader() override { return b; }
  QString ApplyShader(int, const QString&, const QString&) override { return {}; }
  void LoadPixelShader(const QString&, bool) override {}
  void LoadLanguage(QObject*) override {}
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString movie = dir.filePath(QStringLiteral("hd.mp4"));
  // ffmpeg is the one program the benchmark can't do without, as it makes the movie. The other
  // tools are looked up later, and their comparisons are left out when they are absent.
  if (!benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=12",
                               "-c:v", "libx264", "-pix_fmt", "yuv420p", movie.toStdString()},
                              true)
           .ok) {
    std::printf("ffmpeg is needed\n");
    return 1;
  }
  // applicationDirPath needs the QApplication made above; graphplay is expected beside this
  // program.
  std::vector<std::string> ours{QCoreApplication::applicationDirPath().toStdString() + "/graphplay", movie.toStdString(),
                                "--fast", "--presenter", "vmr9"};
  std::vector<std::string> mpv{"mpv", "--no-config", "--vo=gpu", "--untimed", "--no-audio", "--really-quiet"};
  for (const TShaderPair& s : kShaders) {
    const QString hlsl = dir.filePath(QString::fromLatin1(s.name) + QStringLiteral(".txt"));
    const QString glsl = dir.filePath(QString::fromLatin1(s.name) + QStringLiteral(".glsl"));
    write(hlsl, s.hlsl);
    write(glsl, s.glsl);
    // One option for each shader on both command lines, added in the same pass so that the two
    // chains keep the same order.
    ours.insert(ours.end(), {"--shader", hlsl.toStdString()});
    mpv.push_back("--glsl-shaders-append=" + glsl.toStdString());
  }
  mpv.push_back(movie.toStdString());
  // Has to match the d=12 and r=25 given to testsrc2: 300 frames. A run of 2.5 s then counts as
  // 120 frames a second.
  const double frames = 12 * 25;
  // Set before the player is started, since a child takes its environment at its start.
  setenv("ZUV_D3D9_BACKEND", "gl", 1);
  const benchchild::TChildRun a = benchchild::runProcess(ours, true);
  std::printf("1080p through three shaders (frames a second)\n  Rerudoza %8.1f%s\n", a.ok ? frames / a.wall : 0.0,
              a.ok ? "" : " (failed)");
  if (have("mpv")) {
    const benchchild::TChildRun b = benchchild::runProcess(mpv, true);
    // The frame count cancels out of the two rates, so the ratio is mpv's time over ours: 3 s
    // against 2 s gives 1.5, and higher is better. It is 0 when either run failed.
    std::printf("  mpv      %8.1f%s\n  ratio    %8.2f (target >= 1.0)\n", b.ok ? frames / b.wall : 0.0, b.ok ? "" : " (failed)",
                a.ok && b.ok ? b.wall / a.wall : 0.0);
  } else {
    std::printf("  mpv is not installed: no comparison\n");
  }

  // The translation, 20 times, beside the two programs doing the same.
  const QString resizers = QStringLiteral(ZUV_SOURCE_DIR "/video/presenters/shaders/Resizers.hlsl");
  QFile source(resizers);
  source.open(QIODevice::ReadOnly);
  std::string text = source.readAll().toStdString();
  // The placeholder is 9 characters long. The brackets keep the negative number valid after a
  // minus sign. The search goes on from the replacement, which doesn't hold the placeholder, so
  // the loop ends.
  for (std::size_t at = text.find("_SET_VAL_"); at != std::string::npos; at = text.find("_SET_VAL_", at)) text.replace(at, 9, "(-0.6)");
  // The tools read the text with the values already filled in, the same as the translator gets.
  write(dir.filePath(QStringLiteral("r.hlsl")), QByteArray::fromStdString(text));
  QElapsedTimer t;
  t.start();
  // Code and errors are new in each pass, so nothing carries over from one translation to the
  // next.
  for (int i = 0; i < 20; ++i) {
    TShaderCode code;
    std::string errors;
    TranslateHlslPixelShader(text, "main_bicubic1pass", "ps_2_0", code, errors);
  }
  const double inProgram = double(t.nsecsElapsed()) / 1e9;
  std::printf("\nHLSL to GLSL, 20 translations (s)\n  in the program        %8.3f\n", inProgram);
  if (have("glslangValidator") && have("spirv-cross")) {
    const std::string spv = dir.filePath(QStringLiteral("r.spv")).toStdString();
    t.restart();
    // Each pass writes r.spv anew and then reads it, so the order of the two calls matters. The
    // time includes starting 40 processes.
    for (int i = 0; i < 20; ++i) {
      benchchild::runProcess({"glslangValidator", "-D", "-S", "frag", "-e", "main_bicubic1pass", "-V", "-o", spv,
                              dir.filePath(QStringLiteral("r.hlsl")).toStdString()},
                             true);
      benchchild::runProcess({"spirv-cross", "--version", "330", spv}, true);
    }
    const double tools = double(t.nsecsElapsed()) / 1e9;
    // Here the ratio is ours over theirs, so lower is better: 0.1 s against 2 s gives 0.05.
    std::printf("  glslangValidator + spirv-cross %8.3f\n  ratio %8.2f (target <= 0.5)\n", tools, inProgram / tools);
  }

  // The editor over 200 files.
  SetProgramFolder(dir.path() + u'/');
  // The folder has to exist first, as QFile doesn't create missing folders.
  QDir().mkpath(dir.filePath(QStringLiteral("Shader")));
  // Names run from s000.txt to s199.txt, and the three shaders take turns as their content.
  for (int i = 0; i < 200; ++i)
    write(dir.filePath(QStringLiteral("Shader/s%1.txt").arg(i, 3, 10, QLatin1Char('0'))), kShaders[i % 3].hlsl);
  RegisterShaderCompilerModule();
  // Declared before the editor, so it is destroyed after it.
  TNullHost host;
  // The clock covers building the form and show(); writing the files and registering the compiler
  // module stay outside it.
  t.restart();
  TShaderEditorForm editor(host, nullptr);
  editor.show();
  std::printf("\nthe editor open over 200 files: %.1f ms (target < 150)\n", double(t.nsecsElapsed()) / 1e6);
  return 0;
}
