#pragma once
// The sound server's default output: its volume is the system's speaker volume.

// Sets both channels of the default sink to value (0..65535, 65535 = the server's full level);
// false when no server answers.
bool SetPulseDefaultSinkVolume(int value);
