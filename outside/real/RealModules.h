#pragma once
// The RealVideo and RealAudio codec libraries' stand-ins, registered under the names the
// decoders load from the program folder.

void RegisterRealVideoModules();
void RegisterRealAudioModules();
