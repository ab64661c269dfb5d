#pragma once
// Registers the post-processing libraries the program loads by name: "libmplay.dll" (the
// scaler and the MPEG audio frame decoder), "PProcDLL.dll" (the sample-rate converter, the QCELP and EVRC decoders, the
// disc-image archive interface, the reverb, the text rasterizer, the VP6 decoder and the QuickTime
// Media Layer's movie calls, the second and the XviD deblockers, the motion-compensated
// deinterlacer and the adaptive and warp sharpeners) and
// "libfaac.dll" (the AAC encoder).
// Safe to call more than once.
#include "platform/win32/Library.h"

void RegisterPProcModules();

void AddMplayScalerExports(VirtualModuleExports& exports);
void AddMplayMpegAudioExports(VirtualModuleExports& exports);
void AddMplayPostProcExports(VirtualModuleExports& exports);
void AddMplayFilterExports(VirtualModuleExports& exports);
void AddPProcSampleRateExports(VirtualModuleExports& exports);
void AddPProcSpeechExports(VirtualModuleExports& exports);
void AddPProcArchiveExports(VirtualModuleExports& exports);
void AddPProcReverbExports(VirtualModuleExports& exports);
void AddPProcRasterizerExports(VirtualModuleExports& exports);
void AddPProcVp6Exports(VirtualModuleExports& exports);
void AddPProcQuickTimeExports(VirtualModuleExports& exports);
void AddPProcDeblockerExports(VirtualModuleExports& exports);
void AddPProcTomsMoCompExports(VirtualModuleExports& exports);
void AddPProcSharpenerExports(VirtualModuleExports& exports);
void AddFaacExports(VirtualModuleExports& exports);
