#pragma once
// SMPTE linear time code (LTC) as 16-bit PCM: 80-bit frames in biphase-mark code, built from
// precomputed bit templates (levels with a little dither and a short edge ramp, or a square
// wave), numbered from a start time with or without drop-frame counting.
#include <QString>
#include <cstdint>
#include <random>
#include <vector>

struct tagDVD_TIMECODE {
  std::uint8_t Hours1 = 0, Hours10 = 0, Minutes1 = 0, Minutes10 = 0, Seconds1 = 0, Seconds10 = 0, Frames1 = 0, Frames10 = 0;
  std::uint8_t FrameRateCode = 0;
};

enum TFlavor { fr24, fr25, fr29ndf, fr29df, fr30 };

struct TFlavorInfo {
  int fps;
  bool dropFrame, square;
};
TFlavorInfo FlavorInfo(TFlavor flavor);

// One planned segment of a longer run of time code.
struct TCycleTimeCode {
  QString StartTime;  // "HH:MM:SS", later segments followed by ":00"
  QString FileName;
  double Amplify = 0.7;
  TFlavor Flavor = fr25;
  int SampleRate = 44100;
  int BitDepth = 16, ChannelCount = 1;
  int RecordTime = 0;  // seconds
};
// Segments of at most `cycle` seconds covering `duration` seconds from the start text.
std::vector<TCycleTimeCode> PlanCycles(const QString& startTime, int duration, int cycle);
// 16-bit PCM as a WAVE file; false when it cannot be written.
bool WriteTimeCodeWave(const QString& fileName, const std::vector<std::int16_t>& samples, int sampleRate, int channels);
// The start time code of a text "HH:MM:SS" (characters that are not digits count as 0).
tagDVD_TIMECODE TimeCodeFromText(const QString& text);

class TLTCGen {
 public:
  TLTCGen();

  void Init(const tagDVD_TIMECODE& DVDTimeCodeStart, int SampleRate, int ChannelCount, int FPS, bool DropFrame, double Amplify,
            bool Square);
  // The time code of the frame holding the sample; always 0 (frames start on their boundary).
  std::uint32_t LTC_SampleNum_to_BCD(std::uint64_t SampleNum, int SampleRate, tagDVD_TIMECODE& TimePos, const tagDVD_TIMECODE& TimeOffset,
                                     bool DropFrame) const;
  // Whole frames from the one holding sampleStart, until numSamples values are written; the
  // count written.
  std::uint32_t Generate3(std::int16_t* Sample, std::uint64_t sampleStart, std::uint32_t numSamples);
  // The same as a plain square wave of the same bit lengths.
  std::uint32_t Generate(std::int16_t* Sample, std::uint64_t sampleStart, std::uint32_t numSamples);
  // One WAVE file of time code; false when it cannot be written.
  bool TimeCodeGenerate(const QString& FileName, const QString& StartTime, int RecordTime, double Amplify, TFlavor Flavor, int SampleRate,
                        int BitDepth, int ChannelCount);
  // A segment's samples (interleaved 16-bit): Init from its settings, then its frames.
  std::vector<std::int16_t> GenerateSegment(const TCycleTimeCode& segment);
  // Frames [firstFrame, firstFrame + count) of the run Init started, one after the other: a run
  // cut into segments this way numbers on and keeps its polarity across them.
  std::vector<std::int16_t> GenerateFrames(std::uint64_t firstFrame, std::uint64_t count);
  // The time code of a frame of the run.
  tagDVD_TIMECODE FrameTimeCode(std::uint64_t frame) const;

  int FrameDur() const { return FFrameDur; }
  int BitDur() const { return FBitDur; }
  int ExtraSamples() const { return FExtraSamples; }
  int Amplitude() const { return FAmplitude; }
  // Bit b of the frame lasts one sample more.
  bool LongBit(int b) const { return FLongBits[std::size_t(b)]; }
  // The 80 bits of the frame encoded last.
  const std::uint8_t* SmpteBlock() const { return FSmpte_Block; }
  // The bit that keeps every frame's count of ones even (59 at 25 frames a second, else 27).
  int PolarityBit() const { return FFPS == 25 ? 59 : 27; }

 private:
  void buildTemplates();
  void buildBlock(const tagDVD_TIMECODE& tc);
  void planLongBits();
  std::uint32_t encode(std::int16_t* Sample, std::uint64_t sampleStart, std::uint32_t numSamples, bool plainSquare);
  // Frames elapsed from the start (n) as a time code: the start added, drop-frame numbers kept.
  tagDVD_TIMECODE timeCodeOfCount(std::int64_t n, const tagDVD_TIMECODE& TimeOffset, bool DropFrame) const;

  std::uint8_t FSmpte_Block[10] = {};
  tagDVD_TIMECODE FDVDTimeCode, FDVDTimeCodeStart;
  bool FIsSquare = false;
  int FSampleRate = 44100, FChannelCount = 1, FFPS = 25;
  int FFrameDur = 0, FBitDur = 0, FRiseDur = 0, FExtraSamples = 0;
  int FAmplitude = 0, FMaxAmplitude = 0;
  bool FIsDropFrame = false;
  double FAmplify = 0.7;
  std::vector<std::int16_t> FWav0Pos, FWav0Neg, FWav1Pos, FWav1Neg, FWav0PosEx, FWav0NegEx, FWav1PosEx, FWav1NegEx;
  std::vector<bool> FLongBits = std::vector<bool>(80, false);
  std::mt19937 FRandom;
};
