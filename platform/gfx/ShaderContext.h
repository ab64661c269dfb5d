#pragma once
// Where the Direct3D 9 stand-in runs pixel shaders: an OpenGL context, either the GL device's own
// (borrowed through its render thread) or a surfaceless one of Mesa's EGL that the memory device
// shares. A surface drawn by a shader keeps its picture in a texture of the context until the CPU
// reads it, so a chain of shaders never goes through memory.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include "platform/gfx/ShaderCode.h"

namespace d3d9impl {

class TSurface;
class TShaderContext;

// A surface's copy on a context; whichever side was written last holds the picture.
struct TGpuImage {
  std::weak_ptr<TShaderContext> Context;
  TSurface* Owner = nullptr;
  unsigned Texture = 0, Framebuffer = 0;
  int Width = 0, Height = 0;
  bool GpuNewer = false;
  bool MemoryNewer = true;
};

struct TShaderStage {
  TSurface* Surface = nullptr;
  bool Linear = false;
};

// A pre-transformed vertex: Direct3D 9 pixel coordinates (centres on whole numbers) and five sets.
struct TShaderVertex {
  float X = 0, Y = 0;
  float T[5][2] = {};
};

struct TShaderTarget {
  TSurface* Surface = nullptr;  // drawn into the surface's copy on the context
  unsigned Framebuffer = 0;     // or the owner's framebuffer, shown bottom row first
  int Width = 0, Height = 0;
};

class TShaderContext : public std::enable_shared_from_this<TShaderContext> {
 public:
  using TCaller = std::function<void(const std::function<void()>&)>;

  // The process's surfaceless context (made once), nil where none can be made.
  static std::shared_ptr<TShaderContext> Surfaceless();
  // A context its owner makes current on its own thread: caller runs a task there.
  static std::shared_ptr<TShaderContext> Borrowed(TCaller caller);
  ~TShaderContext();

  // Links the program of a shader once; false with the driver's log.
  bool Link(std::uint64_t id, const TShaderCode& code, std::string& log);
  // The program of a shader deleted with the next call on the context.
  void Forget(std::uint64_t id);
  // One fan of four vertices through a linked program; constants are `registers` float4s.
  bool Draw(std::uint64_t id, const TShaderStage* stages, int stageCount, const float* constants, int registers,
            const TShaderVertex* quad, const TShaderTarget& target);
  // The surface's copy read back into its memory.
  void Download(TSurface* surface);
  // A surface leaving: its copy deleted with the next call.
  void Drop(TGpuImage& image);
  // The texture holding a surface's picture on this context, 0 when its memory is newer.
  unsigned ResidentTexture(TSurface* surface);
  // The owner's task run with the owner's context current; the owner's bindings are its own
  // again afterwards only when it sets them.
  void Call(const std::function<void()>& task) { FCaller(task); }

 private:
  struct TProgram;
  explicit TShaderContext(TCaller caller);
  bool SetUp();
  void CollectGarbage();
  TGpuImage& ImageOf(TSurface* surface);
  void Upload(TGpuImage& image, TSurface* surface);

  TCaller FCaller;
  bool FReady = false;
  unsigned FVertexArray = 0, FVertexBuffer = 0, FNearest = 0, FLinear = 0;
  std::unordered_map<std::uint64_t, std::unique_ptr<TProgram>> FPrograms;
  std::vector<std::weak_ptr<TGpuImage>> FImages;
  std::mutex FGarbageLock;
  std::vector<std::uint64_t> FDeadPrograms;
  std::vector<unsigned> FDeadTextures, FDeadFramebuffers;
};

}  // namespace d3d9impl
