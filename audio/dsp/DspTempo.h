#pragma once
// Two components that change the length of the sound. TDCTempo stretches time without touching
// the pitch: every cycle turns Tempo x 3.088 frames of input into 3088 frames of output, joined
// to the last cycle by a 512-frame crossfade; it works in 16 bits and holds what it has not
// handed out yet. TDCPitchShift resamples by picking frames, changing speed and pitch together.
// Both write at most `capacity` bytes into the caller's buffer.
#include <cstdint>
#include <vector>
#include "audio/dsp/DspComponents.h"

class TDCTempo : public TDCComponent {
 public:
  std::int32_t Tempo = 1000;  // thousandths of normal speed

  void Init(int sampleRate, int bits, int channels);
  // Processes size bytes in place; the new size (at most capacity).
  int Process(void* buffer, int size, int capacity, int bits, int channels, bool isFloat);
  void Flush();
  // Frames the output is behind Tempo's share of the input so far: what the segment held at the
  // end of the stream still owes. Silence processed after the end pays them out first.
  std::int64_t OwedFrames() const { return Enabled ? fOwed : 0; }

 private:
  void block(const std::uint8_t* in, int frames, int bits, bool isFloat);
  void cycle();
  int alignment() const;
  int take(std::uint8_t* out, int frames, int bits, bool isFloat);

  int fChannels = 2;
  int fTempoPrev = -1;
  int fSampleReq = 3600;
  // Frames (interleaved 16-bit samples) waiting as input, and made but not handed out.
  std::vector<std::int16_t> fInput, fOutput, fMid;
  std::vector<std::uint8_t> fIn;  // the caller's block, read while the output overwrites it
  std::size_t fOutputRead = 0;  // frames of fOutput already handed out
  // The fractions of a frame that the integer divisions drop, carried to the next cycle or call.
  std::int64_t fConsumeCarry = 0, fOutputCarry = 0;
  // Frames the alignments passed over, paid back from the next segments' use; whether a
  // segment was made since the start (the first has nothing to join).
  std::int64_t fSkipped = 0;
  bool fAligned = false;
  std::int64_t fOwed = 0;
};

class TDCPitchShift : public TDCComponent {
 public:
  std::uint32_t Pitch = 1000;  // thousandths: 2000 an octave up at half the length

  int Process(void* buffer, int size, int capacity, int bits, int channels, bool isFloat);

 private:
  std::vector<std::uint8_t> fCopy;
};
