#pragma once
// The wave-out volume of device 0: the level of everything this program plays, both channels in
// one value (low word left, high word right, 0..0xFFFF each). Every sound sink applies it on top
// of its own gains.
#include "platform/audio/AudioSink.h"
#include "platform/win32/WinTypes.h"

using HWAVEOUT = void*;

// 0 for device 0 (or nil), 2 (bad device id) for any other device; 11 (bad parameter) without an
// out value.
UINT waveOutSetVolume(HWAVEOUT device, DWORD volume);
UINT waveOutGetVolume(HWAVEOUT device, DWORD* volume);

// The sink gains with the wave-out level folded in.
TAudioGains WithWaveOutLevel(TAudioGains gains);
