#pragma once
// Registers the dedicated video libraries the decoder loads by name: "libmpeg2.dll",
// "xviddll.dll" (those installed) and "LibIntelCodec.dll". Safe to call more than once.
void RegisterVideoLibraryModules();
