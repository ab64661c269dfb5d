#pragma once
// The process-wide bindings of the post-processing libraries: the disc-image archive interface,
// the sample-rate and resampling routines, the reverb, the resizer and the text rasterizer,
// made by LoadPProcDLL and reset by FreePProcDLL. A missing entry point stays nil, or takes the
// built-in routine a higher layer registered as its fallback.
#include <cstdint>
#include "foundation/pproc/Rasterizer.h"

struct TPProcBindings {
  // The disc-image archive interface.
  std::int32_t (*CanYouHandleThisFile)(const char16_t* path) = nullptr;
  void* (*OpenArchive)(const char16_t* path) = nullptr;
  std::int32_t (*LoadDirectory)(void* archive) = nullptr;
  std::int32_t (*GetFileRecord)(void* archive, std::uint8_t* record, std::int32_t index) = nullptr;
  std::int32_t (*ReadArchiveData)(void* archive, std::int32_t index, std::int64_t position, std::int32_t count,
                                  void* buffer, std::int32_t raw) = nullptr;
  void (*CloseArchive)(void* archive) = nullptr;
  std::int64_t (*GetBlockSize)(void* archive, std::int32_t index) = nullptr;
  std::int64_t (*GetPhySile)(void* archive) = nullptr;
  void* BitBltFromI420ToYUY2 = nullptr;
  void* AsharpRoutine = nullptr;
  // The text rasterizer, from the utils library when it loaded, else from PProcDLL.dll; the four
  // contexts (0 captions, 1 visualisation text, 2 on-screen texts, 3 spare) exist only when
  // PProcDLL.dll loaded and CreateRasterizer was found.
  void* CreateRasterizer = nullptr;
  void* FreeRasterizer = nullptr;
  TRasBeginPath Ras_BeginPath = nullptr;
  TRasEndPath Ras_EndPath = nullptr;
  TRasPartialBeginPath Ras_PartialBeginPath = nullptr;
  TRasPartialEndPath Ras_PartialEndPath = nullptr;
  TRasScanConvert Ras_ScanConvert = nullptr;
  TRasCreateWidenedRegion Ras_CreateWidenedRegion = nullptr;
  TRasDeleteOutlines Ras_DeleteOutlines = nullptr;
  TRasRasterize Ras_Rasterize = nullptr;
  TRasDraw Ras_Draw = nullptr;
  TRasTransform Ras_Transform = nullptr;
  void* Rasterizer[4] = {};
  bool UtilsLibraryPresent = false;
  void* CheckYURL = nullptr;
  void* Pars_YURL4Del = nullptr;
  // Resizer and polyphase resampler: the library's, else the registered fallbacks.
  void* InitSimpleResize = nullptr;
  void* DeleteSimpleResize = nullptr;
  void* GetFrame_YV12 = nullptr;
  void* audio_resample_init = nullptr;
  void* audio_resample = nullptr;
  void* audio_resample_close = nullptr;
  void* src_new = nullptr;
  void* src_delete = nullptr;
  void* src_process = nullptr;
  void* src_reset = nullptr;
  void* new_revmodel = nullptr;
  void* close_revmodel = nullptr;
  void* set_revmodel = nullptr;
  void* process_revmodel = nullptr;
};

// The bindings as they stand (reset state before the first LoadPProcDLL).
const TPProcBindings& PProcBindings();
// Binds the libraries; a later call while they are bound changes nothing.
void LoadPProcDLL();
// Unloads the libraries and resets every binding to nil or its fallback.
void FreePProcDLL();

// The built-in routines that stand in for missing library ones (set by the layers that own them).
enum class TPProcFallback { InitSimpleResize, DeleteSimpleResize, GetFrame_YV12, audio_resample_init, audio_resample, audio_resample_close };
void SetPProcFallback(TPProcFallback which, void* routine);
