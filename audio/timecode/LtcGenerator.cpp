/*
 * Turns a start time into 16-bit PCM time code. Init fixes the frame and bit lengths, spreads the
 * leftover samples over the 80 bits and renders eight bit templates; encode then numbers each
 * frame, packs its digits into the 80-bit block and copies one template per bit. The sign held in
 * FMaxAmplitude runs on from bit to bit and from call to call, so the order of encoding calls
 * shapes the wave. PlanCycles splits a long run into segments, and GenerateSegment and
 * TimeCodeGenerate wrap Init and the encoding for one segment or one WAVE file.
 */
#include "audio/timecode/LtcGenerator.h"
#include <QFile>
#include "platform/audio/WaveHeader.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Dither is added on top of the amplitude, so a full-scale level can pass the 16-bit range: 32767
// plus up to 5% reaches about 34400 and is held at 32767 instead of wrapping to a negative value.
std::int16_t clip16(std::int64_t v) { return std::int16_t(std::clamp<std::int64_t>(v, -32768, 32767)); }

// Positions count from 1. A text that is too short reads as 0 there, like a character that is not
// a digit.
int digit(const QString& text, int position) {
  const int i = position - 1;
  return i < text.size() && text[i].isDigit() ? text[i].digitValue() : 0;
}

std::int64_t floorDiv(double v) { return std::int64_t(std::floor(v)); }
}  // namespace

TFlavorInfo FlavorInfo(TFlavor flavor) {
  switch (flavor) {
    case fr24: return {24, false, false};
    case fr25: return {25, false, false};
    case fr29ndf: return {30, true, true};
    case fr29df: return {30, true, false};
    default: return {30, false, false};
  }
}

tagDVD_TIMECODE TimeCodeFromText(const QString& text) {
  // Positions 3 and 6 are the separators and are skipped. The frame digits stay 0, so a trailing
  // ":00" in a later segment's start text has no effect here.
  tagDVD_TIMECODE t;
  t.Hours10 = std::uint8_t(digit(text, 1));
  t.Hours1 = std::uint8_t(digit(text, 2));
  t.Minutes10 = std::uint8_t(digit(text, 4));
  t.Minutes1 = std::uint8_t(digit(text, 5));
  t.Seconds10 = std::uint8_t(digit(text, 7));
  t.Seconds1 = std::uint8_t(digit(text, 8));
  return t;
}

std::vector<TCycleTimeCode> PlanCycles(const QString& startTime, int duration, int cycle) {
  cycle = std::max(1, cycle);
  duration = std::max(0, duration);
  // Rounds up, so 25 seconds in cycles of 10 give three segments of 10, 10 and 5. There is at
  // least one segment even for a duration of 0, which lets callers take the front of the plan
  // unchecked.
  const int count = std::max(1, duration / cycle + (duration % cycle ? 1 : 0));
  const tagDVD_TIMECODE t = TimeCodeFromText(startTime);
  const int start = (t.Hours10 * 10 + t.Hours1) * 3600 + (t.Minutes10 * 10 + t.Minutes1) * 60 + t.Seconds10 * 10 + t.Seconds1;
  std::vector<TCycleTimeCode> plan(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    TCycleTimeCode& c = plan[std::size_t(i)];
    // Wraps at midnight: 23:59:55 plus a cycle of 10 seconds is 86405, which becomes 5 and is
    // written as 00:00:05:00.
    const int s = (start + cycle * i) % 86400;
    c.StartTime = i == 0 ? startTime
                         : QStringLiteral("%1:%2:%3:00").arg(s / 3600, 2, 10, QChar(u'0')).arg(s / 60 % 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
    c.RecordTime = i + 1 < count || duration % cycle == 0 ? cycle : duration % cycle;
    // A duration of 0 divides evenly, so the line above would give the single segment a whole
    // cycle.
    if (duration == 0) c.RecordTime = 0;
    // Two names take turns, so a segment reuses the file of the one two places before it, and a
    // long run needs no more than two files.
    c.FileName = i % 2 == 0 ? QStringLiteral("tmpCycleFile1.wav") : QStringLiteral("tmpCycleFile2.wav");
  }
  return plan;
}

TLTCGen::TLTCGen() : FRandom(std::random_device{}()) {
  // The last two bytes are the LTC sync word, sent lowest bit first as 0011 1111 1111 1101. They
  // are set only here, so buildBlock must leave them alone.
  FSmpte_Block[8] = 0xFC;
  FSmpte_Block[9] = 0xBF;
}

void TLTCGen::Init(const tagDVD_TIMECODE& DVDTimeCodeStart, int SampleRate, int ChannelCount, int FPS, bool DropFrame, double Amplify,
                   bool Square) {
  FDVDTimeCodeStart = DVDTimeCodeStart;
  FSampleRate = std::max(1, SampleRate);
  FChannelCount = std::clamp(ChannelCount, 1, 2);
  FFPS = std::max(1, FPS);
  FIsDropFrame = DropFrame;
  FAmplify = std::clamp(Amplify, 0.0, 1.0);
  FIsSquare = Square;
  // Whole-number division: 44100 Hz at 25 frames gives 1764 samples a frame, 22 a bit and 4 left
  // over. At 24 frames it gives 1837, 22 and 77.
  FFrameDur = FSampleRate / FFPS;
  FBitDur = FFrameDur / 80;
  FExtraSamples = FFrameDur % 80;
  FRiseDur = Square ? 0 : int(std::int64_t(FSampleRate) * 25 / 1000000);
  // FAmplitude keeps the level, while FMaxAmplitude also carries the running sign. Setting it here
  // restarts the polarity, and buildTemplates relies on it not being negative.
  FAmplitude = FMaxAmplitude = int(std::floor(FAmplify * 32767));
  FRandom.seed(std::random_device{}());
  // Both steps read the fields set above; the templates need the bit length, ramp length,
  // amplitude, channel count and fresh random seed.
  planLongBits();
  buildTemplates();
}

// The longer bits: first the bits whose byte index times bit index is even, at most 40; what is
// left goes to the next short bits in order, so that every frame lasts its frame length.
void TLTCGen::planLongBits() {
  std::fill(FLongBits.begin(), FLongBits.end(), false);
  int given = 0;
  // With 4 extra samples, bits 0 to 3 become long. With 77, this pass takes 40 and the next one
  // 37, which leaves only bits 77 to 79 short. The extra is a remainder of 80, so there are always
  // enough bits.
  for (int b = 0; b < 80 && given < std::min(FExtraSamples, 40); ++b)
    if ((b / 8) * (b % 8) % 2 == 0) {
      FLongBits[std::size_t(b)] = true;
      ++given;
    }
  for (int b = 0; b < 80 && given < FExtraSamples; ++b)
    if (!FLongBits[std::size_t(b)]) {
      FLongBits[std::size_t(b)] = true;
      ++given;
    }
}

void TLTCGen::buildTemplates() {
  const int m = FMaxAmplitude;
  // One template: `length` samples of a bit of value `one` starting at the sign `sign`.
  const auto make = [&](int length, bool one, int sign, const std::vector<int>& dither) {
    // The ramp fills the last samples of a bit and falls towards zero without reaching it. At
    // 44100 Hz it is one sample, at half level; a long bit has two, at two thirds and one third.
    const int rise = FRiseDur > 0 ? (length > FBitDur ? FRiseDur + 1 : FRiseDur) : 0;
    const int divisor = rise + 1;
    std::vector<std::int16_t> t(std::size_t(length) * FChannelCount);
    // A one changes sign halfway, so its ramp comes down from the opposite side.
    const int endSign = one ? -sign : sign;
    for (int i = 0; i < length; ++i) {
      int level;
      if (i >= length - rise) {
        const int j = i - (length - rise) + 1;
        level = endSign * int(floorDiv(m - double(m) * j / divisor));
      } else {
        const int s = one && i >= length / 2 ? -sign : sign;
        level = s > 0 ? FAmplitude + dither[std::size_t(i)] : -FAmplitude - dither[std::size_t(i)];
      }
      for (int c = 0; c < FChannelCount; ++c) t[std::size_t(i) * FChannelCount + c] = clip16(level);
    }
    return t;
  };
  // One entry more than a short bit, because the long templates index one sample further. All
  // eight templates share this dither, mirrored for negative levels.
  std::vector<int> dither(std::size_t(FBitDur) + 1, 0);
  if (!FIsSquare)
    for (std::size_t i = 0; i < dither.size(); ++i) {
      int r = int(FRandom() % 32767);
      // Lifts the lower half of the range so that r lies between 16383 and 32766. The offset is
      // then about 2.5% to 5% of the amplitude, with its sign alternating from sample to sample.
      if (r * 2 < 32767) r += 16383;
      const int s = i % 2 == 0 ? 1 : -1;
      dither[i] = int(floorDiv(s * double(FMaxAmplitude) * 0.05 * r / 32767));
    }
  FWav0Pos = make(FBitDur, false, 1, dither);
  FWav0Neg = make(FBitDur, false, -1, dither);
  FWav1Pos = make(FBitDur, true, 1, dither);
  FWav1Neg = make(FBitDur, true, -1, dither);
  FWav0PosEx = make(FBitDur + 1, false, 1, dither);
  FWav0NegEx = make(FBitDur + 1, false, -1, dither);
  FWav1PosEx = make(FBitDur + 1, true, 1, dither);
  FWav1NegEx = make(FBitDur + 1, true, -1, dither);
}

tagDVD_TIMECODE TLTCGen::timeCodeOfCount(std::int64_t n, const tagDVD_TIMECODE& TimeOffset, bool DropFrame) const {
  const std::int64_t fps = FFPS;
  // The start counts first, as frames from midnight: drop-frame numbers are those of the whole
  // count, not of the segment (a run from 00:00:58 must skip 00:01:00:00).
  const std::int64_t startMinutes = std::int64_t(TimeOffset.Hours10 * 10 + TimeOffset.Hours1) * 60 + TimeOffset.Minutes10 * 10 + TimeOffset.Minutes1;
  std::int64_t start = startMinutes * 60 * fps + std::int64_t(TimeOffset.Seconds10 * 10 + TimeOffset.Seconds1) * fps + TimeOffset.Frames10 * 10 +
                       TimeOffset.Frames1;
  // Turns the label into a true frame count: two numbers are skipped in every minute except each
  // tenth one.
  if (DropFrame) start -= 2 * (startMinutes - startMinutes / 10);
  n += start;
  if (DropFrame) {
    // At 30 frames a second a drop-frame hour has 108000 - 2 * 54 = 107892 frames, on average
    // 1798.2 a minute. The quotient estimates the minutes passed, and two numbers are added back
    // for each one that skips.
    const std::int64_t m = floorDiv(double(n % 107892) / 1798.2), h = n / 107892;
    const std::int64_t u = h * 60 + m;
    n += 2 * (u - u / 10);
    const std::int64_t f = n % fps, s = (n % (fps * 60)) / fps, mi = (n % (fps * 3600)) / (fps * 60);
    // The average minute is shorter than a first minute of 1800 frames, so the estimate can run
    // ahead. Frame 1799 gives minute 1 and becomes 1801, a skipped label; taking the 2 off again
    // yields 00:00:59:29. Frame 1800 becomes 1802, which is 00:01:00:02.
    if ((f == 0 || f == 1) && s == 0 && mi % 10 != 0) n -= 2;
  }
  const std::int64_t frames = n % fps, seconds = (n % (fps * 60)) / fps, minutes = (n % (fps * 3600)) / (fps * 60);
  const std::int64_t hours = (n / (fps * 3600)) % 24;
  tagDVD_TIMECODE t = TimeOffset;
  t.Frames10 = std::uint8_t(frames / 10);
  t.Frames1 = std::uint8_t(frames % 10);
  t.Seconds10 = std::uint8_t(seconds / 10);
  t.Seconds1 = std::uint8_t(seconds % 10);
  t.Minutes10 = std::uint8_t(minutes / 10);
  t.Minutes1 = std::uint8_t(minutes % 10);
  t.Hours10 = std::uint8_t(hours / 10);
  t.Hours1 = std::uint8_t(hours % 10);
  return t;
}

std::uint32_t TLTCGen::LTC_SampleNum_to_BCD(std::uint64_t SampleNum, int SampleRate, tagDVD_TIMECODE& TimePos,
                                            const tagDVD_TIMECODE& TimeOffset, bool DropFrame) const {
  const std::int64_t n = std::llrint(double(std::uint64_t(FFPS) * SampleNum) / double(std::max(1, SampleRate)));
  // The computed time code carries the frame rate code of TimeOffset, so the caller's own is kept
  // and put back.
  const std::uint8_t code = TimePos.FrameRateCode;
  TimePos = timeCodeOfCount(n, TimeOffset, DropFrame);
  TimePos.FrameRateCode = code;
  return 0;
}

// Frames are FFrameDur samples long: the frame holding a sample is its index, which stays exact
// where the frame rate does not divide the sample rate (24 fps at 44.1 kHz).
tagDVD_TIMECODE TLTCGen::FrameTimeCode(std::uint64_t frame) const { return timeCodeOfCount(std::int64_t(frame), FDVDTimeCodeStart, FIsDropFrame); }

void TLTCGen::buildBlock(const tagDVD_TIMECODE& tc) {
  // Clears the 64 data bits only; the sync word behind them stays.
  std::memset(FSmpte_Block, 0, 8);
  // Ors a value in lowest bit first, the order in which encode sends the bits. It can only set
  // bits, hence the clearing above.
  const auto put = [&](int bit, int value, int width) {
    for (int i = 0; i < width; ++i)
      if ((value >> i) & 1) FSmpte_Block[(bit + i) / 8] |= std::uint8_t(1 << ((bit + i) % 8));
  };
  put(0, tc.Frames1, 4);
  put(8, tc.Frames10, 2);
  if (FIsDropFrame) put(10, 1, 1);
  put(16, tc.Seconds1, 4);
  put(24, tc.Seconds10, 3);
  put(32, tc.Minutes1, 4);
  put(40, tc.Minutes10, 3);
  put(48, tc.Hours1, 4);
  put(56, tc.Hours10, 2);
  int ones = 0;
  for (int b = 0; b < 80; ++b) ones += (FSmpte_Block[b / 8] >> (b % 8)) & 1;
  // The sync word alone has 13 ones, so 00:00:00:00 without the drop-frame flag gets this bit set
  // to make 14. With 80 edges and an even number of ones, the sign flips an even number of times
  // and every whole frame starts at the same polarity.
  if (ones % 2) FSmpte_Block[PolarityBit() / 8] ^= std::uint8_t(1 << (PolarityBit() % 8));
}

std::uint32_t TLTCGen::encode(std::int16_t* Sample, std::uint64_t sampleStart, std::uint32_t numSamples, bool plainSquare) {
  // A frame length of 0, as before Init or with a sample rate below the frame rate, would divide
  // by zero below.
  if (!Sample || numSamples == 0 || FFrameDur <= 0) return 0;
  const std::uint64_t frameValues = std::uint64_t(FFrameDur) * FChannelCount;
  // numSamples counts values over all channels, while sampleStart counts per channel. In mono at
  // 1764 samples a frame, 3000 values from sample 2000 start at bit 0 of frame 1 and end 1236
  // values into frame 2.
  const std::uint64_t frames = std::max<std::uint64_t>(1, (numSamples + frameValues - 1) / frameValues);
  const std::uint64_t first = sampleStart / std::uint64_t(FFrameDur);
  std::uint32_t written = 0;
  for (std::uint64_t f = 0; f < frames && written < numSamples; ++f) {
    FDVDTimeCode = FrameTimeCode(first + f);
    buildBlock(FDVDTimeCode);
    for (int b = 0; b < 80 && written < numSamples; ++b) {
      const bool one = (FSmpte_Block[b / 8] >> (b % 8)) & 1;
      FMaxAmplitude = -FMaxAmplitude;  // every bit starts with an edge
      const bool positive = FMaxAmplitude > 0;
      const bool longer = FLongBits[std::size_t(b)];
      const int length = FBitDur + (longer ? 1 : 0);
      std::vector<std::int16_t> square;
      const std::vector<std::int16_t>* t;
      if (plainSquare) {
        const int level = int(std::floor(FAmplify * 32767));
        square.resize(std::size_t(length) * FChannelCount);
        for (int i = 0; i < length; ++i) {
          const bool flipped = one && i >= length / 2;
          const int v = (positive != flipped) ? level : -level;
          for (int c = 0; c < FChannelCount; ++c) square[std::size_t(i) * FChannelCount + c] = std::int16_t(v);
        }
        t = &square;
      } else if (one) {
        t = longer ? (positive ? &FWav1PosEx : &FWav1NegEx) : (positive ? &FWav1Pos : &FWav1Neg);
      } else {
        t = longer ? (positive ? &FWav0PosEx : &FWav0NegEx) : (positive ? &FWav0Pos : &FWav0Neg);
      }
      // The last template is cut where the buffer ends. The sign has moved on regardless, so a
      // call that stops inside a frame can leave the next one starting at the other polarity.
      const std::uint32_t n = std::min<std::uint32_t>(std::uint32_t(t->size()), numSamples - written);
      std::memcpy(Sample + written, t->data(), std::size_t(n) * sizeof(std::int16_t));
      written += n;
      if (one) FMaxAmplitude = -FMaxAmplitude;  // a one ends at the opposite level
    }
  }
  return written;
}

std::uint32_t TLTCGen::Generate3(std::int16_t* Sample, std::uint64_t sampleStart, std::uint32_t numSamples) {
  return encode(Sample, sampleStart, numSamples, false);
}

std::uint32_t TLTCGen::Generate(std::int16_t* Sample, std::uint64_t sampleStart, std::uint32_t numSamples) {
  return encode(Sample, sampleStart, numSamples, true);
}

std::vector<std::int16_t> TLTCGen::GenerateFrames(std::uint64_t firstFrame, std::uint64_t count) {
  const std::size_t frameValues = std::size_t(FFrameDur) * std::size_t(FChannelCount);
  std::vector<std::int16_t> out(std::size_t(count) * frameValues);
  std::size_t at = 0;
  // Each call covers exactly one frame, starting on its boundary, so the numbering is exact and
  // the sign returns to where it was.
  for (std::uint64_t k = 0; k < count; ++k)
    at += encode(out.data() + at, (firstFrame + k) * std::uint64_t(FFrameDur), std::uint32_t(frameValues), false);
  out.resize(at);
  return out;
}

std::vector<std::int16_t> TLTCGen::GenerateSegment(const TCycleTimeCode& segment) {
  const TFlavorInfo f = FlavorInfo(segment.Flavor);
  const double amplify = segment.Amplify > 1 ? 1.0 : segment.Amplify <= 0 ? 0.1 : segment.Amplify;
  // Init restarts numbering and polarity, so segments made this way are independent of each other,
  // unlike successive GenerateFrames calls.
  Init(TimeCodeFromText(segment.StartTime), segment.SampleRate, segment.ChannelCount, f.fps, f.dropFrame, amplify, f.square);
  return GenerateFrames(0, std::uint64_t(std::max(0, segment.RecordTime)) * std::uint64_t(f.fps));
}

bool WriteTimeCodeWave(const QString& fileName, const std::vector<std::int16_t>& samples, int sampleRate, int channels) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // The samples are 16-bit whatever depth was asked for: the header says so.
  TAudioFormat fmt;
  fmt.rate = std::uint32_t(sampleRate);
  fmt.channels = std::uint16_t(channels);
  fmt.bits = 16;
  const QByteArray header = PcmWaveHeader(fmt, samples.size() * 2);
  // 16-bit little-endian samples, as the host keeps them.
  const QByteArray data(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
  return file.write(header) == header.size() && file.write(data) == data.size();
}

bool TLTCGen::TimeCodeGenerate(const QString& FileName, const QString& StartTime, int RecordTime, double Amplify, TFlavor Flavor,
                               int SampleRate, int, int ChannelCount) {
  TCycleTimeCode segment;
  segment.StartTime = StartTime;
  segment.RecordTime = RecordTime;
  segment.Amplify = Amplify;
  segment.Flavor = Flavor;
  segment.SampleRate = SampleRate;
  segment.ChannelCount = ChannelCount;
  const std::vector<std::int16_t> samples = GenerateSegment(segment);
  // Uses the rate and channel count as Init limited them, so the header matches the samples: a
  // request for 6 channels yields and declares 2.
  return WriteTimeCodeWave(FileName, samples, FSampleRate, FChannelCount);
}
