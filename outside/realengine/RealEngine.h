#pragma once
// The RealMedia engine stand-in ("pnen3260.dll", exports "CreateEngine" and "CloseEngine"),
// playing over FFmpeg into the audio device and video site its host supplies.
void RegisterRealEngineModule();
