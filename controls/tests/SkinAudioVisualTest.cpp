// The skin's sound display: the window of the block that plays now, the bars of ffmpeg's tones,
// the grouping, the gradient, the styles a click walks and the hand-over from another thread.
#include <gtest/gtest.h>
#include <QApplication>
#include <QProcess>
#include <atomic>
#include <cmath>
#include <thread>
#include "controls/SkinAudioVisual.h"
#include "controls/SkinPanel.h"
#include "controls/tests/TestApplication.h"

namespace {

// Stereo 16-bit PCM of a sine, made by ffmpeg.
QByteArray ffmpegTone(int frequency, int rate = 44100) {
  QProcess ff;
  ff.start(QStringLiteral("ffmpeg"),
           {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=0.2").arg(frequency).arg(rate), QStringLiteral("-ac"),
            QStringLiteral("2"), QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
  ff.waitForFinished(30000);
  return ff.readAllStandardOutput();
}

struct TVisualFixture {
  TSkinPanel panel;
  TSkinAudioVisual* visual;
  TFastDIB dib;
  explicit TVisualFixture(int width = 80, int height = 60) {
    panel.SetBounds(0, 0, 200, 100);
    visual = new TSkinAudioVisual(&panel);
    visual->SetBounds(0, 0, width, height);
    visual->PeakVisual = false;
    dib.SetSize(200, 100);
  }
  // One block in, one timer step, one drawing onto black.
  void play(const QByteArray& pcm, int bps = 16, int nch = 2, int rate = 44100) {
    visual->SetActive(true);
    visual->TimerStep(TSkinAudioVisual::Now());  // the control reports itself shown
    visual->UpdateSoundData(pcm.constData(), int(pcm.size()), bps, nch, rate, false);
    visual->TimerStep(TSkinAudioVisual::Now());
    dib.FillRect(0, 0, dib.Width(), dib.Height(), 0);
    visual->DrawTo(dib);
  }
  int columnHeight(int x) const {
    int h = 0;
    for (int y = 0; y < dib.Height(); ++y) h += (dib.GetPixel(x, y) & ColourKeyMask) != 0;
    return h;
  }
};

TEST(SkinAudioVisual, TheWindowIsTheFramesThatPlayNow) {
  // 400 ms after a 16-bit stereo block at 44.1 kHz arrived: 44 * 50 * 16 * 2 bytes in.
  EXPECT_EQ(TSkinAudioVisual::AnalysisOffset(400, 44100, 16, 2, 80000), 70400);
  // ... but never past the last 512 frames of the block.
  EXPECT_EQ(TSkinAudioVisual::AnalysisOffset(400, 44100, 16, 2, 65536), 65536 - 2048);
  // A block shorter than the window starts at its beginning; whole frames only.
  EXPECT_EQ(TSkinAudioVisual::AnalysisOffset(400, 44100, 16, 2, 1000), 0);
  EXPECT_EQ(TSkinAudioVisual::AnalysisOffset(8, 48000, 24, 6, 1 << 20) % 18, 0);
}

TEST(SkinAudioVisual, RefreshTimeBounds) {
  ensureApplication();
  TSkinPanel panel;
  auto* v = new TSkinAudioVisual(&panel);
  EXPECT_EQ(v->TimerInterval(), 50);
  for (auto [set, interval] : {std::pair{3, 5}, {0, 50}, {1, 5}, {120, 120}, {6, 6}}) {
    v->SetRefreshTime(set);
    EXPECT_EQ(v->TimerInterval(), interval) << set;
  }
}

TEST(SkinAudioVisual, TheTimerRunsOnlyWhileTheDisplayIsOn) {
  ensureApplication();
  TSkinPanel panel;
  auto* v = new TSkinAudioVisual(&panel);
  EXPECT_FALSE(v->TimerRunning());
  // Switched on by the streaming thread: the GUI thread starts the timer.
  std::thread([v] { v->SetActive(true); }).join();
  QCoreApplication::processEvents();
  EXPECT_TRUE(v->TimerRunning());
  std::thread([v] { v->SetActive(false); }).join();
  QCoreApplication::processEvents();
  EXPECT_FALSE(v->TimerRunning());
}

TEST(SkinAudioVisual, FifteenBarsOfEighteenValuesIn80Pixels) {
  ensureApplication();
  TVisualFixture f;
  // Noise fills every bin, so every bar stands.
  QByteArray noise(4096 * 4, Qt::Uninitialized);
  std::uint32_t seed = 1;
  for (qsizetype i = 0; i + 1 < noise.size(); i += 2) {
    seed = seed * 1664525u + 1013904223u;
    const std::int16_t s = std::int16_t(seed >> 16);
    std::memcpy(noise.data() + i, &s, 2);
  }
  f.play(noise);
  for (int n = 0; n < 15; ++n) {
    for (int x = n * 4; x < n * 4 + 3; ++x) EXPECT_GT(f.columnHeight(x), 0) << "bar " << n;
    EXPECT_EQ(f.columnHeight(n * 4 + 3), 0) << "gap after bar " << n;
  }
  for (int x = 60; x < 80; ++x) EXPECT_EQ(f.columnHeight(x), 0) << x;
}

TEST(SkinAudioVisual, TheTallestBarFollowsTheTone) {
  ensureApplication();
  // 512 points at 44.1 kHz: 86 Hz a value, 18 values a bar.
  for (auto [frequency, group] : {std::pair{440, 0}, {2369, 1}, {5469, 3}, {10120, 6}}) {
    TVisualFixture f;
    const QByteArray pcm = ffmpegTone(frequency);
    ASSERT_GE(pcm.size(), 8192) << "ffmpeg made no tone";
    f.play(pcm);
    int tallest = -1, best = 0;
    for (int n = 0; n < 15; ++n)
      if (f.columnHeight(n * 4) > best) best = f.columnHeight(n * 4), tallest = n;
    EXPECT_EQ(tallest, group) << frequency << " Hz";
    EXPECT_EQ(best, 59) << "the loudest bar is scaled to the full height";
  }
}

TEST(SkinAudioVisual, GradientRowsAndLineDivide) {
  ensureApplication();
  TSkinPanel panel;
  auto* v = new TSkinAudioVisual(&panel);
  v->SetBounds(0, 0, 40, 100);
  v->LineDivide = 2;
  // Red at the top, green at the bottom (the defaults); the loader rebuilds once all keys are in.
  v->BuildBarGradient();
  const TFastDIB& bar = v->BarBmp();
  ASSERT_EQ(bar.Width(), 3);
  ASSERT_EQ(bar.Height(), 100);
  for (int y = 0; y < 100; ++y) {
    const std::uint32_t p = bar.GetPixel(1, y) & ColourKeyMask;
    if (y % 2) {
      EXPECT_EQ(p, 0x010101u) << y;
    } else {
      EXPECT_EQ(p, (std::uint32_t(255 - 255 * (y + 1) / 100) << 16) | (std::uint32_t(255 * (y + 1) / 100) << 8)) << y;
    }
  }
}

TEST(SkinAudioVisual, ClicksWalkTheStylesUpToSix) {
  ensureApplication();
  TSkinPanel panel;
  auto* v = new TSkinAudioVisual(&panel);
  v->SetVisType(5);
  const std::vector<int> expected{6, 0, 1};
  for (int want : expected) {
    v->MouseDown(mbLeft, {}, 1, 1);
    EXPECT_EQ(v->VisType(), want);
  }
  v->MouseDown(mbRight, {}, 1, 1);
  EXPECT_EQ(v->VisType(), 1);
  v->SetVisType(7);
  v->MouseDown(mbLeft, {}, 1, 1);
  EXPECT_EQ(v->VisType(), 7);
}

TEST(SkinAudioVisual, OffOrBlankDrawsNothingAndSwitchingClearsTheBlock) {
  ensureApplication();
  TVisualFixture f;
  const QByteArray pcm = ffmpegTone(1000);
  f.play(pcm);
  EXPECT_GT(f.columnHeight(0) + f.columnHeight(4) + f.columnHeight(8) + f.columnHeight(12), 0);
  f.visual->SetVisType(6);
  f.dib.FillRect(0, 0, 200, 100, 0);
  f.visual->DrawTo(f.dib);
  for (int x = 0; x < 80; ++x) ASSERT_EQ(f.columnHeight(x), 0);
  // Off and on again: the block is silence until the next one arrives.
  f.visual->SetVisType(4);
  f.visual->SetActive(false);
  f.visual->SetActive(true);
  f.visual->TimerStep(TSkinAudioVisual::Now());
  f.dib.FillRect(0, 0, 200, 100, 0);
  f.visual->DrawTo(f.dib);
  for (int x = 0; x < 79; ++x) EXPECT_EQ(f.columnHeight(x), 1) << "the flat line at " << x;
}

TEST(SkinAudioVisual, TheStreamingThreadHandsBlocksOverWhileTheTimerAnalyses) {
  ensureApplication();
  TVisualFixture f;
  const QByteArray a = ffmpegTone(440), b = ffmpegTone(5469, 48000);
  f.play(a);
  std::atomic<bool> stop{false};
  std::thread feeder([&] {
    for (int i = 0; !stop; ++i) {
      const QByteArray& block = i % 2 ? a : b;
      // Different formats each time: the timer must never mix one block's bytes with another's.
      f.visual->SetActive(true);
      f.visual->UpdateSoundData(block.constData(), int(block.size()), i % 3 ? 16 : 32, i % 3 ? 2 : 1, 44100, false);
    }
  });
  for (int i = 0; i < 300; ++i) {
    f.visual->TimerStep(TSkinAudioVisual::Now());
    f.visual->DrawTo(f.dib);
  }
  stop = true;
  feeder.join();
}

}  // namespace
