#include "foundation/pproc/PProcBindings.h"

#include <mutex>
#include "foundation/baseutils/BaseUtils.h"
#include "foundation/numeric/CpuFeatures.h"
#include "platform/win32/Library.h"

namespace {
struct TState {
  std::mutex lock;
  TPProcBindings b;
  void* fallback[6] = {};
  HMODULE pproc = nullptr, utils = nullptr;
};
TState& state() {
  static TState s;
  return s;
}

void* bind(HMODULE h, const char* name) { return h ? reinterpret_cast<void*>(GetProcAddress(h, name)) : nullptr; }

void resetBindings(TState& s) {
  s.b = TPProcBindings{};
  s.b.InitSimpleResize = s.fallback[0];
  s.b.DeleteSimpleResize = s.fallback[1];
  s.b.GetFrame_YV12 = s.fallback[2];
  s.b.audio_resample_init = s.fallback[3];
  s.b.audio_resample = s.fallback[4];
  s.b.audio_resample_close = s.fallback[5];
}

void bindOr(HMODULE h, void*& entry, const char* name, void* fallback) {
  void* p = bind(h, name);
  entry = p ? p : fallback;
}

void releaseModules(TState& s) {
  for (HMODULE* h : {&s.utils, &s.pproc}) {
    if (!*h) continue;
    // Only the library that made the rasterizers frees them.
    auto release = reinterpret_cast<void (*)(void*)>(bind(*h, "FreeRasterizer"));
    if (release && release == s.b.FreeRasterizer)
      for (void*& r : s.b.Rasterizer)
        if (r) release(r), r = nullptr;
    FreeLibrary(*h);
    *h = nullptr;
  }
}
}  // namespace

const TPProcBindings& PProcBindings() {
  TState& s = state();
  static const bool initialised = [&] {
    std::lock_guard<std::mutex> l(s.lock);
    resetBindings(s);
    return true;
  }();
  (void)initialised;
  return s.b;
}

void SetPProcFallback(TPProcFallback which, void* routine) {
  TState& s = state();
  PProcBindings();
  std::lock_guard<std::mutex> l(s.lock);
  const int i = int(which);
  void** slot[6] = {&s.b.InitSimpleResize,   &s.b.DeleteSimpleResize, &s.b.GetFrame_YV12,
                    &s.b.audio_resample_init, &s.b.audio_resample,     &s.b.audio_resample_close};
  if (*slot[i] == s.fallback[i]) *slot[i] = routine;  // a library routine stays
  s.fallback[i] = routine;
}

void LoadPProcDLL() {
  TState& s = state();
  PProcBindings();
  std::lock_guard<std::mutex> l(s.lock);
  if (s.pproc) return;  // bound already: binding again would leak the handles and rasterizers
  s.pproc = LoadAppLibrary(QStringLiteral("PProcDLL.dll"));
  s.utils = LoadAppLibrary(QStringLiteral("/Core/utils.dll"));
  TPProcBindings& b = s.b;
  b.CheckYURL = bind(s.utils, "CheckYURL");
  b.Pars_YURL4Del = bind(s.utils, "Pars_YURL4Del");
  b.UtilsLibraryPresent = s.utils != nullptr;
  HMODULE rasterLib = s.utils ? s.utils : s.pproc;
  b.CreateRasterizer = bind(rasterLib, "CreateRasterizer");
  b.FreeRasterizer = bind(rasterLib, "FreeRasterizer");
  BindProc(rasterLib, b.Ras_BeginPath, "Ras_BeginPath");
  BindProc(rasterLib, b.Ras_EndPath, "Ras_EndPath");
  BindProc(rasterLib, b.Ras_PartialBeginPath, "Ras_PartialBeginPath");
  BindProc(rasterLib, b.Ras_PartialEndPath, "Ras_PartialEndPath");
  BindProc(rasterLib, b.Ras_ScanConvert, "Ras_ScanConvert");
  BindProc(rasterLib, b.Ras_CreateWidenedRegion, "Ras_CreateWidenedRegion");
  BindProc(rasterLib, b.Ras_DeleteOutlines, "Ras_DeleteOutlines");
  BindProc(rasterLib, b.Ras_Rasterize, "Ras_Rasterize");
  BindProc(rasterLib, b.Ras_Draw, "Ras_Draw");
  BindProc(rasterLib, b.Ras_Transform, "Ras_Transform");
  if (!s.pproc) {
    // The utils library's entries stay; the rest of the bindings are PProcDLL.dll's.
    const TPProcBindings kept = b;
    resetBindings(s);
    b.CheckYURL = kept.CheckYURL, b.Pars_YURL4Del = kept.Pars_YURL4Del;
    b.UtilsLibraryPresent = kept.UtilsLibraryPresent;
    if (s.utils) {
      b.CreateRasterizer = kept.CreateRasterizer, b.FreeRasterizer = kept.FreeRasterizer;
      b.Ras_BeginPath = kept.Ras_BeginPath, b.Ras_EndPath = kept.Ras_EndPath;
      b.Ras_PartialBeginPath = kept.Ras_PartialBeginPath, b.Ras_PartialEndPath = kept.Ras_PartialEndPath;
      b.Ras_ScanConvert = kept.Ras_ScanConvert, b.Ras_CreateWidenedRegion = kept.Ras_CreateWidenedRegion;
      b.Ras_DeleteOutlines = kept.Ras_DeleteOutlines, b.Ras_Rasterize = kept.Ras_Rasterize;
      b.Ras_Draw = kept.Ras_Draw, b.Ras_Transform = kept.Ras_Transform;
    }
    return;
  }
  if (auto create = reinterpret_cast<void* (*)()>(b.CreateRasterizer))
    for (void*& r : b.Rasterizer) r = create();
  BindProc(s.pproc, b.OpenArchive, "OpenArchive");
  BindProc(s.pproc, b.LoadDirectory, "LoadDirectory");
  BindProc(s.pproc, b.GetFileRecord, "GetFileRecord");
  BindProc(s.pproc, b.ReadArchiveData, "ReadArchiveData");
  BindProc(s.pproc, b.CloseArchive, "CloseArchive");
  BindProc(s.pproc, b.CanYouHandleThisFile, "CanYouHandleThisFile");
  BindProc(s.pproc, b.GetBlockSize, "GetBlockSize");
  BindProc(s.pproc, b.GetPhySile, "GetPhySile");
  b.BitBltFromI420ToYUY2 = bind(s.pproc, "BitBltFromI420ToYUY2");
  if (auto getAsharp = reinterpret_cast<void* (*)(std::int32_t)>(bind(s.pproc, "getAsharp")))
    b.AsharpRoutine = getAsharp(CpuHasMMX2 ? 2 : CpuHasMMX ? 1 : 0);
  bindOr(s.pproc, b.InitSimpleResize, "InitSimpleResize", s.fallback[0]);
  bindOr(s.pproc, b.DeleteSimpleResize, "DeleteSimpleResize", s.fallback[1]);
  bindOr(s.pproc, b.GetFrame_YV12, "GetFrame_YV12", s.fallback[2]);
  b.src_new = bind(s.pproc, "src_new");
  b.src_delete = bind(s.pproc, "src_delete");
  b.src_process = bind(s.pproc, "src_process");
  b.src_reset = bind(s.pproc, "src_reset");
  bindOr(s.pproc, b.audio_resample_init, "audio_resample_init", s.fallback[3]);
  bindOr(s.pproc, b.audio_resample, "audio_resample", s.fallback[4]);
  bindOr(s.pproc, b.audio_resample_close, "audio_resample_close", s.fallback[5]);
  b.new_revmodel = bind(s.pproc, "new_revmodel");
  b.close_revmodel = bind(s.pproc, "close_revmodel");
  b.set_revmodel = bind(s.pproc, "set_revmodel");
  b.process_revmodel = bind(s.pproc, "process_revmodel");
}

void FreePProcDLL() {
  TState& s = state();
  PProcBindings();
  std::lock_guard<std::mutex> l(s.lock);
  releaseModules(s);
  resetBindings(s);
}
