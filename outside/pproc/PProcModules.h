#pragma once
// Registers the post-processing libraries the program loads by name: "libmplay.dll" (the
// scaler) and "PProcDLL.dll" (the sample-rate converter). Safe to call more than once.
void RegisterPProcModules();

void RegisterMplayScaler();
void RegisterPProcSampleRate();
