#pragma once
// The sound card's mixer lines: the master volume of the speakers and its sources (wave out, CD,
// aux, line, microphone, analog). The system's mixer is the sound server's default output for the
// master volume, else ALSA's simple mixer of the default card; tests install their own.
#include <QString>

enum class TMixerLine { Master, WaveOut, CompactDisc, Auxiliary, Line, Microphone, Analog };

class IAudioMixer {
 public:
  virtual ~IAudioMixer() = default;
  // Both channels of the line (0..65535); false when the card has no such line.
  virtual bool SetLineVolume(TMixerLine line, int value) = 0;
  // Source connection index of the speakers (wave out, CD, aux, line, microphone, analog); a
  // muted line is silent whatever its volume.
  virtual bool SetConnectionVolume(int index, int value, bool mute);
};

IAudioMixer& AudioMixer();
// nullptr restores the system's mixer; the caller keeps ownership.
void SetAudioMixer(IAudioMixer* mixer);
