#pragma once
// Registers the dedicated audio libraries that are installed. Safe to call more than once.
void RegisterAudioLibraryModules();
