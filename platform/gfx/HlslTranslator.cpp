#define ENABLE_HLSL 1
#include "platform/gfx/HlslTranslator.h"

#include <QFile>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>

namespace {

// One compile at a time: a fork while another thread is inside the compiler would copy its
// locks held.
std::mutex& compilerLock() {
  static std::mutex m;
  return m;
}

bool pixelProfile(const std::string& p) {
  // ps_1_1 ... ps_1_4, ps_2_0, ps_2_a, ps_2_b, ps_3_0 (the 1.x ones compile as 2.0).
  return p.size() == 6 && p.compare(0, 3, "ps_") == 0 && p[3] >= '1' && p[3] <= '3' && p[4] == '_' &&
         std::isalnum(static_cast<unsigned char>(p[5]));
}

int texCoordIndex(const char* semantic) {
  if (!semantic) return -1;
  std::string s(semantic);
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (s.rfind("TEXCOORD", 0) != 0) return -1;
  const std::string digits = s.substr(8);
  if (digits.empty()) return 0;
  if (digits.size() > 1 || !std::isdigit(static_cast<unsigned char>(digits[0]))) return -1;
  const int n = digits[0] - '0';
  return n < 8 ? n : -1;
}

std::string glslType(spvc_compiler comp, spvc_type_id id) {
  const spvc_type t = spvc_compiler_get_type_handle(comp, id);
  const unsigned n = spvc_type_get_vector_size(t);
  return n <= 1 ? "float" : "vec" + std::to_string(n);
}

struct TCrossContext {
  spvc_context ctx = nullptr;
  ~TCrossContext() {
    if (ctx) spvc_context_destroy(ctx);
  }
};

bool crossCompile(const std::vector<unsigned>& spirv, TShaderCode& code, std::string& errors) {
  TCrossContext c;
  if (spvc_context_create(&c.ctx) != SPVC_SUCCESS) return errors = "SPIRV-Cross unavailable", false;
  spvc_parsed_ir ir = nullptr;
  spvc_compiler comp = nullptr;
  spvc_compiler_options options = nullptr;
  if (spvc_context_parse_spirv(c.ctx, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
      spvc_context_create_compiler(c.ctx, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &comp) !=
          SPVC_SUCCESS ||
      spvc_compiler_create_compiler_options(comp, &options) != SPVC_SUCCESS)
    return errors = spvc_context_get_last_error_string(c.ctx), false;
  spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
  spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
  spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_EMIT_UNIFORM_BUFFER_AS_PLAIN_UNIFORMS, SPVC_TRUE);
  spvc_compiler_install_compiler_options(comp, options);
  const char* glsl = nullptr;
  if (spvc_compiler_compile(comp, &glsl) != SPVC_SUCCESS || !glsl)
    return errors = spvc_context_get_last_error_string(c.ctx), false;
  code.Fragment = glsl;

  spvc_resources resources = nullptr;
  if (spvc_compiler_create_shader_resources(comp, &resources) != SPVC_SUCCESS)
    return errors = spvc_context_get_last_error_string(c.ctx), false;
  const spvc_reflected_resource* list = nullptr;
  std::size_t count = 0;
  // The global constants: one register per 16 bytes of the block.
  spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
  for (std::size_t i = 0; i < count; ++i) {
    // An unnamed block instance is called after its id in the GLSL.
    std::string instance = spvc_compiler_get_name(comp, list[i].id);
    if (instance.empty()) instance = "_" + std::to_string(list[i].id);
    const spvc_type block = spvc_compiler_get_type_handle(comp, list[i].base_type_id);
    const unsigned members = spvc_type_get_num_member_types(block);
    for (unsigned m = 0; m < members; ++m) {
      unsigned offset = 0;
      spvc_compiler_type_struct_member_offset(comp, block, m, &offset);
      const spvc_type member = spvc_compiler_get_type_handle(comp, spvc_type_get_member_type(block, m));
      if (spvc_type_get_basetype(member) != SPVC_BASETYPE_FP32) continue;
      TShaderConstant k;
      k.Name = instance + "." + spvc_compiler_get_member_name(comp, list[i].base_type_id, m);
      k.Register = int(offset / 16);
      k.Components = int(spvc_type_get_vector_size(member));
      k.Rows = int(spvc_type_get_columns(member));
      k.Count = spvc_type_get_num_array_dimensions(member) ? int(spvc_type_get_array_dimension(member, 0)) : 1;
      code.Constants.push_back(k);
    }
  }
  spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
  for (std::size_t i = 0; i < count; ++i)
    code.Samplers.push_back({spvc_compiler_get_name(comp, list[i].id),
                             int(spvc_compiler_get_decoration(comp, list[i].id, SpvDecorationBinding))});
  spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
  for (std::size_t i = 0; i < count; ++i)
    code.Inputs.push_back({spvc_compiler_get_name(comp, list[i].id), glslType(comp, list[i].type_id),
                           texCoordIndex(spvc_compiler_get_decoration_string(comp, list[i].id, SpvDecorationUserSemantic))});
  return true;
}

bool translateHere(const std::string& source, const std::string& entry, const std::string& profile,
                   TShaderCode& code, std::string& errors) {
  std::vector<unsigned> spirv;
  {
    static const bool initialised = glslang::InitializeProcess();
    (void)initialised;
    glslang::TShader shader(EShLangFragment);
    const char* text = source.c_str();
    const int length = int(source.size());
    shader.setStringsWithLengths(&text, &length, 1);
    shader.setEntryPoint(entry.c_str());
    shader.setSourceEntryPoint(entry.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, EShLangFragment, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    const auto messages =
        EShMessages(EShMsgSpvRules | EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgHlslLegalization);
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) return errors = shader.getInfoLog(), false;
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO()) return errors = program.getInfoLog(), false;
    glslang::SpvOptions spvOptions;
    spvOptions.disableOptimizer = false;
    glslang::GlslangToSpv(*program.getIntermediate(EShLangFragment), spirv, &spvOptions);
  }
  if (spirv.empty()) return errors = "No code generated", false;
  return crossCompile(spirv, code, errors);
}

bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n, size -= std::size_t(n);
  }
  return true;
}

// The processor time the child has used so far; zero once it cannot be read (it ended).
std::chrono::nanoseconds childProcessorTime(pid_t child) {
  clockid_t clock;
  timespec used{};
  if (::clock_getcpuclockid(child, &clock) != 0 || ::clock_gettime(clock, &used) != 0) return {};
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

// The child's answer: a status byte (1 compiled, 0 refused) and the packed code or the messages.
// A child that hangs is given up when it has computed for 10 s or has not computed at all for
// 10 s; one that is only slow to get the processor, on a busy machine, is waited for.
bool readAnswer(int fd, pid_t child, std::string& out) {
  constexpr auto kMostProcessor = std::chrono::seconds(10), kMostIdle = std::chrono::seconds(10);
  std::chrono::nanoseconds used{};
  auto lastWork = std::chrono::steady_clock::now();
  char buffer[65536];
  for (;;) {
    const std::chrono::nanoseconds now = childProcessorTime(child);
    if (now > used) used = now, lastWork = std::chrono::steady_clock::now();
    if (used >= kMostProcessor || std::chrono::steady_clock::now() - lastWork >= kMostIdle) return false;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, 200);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) continue;
    if (r < 0) return false;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, std::size_t(n));
    if (out.size() > (std::size_t(8) << 20)) return false;
  }
}

// What the process holds now of the limits the child gets (its address space and its writable
// private memory, in bytes); the child starts with the same. Zero where it cannot be read.
struct TMemoryNow {
  std::size_t addressSpace = 0, data = 0;
};
TMemoryNow memoryNow() {
  TMemoryNow now;
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return now;
  for (const QByteArray& line : status.readAll().split('\n')) {
    std::size_t* into = line.startsWith("VmSize:") ? &now.addressSpace : line.startsWith("VmData:") ? &now.data : nullptr;
    if (into) *into = std::size_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
  }
  return now;
}

// Translations already made, newest first, with their answers (refusals too).
struct TTranslation {
  std::string source, entry, profile;
  bool ok = false;
  TShaderCode code;
  std::string errors;
};
constexpr std::size_t kKeptTranslations = 64;
std::list<TTranslation>& keptTranslations() {
  static std::list<TTranslation> kept;
  return kept;
}
std::atomic<std::size_t> gChildTranslations{0};

// ThreadSanitizer cannot follow a fork()ed copy of a threaded process (the copy can spin for good
// on the sanitizer's own locks), so a build with it compiles in the player itself.
#if defined(__SANITIZE_THREAD__)
constexpr bool kCompileInChild = false;
#else
constexpr bool kCompileInChild = true;
#endif

bool translateInChild(const std::string& source, const std::string& entry, const std::string& profile, TShaderCode& code,
                      std::string& errors);

}  // namespace

std::size_t HlslChildTranslations() { return gChildTranslations; }

bool TranslateHlslPixelShader(const std::string& source, const std::string& entry, const std::string& profile,
                              TShaderCode& code, std::string& errors) {
  code = TShaderCode();
  errors.clear();
  if (source.size() > MaxShaderSource) return errors = "The shader source is larger than 64 KiB", false;
  if (!pixelProfile(profile)) return errors = "Unsupported profile: " + profile, false;
  std::lock_guard<std::mutex> l(compilerLock());
  std::list<TTranslation>& kept = keptTranslations();
  for (auto it = kept.begin(); it != kept.end(); ++it)
    if (it->source == source && it->entry == entry && it->profile == profile) {
      kept.splice(kept.begin(), kept, it);
      code = it->code;
      errors = it->errors;
      return it->ok;
    }
  TTranslation made{source, entry, profile};
  made.ok = kCompileInChild ? translateInChild(source, entry, profile, made.code, made.errors)
                            : translateHere(source, entry, profile, made.code, made.errors);
  ++gChildTranslations;
  code = made.code;
  errors = made.errors;
  const bool ok = made.ok;
  kept.push_front(std::move(made));
  if (kept.size() > kKeptTranslations) kept.pop_back();
  return ok;
}

namespace {

// The compiler runs in a child process: a source that crashes or hangs the HLSL front end (it
// has such inputs) costs that child, not the player. The compiler lock is held.
bool translateInChild(const std::string& source, const std::string& entry, const std::string& profile, TShaderCode& code,
                      std::string& errors) {
  // The front end's tables are made once here, from a source known to be good, so that every
  // child starts with them.
  static const bool warm = [] {
    TShaderCode c;
    std::string e;
    return translateHere("float4 main(float2 t : TEXCOORD0) : COLOR { return float4(t, 0, 1); }", "main", "ps_2_0", c, e);
  }();
  (void)warm;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errors = "The shader compiler cannot be started", false;
  const TMemoryNow start = memoryNow();
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]), ::close(fds[1]);
    return errors = "The shader compiler cannot be started", false;
  }
  if (child == 0) {
    ::close(fds[0]);
    // A child whose player has gone (killed while it waited) ends too, rather than compute alone.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    // Beyond its limit an allocation fails and the child ends; the player reads a refusal.
    // (The data limit also holds where a sanitizer has reserved the address space up front.)
    for (const auto& [resource, held] : {std::pair{RLIMIT_AS, start.addressSpace}, std::pair{RLIMIT_DATA, start.data}})
      if (held > 0) {
        const rlimit limit{held + MaxShaderCompilerMemory, held + MaxShaderCompilerMemory};
        ::setrlimit(resource, &limit);
      }
    // Nothing may leave the child but its answer: an exception (an allocation past the limit)
    // would unwind into the player's own code in this copy of it.
    try {
      TShaderCode made;
      std::string messages;
      const bool ok = translateHere(source, entry, profile, made, messages);
      const std::vector<std::uint8_t> packed = ok ? PackShaderCode(made) : std::vector<std::uint8_t>();
      const char status = ok ? 1 : 0;
      const bool sent = writeAll(fds[1], &status, 1) &&
                        (ok ? writeAll(fds[1], packed.data(), packed.size()) : writeAll(fds[1], messages.data(), messages.size()));
      ::_exit(sent ? 0 : 1);
    } catch (...) {
      ::_exit(1);
    }
  }
  ::close(fds[1]);
  std::string answer;
  const bool complete = readAnswer(fds[0], child, answer);
  ::close(fds[0]);
  if (!complete) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!complete) return errors = "The shader compiler gave no answer for this source", false;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty()) return errors = "The shader compiler failed on this source", false;
  if (answer[0] != 1) return errors = answer.substr(1), false;
  std::optional<TShaderCode> back = UnpackShaderCode(answer.data() + 1, answer.size() - 1);
  if (!back) return errors = "The shader compiler failed on this source", false;
  code = std::move(*back);
  return true;
}

}  // namespace
