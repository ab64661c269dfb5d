#pragma once
// Registers the post-processing libraries the program loads by name: "libmplay.dll" (the
// scaler and the MPEG audio frame decoder), "PProcDLL.dll" (the sample-rate converter) and
// "libfaac.dll" (the AAC encoder).
// Safe to call more than once.
#include "platform/win32/Library.h"

void RegisterPProcModules();

void AddMplayScalerExports(VirtualModuleExports& exports);
void AddMplayMpegAudioExports(VirtualModuleExports& exports);
void RegisterPProcSampleRate();
void AddFaacExports(VirtualModuleExports& exports);
