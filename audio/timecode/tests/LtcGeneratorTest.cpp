/*
 * Reads the generated time code back from its sound and compares it with time codes counted
 * independently. Two readers are used: decodeLtc, which also tells at which sample a frame starts,
 * and libltc's decoder. WAVE files go through readWav first. The order checks compare each frame
 * with what following makes of the frame before it, so they need no table of expected codes. The
 * player test sends the sound output into a WAVE file through environment variables and then reads
 * it the same way.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include "audio/timecode/LtcGenerator.h"
#include "audio/timecode/LtcPlayer.h"
#include <ltc.h>

namespace {
// evenOnes is a measurement only when decodeLtc filled it in; the other tests put true there and
// do not check it.
struct TFrame {
  int hours, minutes, seconds, frames;
  bool dropFlag, evenOnes;
  std::int64_t at;  // sample where the frame starts
};

// A biphase-mark reader: edges at every bit boundary, one more inside a one.
std::vector<TFrame> decodeLtc(const std::vector<std::int16_t>& s, int bitDur) {
  std::vector<std::int64_t> edges{0};  // the signal starts with an edge
  // Only the sign counts, so level and dither cannot move an edge as long as they leave the sign
  // alone. Zero counts as positive.
  for (std::size_t i = 1; i < s.size(); ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) edges.push_back(std::int64_t(i));
  std::vector<int> bits;
  std::vector<std::int64_t> starts;
  // Steps from bit start to bit start: a zero uses up one interval, a one uses two. An edge
  // without a successor ends the walk.
  for (std::size_t e = 0; e + 1 < edges.size();) {
    const std::int64_t d = edges[e + 1] - edges[e];
    starts.push_back(edges[e]);
    // An interval longer than three quarters of a bit is a whole bit without an inner edge, a
    // zero. With bitDur 22 the border is 16.5 samples: 22 or 23 samples make a zero, 11 or 12 are
    // the first half of a one.
    if (d * 4 > bitDur * 3) {
      bits.push_back(0);
      e += 1;
    } else {
      bits.push_back(1);
      e += 2;
    }
  }
  // Bits 64 to 79 of a frame in the order they are sent: the bytes 0xFC and 0xBF, lowest bit
  // first.
  static const int sync[16] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
  std::vector<TFrame> frames;
  // The sync word closes a frame, so a match is of use only with 64 data bits in front of it.
  for (std::size_t i = 64; i + 16 <= bits.size(); ++i) {
    if (!std::equal(std::begin(sync), std::end(sync), bits.begin() + std::ptrdiff_t(i))) continue;
    // Reads a binary-coded digit, lowest bit first, counted from the frame's start. For 59
    // minutes, bits 32 to 35 are 1, 0, 0, 1 (9) and bits 40 to 42 are 1, 0, 1 (5).
    const auto field = [&](int from, int width) {
      int v = 0;
      for (int k = 0; k < width; ++k) v |= bits[i - 64 + std::size_t(from + k)] << k;
      return v;
    };
    // The parity covers all 80 bits, sync word included; the polarity bit is there to make this
    // total even.
    int ones = 0;
    for (int k = 0; k < 80; ++k) ones += bits[i - 64 + std::size_t(k)];
    frames.push_back({field(56, 2) * 10 + field(48, 4), field(40, 3) * 10 + field(32, 4), field(24, 3) * 10 + field(16, 4),
                      field(8, 2) * 10 + field(0, 4), field(10, 1) == 1, ones % 2 == 0, starts[i - 64]});
  }
  return frames;
}

// Expects a plain 44-byte header and takes everything behind it as 16-bit samples. A file that is
// missing, too short or not RIFF gives an empty result and leaves the three outputs as they were,
// so the callers' size checks catch it.
std::vector<std::int16_t> readWav(const QString& file, int& channels, int& rate, int& bits) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = f.readAll();
  if (all.size() < 44 || !all.startsWith("RIFF")) return {};
  const auto le = [&](int at, int n) {
    std::uint32_t v = 0;
    // The byte passes through an unsigned type first: where char is signed, a value from 0x80 up
    // would otherwise set all the higher bits too.
    for (int b = 0; b < n; ++b) v |= std::uint32_t(std::uint8_t(all[at + b])) << (8 * b);
    return v;
  };
  channels = int(le(22, 2));
  rate = int(le(24, 4));
  bits = int(le(34, 2));
  // Both sizes in the header must agree with the file: the RIFF size leaves out the first 8 bytes,
  // the data size the whole 44-byte header.
  EXPECT_EQ(le(4, 4), std::uint32_t(all.size() - 8));
  EXPECT_EQ(le(40, 4), std::uint32_t(all.size() - 44));
  std::vector<std::int16_t> s(std::size_t(all.size() - 44) / 2);
  std::memcpy(s.data(), all.constData() + 44, s.size() * 2);
  return s;
}

// The frame after tc at fps, with drop-frame numbering (frames 0 and 1 skipped at the start of
// every minute but each tenth).
TFrame following(TFrame tc, int fps, bool drop) {
  // With drop set, 00:00:59:29 becomes 00:01:00:02, but 00:09:59:29 becomes 00:10:00:00. Flag,
  // parity and position are carried over from tc unchanged, so only the four numbers of the result
  // are worth comparing.
  if (++tc.frames == fps) {
    tc.frames = 0;
    if (++tc.seconds == 60) {
      tc.seconds = 0;
      if (++tc.minutes == 60) {
        tc.minutes = 0;
        tc.hours = (tc.hours + 1) % 24;
      }
      if (drop && tc.minutes % 10 != 0) tc.frames = 2;
    }
  }
  return tc;
}
}  // namespace

TEST(LtcGenerator, FrameAndBitLengthsAndLevels) {
  // Frame and bit lengths are whole samples, and extra is what 80 bits leave over: 44100 / 24 is
  // 1837.5, cut to 1837, which is 80 * 22 + 77.
  const struct {
    int rate, fps, frame, bit, extra;
  } cases[] = {{44100, 25, 1764, 22, 4}, {44100, 30, 1470, 18, 30}, {44100, 24, 1837, 22, 77}, {48000, 25, 1920, 24, 0}};
  for (const auto& c : cases) {
    TLTCGen g;
    g.Init({}, c.rate, 1, c.fps, false, 0.7, false);
    EXPECT_EQ(g.FrameDur(), c.frame);
    EXPECT_EQ(g.BitDur(), c.bit);
    EXPECT_EQ(g.ExtraSamples(), c.extra);
    int total = 0;
    // The left-over samples go out as one more sample on some of the bits. At 44100 Hz and 25 fps
    // these are bits 0 to 3: 4 * 23 + 76 * 22 = 1764.
    for (int b = 0; b < 80; ++b) total += g.BitDur() + (g.LongBit(b) ? 1 : 0);
    EXPECT_EQ(total, c.frame) << c.rate << ' ' << c.fps;  // every frame its full length
    // 0.7 of 32767 is 22936.9, cut to a whole number.
    EXPECT_EQ(g.Amplitude(), 22936);
  }
  TLTCGen g;
  g.Init({}, 44100, 1, 25, false, 0.7, false);
  for (int b = 0; b < 4; ++b) EXPECT_TRUE(g.LongBit(b));
  EXPECT_FALSE(g.LongBit(4));
  std::vector<std::int16_t> frame(1764);
  ASSERT_EQ(g.Generate3(frame.data(), 0, 1764), 1764u);
  const std::uint8_t* block = g.SmpteBlock();
  EXPECT_EQ(block[8], 0xFC);
  EXPECT_EQ(block[9], 0xBF);
  // 00:00:00:00; the sync word's thirteen ones make the polarity bit (59 at 25 fps) a one.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(block[i], 0) << i;
  // Byte 7 carries bits 56 to 63, lowest first, so 0x08 is bit 59.
  EXPECT_EQ(block[7], 0x08);
  // At 30 fps the polarity bit has another place, so byte 3 must have it and byte 7 must not. The
  // 1470 samples fit into the buffer of 1764.
  TLTCGen thirty;
  thirty.Init({}, 44100, 1, 30, false, 0.7, false);
  ASSERT_EQ(thirty.Generate3(frame.data(), 0, 1470), 1470u);
  EXPECT_EQ(thirty.SmpteBlock()[3], 0x08);  // bit 27
  EXPECT_EQ(thirty.SmpteBlock()[7], 0x00);
  // The buffer now holds the 30 fps frame and behind it the rest of the 25 fps one, both made at
  // the same level. The peak may reach 22936 + 1146 = 24082.
  int peak = 0;
  for (std::int16_t v : frame) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GE(peak, 22936);
  EXPECT_LE(peak, 22936 + 22936 / 20);  // the dither stays within 5 %
}

TEST(LtcGenerator, SegmentsOfACycle) {
  // The last segment takes the remainder, and an exact multiple must not leave an empty segment
  // behind: 31 seconds make four segments, 30 make three.
  const struct {
    int duration;
    std::vector<int> lengths;
  } cases[] = {{31, {10, 10, 10, 1}}, {30, {10, 10, 10}}, {4, {4}}};
  for (const auto& c : cases) {
    const std::vector<TCycleTimeCode> plan = PlanCycles(QStringLiteral("01:59:55"), c.duration, 10);
    ASSERT_EQ(plan.size(), c.lengths.size()) << c.duration;
    for (std::size_t i = 0; i < plan.size(); ++i) EXPECT_EQ(plan[i].RecordTime, c.lengths[i]);
    EXPECT_EQ(plan[0].StartTime, QStringLiteral("01:59:55"));
    if (plan.size() > 1) {
      // The first segment keeps the text it was given, while a later start is calculated and has a
      // frames field as well.
      EXPECT_EQ(plan[1].StartTime, QStringLiteral("02:00:05:00"));
      EXPECT_EQ(plan[1].FileName, QStringLiteral("tmpCycleFile2.wav"));
    }
  }
}

TEST(LtcGenerator, EveryFrameReadsBackInOrder) {
  QTemporaryDir dir;
  // The starts put a carry inside the few seconds: midnight, a minute that skips two numbers
  // (00:00:58 with drop-frame), a tenth minute that does not (00:09:58), and a minute change
  // without drop-frame.
  const struct {
    TFlavor flavor;
    int rate;
    const char* start;
    int seconds;
  } cases[] = {{fr24, 44100, "10:20:30", 3}, {fr25, 44100, "00:00:00", 3}, {fr25, 48000, "23:59:58", 4},
               {fr30, 48000, "00:09:59", 3}, {fr29df, 44100, "00:00:58", 4}, {fr29df, 48000, "00:09:58", 4},
               {fr29ndf, 44100, "00:01:58", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flavour " << c.flavor << " at " << c.rate << " from " << c.start);
    const QString file = dir.filePath(QStringLiteral("ltc.wav"));
    TLTCGen g;
    ASSERT_TRUE(g.TimeCodeGenerate(file, QLatin1String(c.start), c.seconds, 0.7, c.flavor, c.rate, 24, 1));
    int channels = 0, rate = 0, bits = 0;
    const std::vector<std::int16_t> s = readWav(file, channels, rate, bits);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(bits, 16);
    const TFlavorInfo info = FlavorInfo(c.flavor);
    // The frame length is cut to whole samples before it is multiplied: 3 seconds at 24 fps and
    // 44100 Hz are 72 * 1837 = 132264 samples, not 132300.
    ASSERT_EQ(s.size(), std::size_t(c.seconds) * info.fps * std::size_t(c.rate / info.fps));
    const std::vector<TFrame> frames = decodeLtc(s, g.BitDur());
    // The last frame has no following edge to close its last bit: all but it are read.
    ASSERT_GE(frames.size(), std::size_t(c.seconds * info.fps - 1));
    const tagDVD_TIMECODE start = TimeCodeFromText(QLatin1String(c.start));
    EXPECT_EQ(frames[0].hours, start.Hours10 * 10 + start.Hours1);
    EXPECT_EQ(frames[0].minutes, start.Minutes10 * 10 + start.Minutes1);
    EXPECT_EQ(frames[0].seconds, start.Seconds10 * 10 + start.Seconds1);
    EXPECT_EQ(frames[0].frames, 0);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_TRUE(frames[i].evenOnes) << i;
      EXPECT_EQ(frames[i].dropFlag, info.dropFrame) << i;
      // Positions must match exactly; one sample too many or too few would shift every frame after
      // it.
      EXPECT_EQ(frames[i].at, std::int64_t(i) * (c.rate / info.fps)) << i;
      if (i == 0) continue;
      const TFrame want = following(frames[i - 1], info.fps, info.dropFrame);
      EXPECT_EQ((std::vector<int>{frames[i].hours, frames[i].minutes, frames[i].seconds, frames[i].frames}),
                (std::vector<int>{want.hours, want.minutes, want.seconds, want.frames}))
          << i;
    }
  }
}

// Played in one-second segments through the sound output (the WAVE sink), from memory and from
// segment files: the code runs on across the segments without a gap or a repeat.
TEST(LtcGenerator, PlayedSegmentsJoinWithoutAGap) {
  QTemporaryDir dir;
  for (TPlayWave mode : {pwMem, pwFile}) {
    SCOPED_TRACE(mode == pwMem ? "memory" : "files");
    const QString out = dir.filePath(QStringLiteral("played.wav"));
    qputenv("ZUV_AUDIO_SINK", "wav");
    qputenv("ZUV_AUDIO_WAV_FILE", QFile::encodeName(out));
    {
      // The inner block ends the player's life before the WAVE file is read and the variables are
      // removed.
      TLTCPlayer player;
      const bool started = mode == pwMem ? player.PlayTimeCodeGenerate(QStringLiteral("00:00:59"), 3, 1, 1, 16, 48000, fr29df, 0.7)
                                         : player.CycleTimeCodeGenerate(QStringLiteral("00:00:59"), 3, 1, 1, 16, 48000, fr29df, 0.7);
      ASSERT_TRUE(started);
      // Has to come before the stop, which could otherwise cut the run short and leave fewer
      // samples than expected below.
      player.WaitUntilPlayed();
      player.TimecodePlayStop();
      player.TimecodePlayStop();  // idle: nothing happens
      EXPECT_FALSE(player.Playing());
    }
    qunsetenv("ZUV_AUDIO_SINK");
    qunsetenv("ZUV_AUDIO_WAV_FILE");
    int channels = 0, rate = 0, bits = 0;
    const std::vector<std::int16_t> s = readWav(out, channels, rate, bits);
    ASSERT_EQ(s.size(), std::size_t(3 * 30 * 1600));
    const std::vector<TFrame> frames = decodeLtc(s, 1600 / 80);
    ASSERT_GE(frames.size(), std::size_t(89));
    EXPECT_EQ((std::vector<int>{frames[0].minutes, frames[0].seconds, frames[0].frames}), (std::vector<int>{0, 59, 0}));
    for (std::size_t i = 1; i < frames.size(); ++i) {
      // The segment borders are the interesting places. The second segment must start at
      // 00:01:00:02, the third, 30 frames on, at 00:01:01:02.
      const TFrame want = following(frames[i - 1], 30, true);
      EXPECT_EQ((std::vector<int>{frames[i].minutes, frames[i].seconds, frames[i].frames}), (std::vector<int>{want.minutes, want.seconds, want.frames}))
          << i;
      EXPECT_EQ(frames[i].at, std::int64_t(i) * 1600) << i;
    }
  }
}

// Numbered by frame index, an hour of code runs on frame by frame, also at 24 fps on 44.1 kHz
// (1837.5 samples a frame) and with drop-frame numbers across ten-minute marks.
TEST(LtcGenerator, AnHourOfFramesNumbersOn) {
  for (const auto& [fps, drop] : {std::pair{24, false}, std::pair{30, true}, std::pair{25, false}}) {
    TLTCGen g;
    g.Init(TimeCodeFromText(QStringLiteral("00:00:00")), 44100, 1, fps, drop, 0.7, false);
    const tagDVD_TIMECODE t0 = g.FrameTimeCode(0);
    TFrame previous{t0.Hours10 * 10 + t0.Hours1, t0.Minutes10 * 10 + t0.Minutes1, t0.Seconds10 * 10 + t0.Seconds1, t0.Frames10 * 10 + t0.Frames1, drop, true, 0};
    // No sound is made here, only numbers. With drop-frame an hour uses up 108000 - 108 = 107892
    // numbers, so the last index, 107999, is already 01:00:03:17.
    for (std::uint64_t k = 1; k < std::uint64_t(fps) * 3600; ++k) {
      const tagDVD_TIMECODE t = g.FrameTimeCode(k);
      const TFrame now{t.Hours10 * 10 + t.Hours1, t.Minutes10 * 10 + t.Minutes1, t.Seconds10 * 10 + t.Seconds1, t.Frames10 * 10 + t.Frames1, drop, true, 0};
      const TFrame want = following(previous, fps, drop);
      // Ends the test at the first mismatch instead of reporting up to a hundred thousand of them.
      ASSERT_EQ((std::vector<int>{now.hours, now.minutes, now.seconds, now.frames}), (std::vector<int>{want.hours, want.minutes, want.seconds, want.frames}))
          << fps << " fps, frame " << k;
      previous = now;
    }
  }
}

// libltc's decoder reads the same frames, in order, from the files of every flavour.
TEST(LtcGenerator, LibltcReadsEveryFrame) {
  QTemporaryDir dir;
  for (const auto& [flavor, rate] : {std::pair{fr24, 48000}, std::pair{fr25, 44100}, std::pair{fr29df, 48000}, std::pair{fr30, 44100}}) {
    SCOPED_TRACE(::testing::Message() << "flavour " << flavor << " at " << rate);
    const QString file = dir.filePath(QStringLiteral("ltc.wav"));
    TLTCGen g;
    ASSERT_TRUE(g.TimeCodeGenerate(file, QStringLiteral("01:09:58"), 4, 0.7, flavor, rate, 16, 1));
    int channels = 0, r = 0, bits = 0;
    std::vector<std::int16_t> s = readWav(file, channels, r, bits);
    const TFlavorInfo info = FlavorInfo(flavor);
    // The first argument is the expected frame length in samples, the second the number of decoded
    // frames the queue can hold.
    LTCDecoder* d = ltc_decoder_create(rate / info.fps, 64);
    LTCFrameExt frame;
    std::vector<TFrame> read;
    // A block of 1024 samples is shorter than the shortest frame here (1470), and the queue is
    // emptied after each block, so it cannot overflow.
    for (std::size_t at = 0; at < s.size(); at += 1024) {
      const std::size_t n = std::min<std::size_t>(1024, s.size() - at);
      ltc_decoder_write_s16(d, s.data() + at, n, ltc_off_t(at));
      while (ltc_decoder_read(d, &frame)) {
        SMPTETimecode t{};
        ltc_frame_to_time(&t, &frame.ltc, 0);
        read.push_back({t.hours, t.mins, t.secs, t.frame, frame.ltc.dfbit != 0, true, frame.off_start});
      }
    }
    ltc_decoder_free(d);
    // Up to two frames may be missing, as the decoder has to find its footing in the signal. For
    // the same reason the first frame is checked only down to its second.
    ASSERT_GE(read.size(), std::size_t(4 * info.fps - 2));
    EXPECT_EQ((std::vector<int>{read[0].hours, read[0].minutes, read[0].seconds}), (std::vector<int>{1, 9, 58}));
    for (std::size_t i = 1; i < read.size(); ++i) {
      const TFrame want = following(read[i - 1], info.fps, info.dropFrame);
      EXPECT_EQ((std::vector<int>{read[i].hours, read[i].minutes, read[i].seconds, read[i].frames}),
                (std::vector<int>{want.hours, want.minutes, want.seconds, want.frames}))
          << i;
      EXPECT_EQ(read[i].dropFlag, info.dropFrame);
    }
  }
}
