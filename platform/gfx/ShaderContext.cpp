// Runs pixel shaders as OpenGL programs that draw one quad into a surface's texture or into a
// framebuffer of the context's owner. GL work goes through Call, which hands a task to the thread
// where the context is current. A shader must pass Link before Draw finds it under its id; Draw
// uploads pictures that are newer in memory and marks its target as newer on the GPU, and Download
// brings that picture back. Forget and Drop only queue names under FGarbageLock, and
// CollectGarbage deletes them inside a later Link or Draw, or when the context ends.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gfx/ShaderContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include "platform/gfx/CallingThread.h"
#include "platform/gfx/Direct3D9Impl.h"

namespace d3d9impl {

namespace {

// The context becomes current on the calling thread only, so this has to run on the thread that
// will do all later GL work. eglBindAPI comes before eglCreateContext because it decides which
// kind of context is created.
bool makeSurfacelessCurrent() {
  auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getDisplay) return false;
  EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
    return false;
  const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // Finding no configuration is not a failure yet: a null one asks for a context without any,
  // which works where the driver supports that, and eglCreateContext gives the answer.
  if (!eglChooseConfig(display, attributes, &config, 1, &configs) || configs < 1) config = nullptr;
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  return context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

// Attribute 0 is the position and 1 to 5 are the five coordinate sets; Draw relies on these
// numbers without asking the program.
constexpr GLuint kPosition = 0, kFirstSet = 1;

// Writes the vertex stage to fit the fragment stage, with one output for each of its inputs under
// the same name and type. On a target 100 pixels wide, x = 0 becomes 0.5 / 100 * 2 - 1 = -0.99,
// the centre of the first pixel.
std::string vertexSource(const TShaderCode& code) {
  std::string s =
      "#version 330\n"
      "uniform vec2 zTarget;\nuniform float zFlip;\n"
      "in vec2 zPosition;\nin vec2 zSet0;\nin vec2 zSet1;\nin vec2 zSet2;\nin vec2 zSet3;\nin vec2 zSet4;\n";
  for (const TShaderInput& in : code.Inputs) s += "out " + in.Type + " " + in.Name + ";\n";
  // Direct3D 9 puts pixel centres on whole coordinates, OpenGL half a pixel further.
  s += "void main() {\n  vec2 p = (zPosition + 0.5) / zTarget * 2.0 - 1.0;\n"
       "  gl_Position = vec4(p.x, p.y * zFlip, 0.0, 1.0);\n";
  for (const TShaderInput& in : code.Inputs) {
    // Only sets 0 to 4 exist in a vertex. An input with TexCoord 1 and type vec4 gets vec4(zSet1,
    // 0.0, 1.0); one with -1 gets zeros in place of the set.
    const std::string set = in.TexCoord >= 0 && in.TexCoord < 5 ? "zSet" + std::to_string(in.TexCoord) : "vec2(0.0)";
    const std::string whole = "vec4(" + set + ", 0.0, 1.0)";
    const std::string value = in.Type == "float" ? whole + ".x" : in.Type == "vec2" ? whole + ".xy"
                              : in.Type == "vec3" ? whole + ".xyz" : whole;
    s += "  " + in.Name + " = " + value + ";\n";
  }
  return s + "}\n";
}

// Returns 0 on failure, with the driver's message in log, cut to what the buffer holds; on success
// log is left as it was. The caller owns the shader returned.
GLuint compileStage(GLenum kind, const std::string& source, std::string& log) {
  const GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buffer[4096] = {};
    glGetShaderInfoLog(s, sizeof buffer - 1, nullptr, buffer);
    log = buffer;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// The destructor calls GL, so a program may only be destroyed inside a task of Call; this is why
// Forget queues an id instead of erasing it.
struct TShaderContext::TProgram {
  GLuint Id = 0;
  GLint Target = -1, Flip = -1;
  struct TConstant {
    GLint Location;
    TShaderConstant Info;
  };
  std::vector<TConstant> Constants;
  ~TProgram() {
    if (Id) glDeleteProgram(Id);
  }
};

TShaderContext::TShaderContext(TCaller caller) : FCaller(std::move(caller)) {}

std::shared_ptr<TShaderContext> TShaderContext::Surfaceless() {
  static std::mutex lock;
  // The context and its thread live as long as the process: unmade at exit they would call
  // into a driver that has already been taken down.
  static auto* made = new std::shared_ptr<TShaderContext>();
  // Set before the attempt, so a failure is remembered too and later calls return nil without
  // trying again.
  static bool tried = false;
  std::lock_guard<std::mutex> l(lock);
  if (tried) return *made;
  tried = true;
  // A GL context is current on one thread at a time, so this one gets a thread of its own and
  // callers from anywhere are led to it.
  static auto* thread = [] {
    auto* t = new TCallingThread();
    t->start();
    return t;
  }();
  std::shared_ptr<TShaderContext> c(new TShaderContext([](const std::function<void()>& f) { thread->Call(f); }));
  bool ok = false;
  c->Call([&] { ok = makeSurfacelessCurrent() && c->SetUp(); });
  if (ok) *made = c;
  else new std::shared_ptr<TShaderContext>(std::move(c));  // a failed one is not unmade either
  return *made;
}

std::shared_ptr<TShaderContext> TShaderContext::Borrowed(TCaller caller) {
  std::shared_ptr<TShaderContext> c(new TShaderContext(std::move(caller)));
  bool ok = false;
  // The caller must have finished the task when it returns, since ok is read straight afterwards;
  // the other uses of Call depend on the same.
  c->Call([&] { ok = c->SetUp(); });
  return ok ? c : nullptr;
}

bool TShaderContext::SetUp() {
  // The version query itself exists only from OpenGL 3.0 on. An older context leaves major at 0
  // and is refused as well.
  GLint major = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  if (major < 3) return false;
  glGenVertexArrays(1, &FVertexArray);
  glGenBuffers(1, &FVertexBuffer);
  // A sampler object overrides the filter stored in a texture, so one surface can be read nearest
  // in one stage and linear in another. It also avoids the default mipmap filter, under which a
  // texture with a single level would be incomplete.
  glGenSamplers(1, &FNearest);
  glGenSamplers(1, &FLinear);
  for (GLuint s : {FNearest, FLinear}) {
    const GLint f = s == FLinear ? GL_LINEAR : GL_NEAREST;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, f);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, f);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  FReady = true;
  return true;
}

TShaderContext::~TShaderContext() {
  // Pictures drawn here and not read yet go back to their surfaces before the context goes.
  Call([&] {
    for (auto& w : FImages)
      if (auto image = w.lock(); image && image->Owner && image->GpuNewer) Download(image->Owner);
    FPrograms.clear();
    // Surfaces can keep these records after the context has gone. With the names zeroed and
    // Context reset, a later Download returns at once and ImageOf on another context has nothing
    // to drop here.
    for (auto& w : FImages)
      if (auto image = w.lock()) {
        glDeleteTextures(1, &image->Texture);
        glDeleteFramebuffers(1, &image->Framebuffer);
        image->Texture = image->Framebuffer = 0;
        image->Context.reset();
      }
    CollectGarbage();
    glDeleteVertexArrays(1, &FVertexArray);
    glDeleteBuffers(1, &FVertexBuffer);
    glDeleteSamplers(1, &FNearest);
    glDeleteSamplers(1, &FLinear);
  });
}

// Must run with the context current. The queues are swapped out under the lock and the GL calls
// follow without it, so a thread in Forget or Drop never waits for the driver.
void TShaderContext::CollectGarbage() {
  std::vector<std::uint64_t> programs;
  std::vector<unsigned> textures, framebuffers;
  {
    std::lock_guard<std::mutex> l(FGarbageLock);
    programs.swap(FDeadPrograms);
    textures.swap(FDeadTextures);
    framebuffers.swap(FDeadFramebuffers);
  }
  for (std::uint64_t id : programs) FPrograms.erase(id);
  if (!textures.empty()) glDeleteTextures(GLsizei(textures.size()), textures.data());
  if (!framebuffers.empty()) glDeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
  std::erase_if(FImages, [](const std::weak_ptr<TGpuImage>& w) { return w.expired(); });
}

// An id that is already linked succeeds without a look at code, so an id must stand for the same
// shader until it is forgotten.
bool TShaderContext::Link(std::uint64_t id, const TShaderCode& code, std::string& log) {
  bool ok = false;
  Call([&] {
    // Collected before the lookup, so that an id forgotten and then linked again gets a new
    // program instead of finding the old one.
    CollectGarbage();
    if (FPrograms.count(id)) {
      ok = true;
      return;
    }
    const GLuint vs = compileStage(GL_VERTEX_SHADER, vertexSource(code), log);
    const GLuint fs = vs ? compileStage(GL_FRAGMENT_SHADER, code.Fragment, log) : 0;
    if (!fs) {
      if (vs) glDeleteShader(vs);
      return;
    }
    auto p = std::make_unique<TProgram>();
    p->Id = glCreateProgram();
    glAttachShader(p->Id, vs);
    glAttachShader(p->Id, fs);
    // Attribute and output locations take effect only at linking, so they are bound before
    // glLinkProgram.
    glBindAttribLocation(p->Id, kPosition, "zPosition");
    for (GLuint i = 0; i < 5; ++i) glBindAttribLocation(p->Id, kFirstSet + i, ("zSet" + std::to_string(i)).c_str());
    glBindFragDataLocation(p->Id, 0, "_entryPointOutput");
    glLinkProgram(p->Id);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(p->Id, GL_LINK_STATUS, &linked);
    if (!linked) {
      char buffer[4096] = {};
      glGetProgramInfoLog(p->Id, sizeof buffer - 1, nullptr, buffer);
      log = buffer;
      return;
    }
    // glUniform1i acts on the program in use. Each sampler is tied once to the texture unit
    // numbered like its stage, the unit where Draw binds that stage's surface.
    glUseProgram(p->Id);
    for (const TShaderSampler& s : code.Samplers)
      if (const GLint at = glGetUniformLocation(p->Id, s.Name.c_str()); at >= 0) glUniform1i(at, s.Stage);
    glUseProgram(0);
    p->Target = glGetUniformLocation(p->Id, "zTarget");
    p->Flip = glGetUniformLocation(p->Id, "zFlip");
    for (const TShaderConstant& c : code.Constants)
      if (const GLint at = glGetUniformLocation(p->Id, c.Name.c_str()); at >= 0 && c.Rows == 1)
        p->Constants.push_back({at, c});
    FPrograms[id] = std::move(p);
    ok = true;
  });
  return ok;
}

void TShaderContext::Forget(std::uint64_t id) {
  std::lock_guard<std::mutex> l(FGarbageLock);
  FDeadPrograms.push_back(id);
}

// Needs no current context and may come from any thread. Zeroing the names makes a second Drop of
// the same image queue nothing.
void TShaderContext::Drop(TGpuImage& image) {
  std::lock_guard<std::mutex> l(FGarbageLock);
  if (image.Texture) FDeadTextures.push_back(image.Texture);
  if (image.Framebuffer) FDeadFramebuffers.push_back(image.Framebuffer);
  image.Texture = image.Framebuffer = 0;
}

// Returns the surface's copy on this context, making one when there is none or when the context or
// size differs. A new copy starts with undefined pixels and MemoryNewer set, so the caller has to
// Upload before its picture is used. Runs inside a task of Call.
TGpuImage& TShaderContext::ImageOf(TSurface* surface) {
  std::shared_ptr<TGpuImage>& image = surface->FGpu;
  if (image && image->Context.lock().get() == this && image->Width == int(surface->Width()) &&
      image->Height == int(surface->Height()))
    return *image;
  if (image) {
    // A copy on another context: its picture into memory first, then a copy here.
    surface->Bits();
    if (auto other = image->Context.lock()) other->Drop(*image);
  }
  image = std::make_shared<TGpuImage>();
  image->Context = weak_from_this();
  image->Owner = surface;
  image->Width = int(surface->Width());
  image->Height = int(surface->Height());
  glGenTextures(1, &image->Texture);
  glBindTexture(GL_TEXTURE_2D, image->Texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->Width, image->Height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  // Read without a sampler object (the GL device's own quads) it clamps as the samplers do.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // X8R8G8B8 reads as opaque whatever its unused byte holds.
  if (surface->Format() == D3DFMT_X8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  glGenFramebuffers(1, &image->Framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, image->Framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image->Texture, 0);
  image->MemoryNewer = true;
  // Held weakly: the surface owns the record, and CollectGarbage removes entries whose surface has
  // let go of it.
  FImages.push_back(image);
  return *image;
}

void TShaderContext::Upload(TGpuImage& image, TSurface* surface) {
  glBindTexture(GL_TEXTURE_2D, image.Texture);
  // GL counts the row length in pixels while Pitch is in bytes: a pitch of 256 gives 64. It is set
  // back to 0 afterwards, because the setting belongs to the context and would skew other uploads
  // there.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(surface->Pitch() / 4));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // A held YUV picture is converted here first.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.Width, image.Height, GL_BGRA, GL_UNSIGNED_BYTE, surface->ReadBits());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  image.MemoryNewer = false;
}

void TShaderContext::Download(TSurface* surface) {
  Call([&] {
    // The shared pointer is copied to keep the record alive during the read. Without a newer
    // picture on the GPU nothing happens, so repeated calls cost no second read.
    const std::shared_ptr<TGpuImage> image = surface->FGpu;
    if (!image || !image->GpuNewer || !image->Framebuffer) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, image->Framebuffer);
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(surface->Pitch() / 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Row 0 of the texture is the top row of the surface, both in Upload and when drawn with zFlip
    // 1, so the rows arrive in memory order without turning.
    glReadPixels(0, 0, image->Width, image->Height, GL_BGRA, GL_UNSIGNED_BYTE, surface->RawBits());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    image->GpuNewer = false;
  });
}

// Only looks and never uploads: a surface that is null, has no copy, belongs to another context or
// is newer in memory gives 0. The name stays owned by the image.
unsigned TShaderContext::ResidentTexture(TSurface* surface) {
  const std::shared_ptr<TGpuImage> image = surface ? surface->FGpu : nullptr;
  if (!image || image->MemoryNewer || image->Context.lock().get() != this) return 0;
  return image->Texture;
}

// Expects four vertices in fan order and four floats for each of the registers. Returns false,
// with nothing drawn, when the id has not been linked or was forgotten.
bool TShaderContext::Draw(std::uint64_t id, const TShaderStage* stages, int stageCount, const float* constants,
                          int registers, const TShaderVertex* quad, const TShaderTarget& target) {
  bool ok = false;
  Call([&] {
    CollectGarbage();
    const auto found = FPrograms.find(id);
    if (!FReady || found == FPrograms.end()) return;
    const TProgram& program = *found->second;
    // The stages' pictures go up only when the CPU wrote them since.
    for (int i = 0; i < stageCount; ++i) {
      glActiveTexture(GL_TEXTURE0 + GLenum(i));
      TSurface* s = stages[i].Surface;
      // A stage without a surface, or with one that is not four bytes per pixel, is left with no
      // texture, which GL samples as opaque black.
      if (!s || FormatBytes(s->Format()) != 4) {
        glBindTexture(GL_TEXTURE_2D, 0);
        continue;
      }
      TGpuImage& image = ImageOf(s);
      if (image.MemoryNewer) Upload(image, s);
      glActiveTexture(GL_TEXTURE0 + GLenum(i));
      glBindTexture(GL_TEXTURE_2D, image.Texture);
      glBindSampler(GLuint(i), stages[i].Linear ? FLinear : FNearest);
    }
    float flip = 1;
    if (target.Surface) {
      TGpuImage& image = ImageOf(target.Surface);
      // A fan that covers only part of the target keeps the rest of its picture.
      if (image.MemoryNewer) Upload(image, target.Surface);
      glBindFramebuffer(GL_FRAMEBUFFER, image.Framebuffer);
      glViewport(0, 0, image.Width, image.Height);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer);
      glViewport(0, 0, target.Width, target.Height);
      // The owner's framebuffer is shown bottom row first, so the picture is turned over: at
      // height 100, y = 0 gives -0.99 and ends at 0.99, the top.
      flip = -1;
    }
    glUseProgram(program.Id);
    const float width = target.Surface ? float(target.Surface->Width()) : float(target.Width);
    const float height = target.Surface ? float(target.Surface->Height()) : float(target.Height);
    glUniform2f(program.Target, width, height);
    glUniform1f(program.Flip, flip);
    std::vector<float> gathered;
    for (const TProgram::TConstant& c : program.Constants) {
      const int first = c.Info.Register, count = c.Info.Count;
      // A constant that reaches past the registers passed in is skipped and keeps its earlier
      // value in the program. Register 3 with Count 2 needs at least 5 registers.
      if (first < 0 || first + count > registers) continue;
      const int n = c.Info.Components;
      // Registers are four floats wide, but GL takes the elements tightly packed. With Register 4,
      // Count 2 and two components, floats 16, 17, 20 and 21 become gathered 0 to 3.
      gathered.assign(std::size_t(count * n), 0.0f);
      for (int e = 0; e < count; ++e)
        for (int k = 0; k < n; ++k) gathered[std::size_t(e * n + k)] = constants[std::size_t((first + e) * 4 + k)];
      if (n == 1) glUniform1fv(c.Location, count, gathered.data());
      else if (n == 2) glUniform2fv(c.Location, count, gathered.data());
      else if (n == 3) glUniform3fv(c.Location, count, gathered.data());
      else glUniform4fv(c.Location, count, gathered.data());
    }
    glBindVertexArray(FVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, FVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(4 * sizeof(TShaderVertex)), quad, GL_STREAM_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(TShaderVertex), nullptr);
    for (GLuint i = 0; i < 5; ++i) {
      glEnableVertexAttribArray(kFirstSet + i);
      // The sets follow the two position floats, so set 2 starts at byte 8 + 2 * 8 = 24 of each
      // 48-byte vertex.
      glVertexAttribPointer(kFirstSet + i, 2, GL_FLOAT, GL_FALSE, sizeof(TShaderVertex),
                            reinterpret_cast<const void*>(offsetof(TShaderVertex, T) + i * 2 * sizeof(float)));
    }
    // A borrowed context may arrive with the owner's blending or scissor on, which would mix or
    // cut the shader's output.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    for (GLuint i = 0; i < 6; ++i) glDisableVertexAttribArray(i);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    // A sampler object left on a unit would override the texture settings of the owner's later
    // draws, so each one is unbound along with its texture.
    for (int i = 0; i < stageCount; ++i) {
      glActiveTexture(GL_TEXTURE0 + GLenum(i));
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindSampler(GLuint(i), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (target.Surface) {
      TGpuImage& image = *target.Surface->FGpu;
      // From here on the memory is out of date until Download. A later Draw that reads this
      // surface on the same context uses the texture directly, without an upload.
      image.GpuNewer = true;
      image.MemoryNewer = false;
    }
    ok = true;
  });
  return ok;
}

}  // namespace d3d9impl
