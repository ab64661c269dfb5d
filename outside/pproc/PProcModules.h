#pragma once
// Registers the post-processing libraries the program loads by name ("libmplay.dll": the
// scaler). Safe to call more than once.
void RegisterPProcModules();
