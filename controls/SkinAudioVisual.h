#pragma once
// The skin's sound display: spectrum bars with falling peaks, an oscilloscope, or a level meter
// made of skin pictures. The streaming thread hands each played block over (UpdateSoundData); a
// timer of the control picks the 512 frames that play now, analyses them and repaints.
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>
#include "audio/visual/Spectrum.h"
#include "audio/visual/Waveform.h"
#include "controls/BaseSkin.h"
#include "foundation/misc/ZuvMisc.h"

class QTimer;

class TSkinAudioVisual : public TBaseSkinControl {
 public:
  static constexpr int WaveBufferSize = 65536;
  static constexpr int AnalysisFrames = 512;
  static constexpr int Bins = 257;

  explicit TSkinAudioVisual(TWinControl* aOwner);
  ~TSkinAudioVisual() override;

  // On the streaming thread: copies the block (at most 64 KiB) for the timer.
  void UpdateSoundData(const void* p, int len, int bps, int nch, int srate, bool isfloat);

  bool Active() const { return FActive; }
  // Clears the block, so the display starts from silence; may run on the streaming thread.
  void SetActive(bool value);
  int RefreshTime() const { return FRefreshTime; }
  void SetRefreshTime(int value);
  int TimerInterval() const;
  bool TimerRunning() const;
  int BarWidth() const { return FBarWidth; }
  void SetBarWidth(int value);
  int BarDistance() const { return FBarDistance; }
  void SetBarDistance(int value);
  TColor BarStartColor() const { return FBarStartColor; }
  void SetBarStartColor(TColor value);
  TColor BarEndColor() const { return FBarEndColor; }
  void SetBarEndColor(TColor value);
  int VisType() const { return FVisType; }
  void SetVisType(int value) { FVisType = value; }
  TFastDIB& LeftImage() { return FLeftImage; }
  TFastDIB& RightImage() { return FRightImage; }
  const TFastDIB& BarBmp() const { return FBarBmp; }

  TColor BackColor = 0, OscColor = 0xFFFFFF, PeakColor = 0xFFFFFF;
  bool PeakVisual = true, VertImage = false, UseIncMode = false;
  int PeakFallDistance = 2, PeakHeight = 2, LineDivide = 1, ImageCount = 0;
  std::uint32_t PeakFallTime = 1000;

  // The block's byte offset of the frames that play e milliseconds after it arrived.
  static std::int64_t AnalysisOffset(std::uint32_t e, int srate, int bps, int nch, int validLen);
  // One timer step at tick count now (milliseconds).
  void TimerStep(std::uint32_t now);
  void TimerStep();
  // Rebuilds the bar gradient at the control's height (the setters and a resize do it).
  void BuildBarGradient();
  void DrawTo(TFastDIB& Dib) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Resize() override;

  const TDCSpectrum& Spectrum() const { return FSpectrum; }

  // The clock of the peaks and of the block's age; tests set their own.
  static std::uint32_t Now();

 private:
  void drawBars(TFastDIB& Dib, std::uint32_t now);
  void drawScope(TFastDIB& Dib);
  void drawMeters(TFastDIB& Dib);
  int channelLevel(int ch) const;

  TDCSpectrum FSpectrum;
  TDCWaveform FWaveform;
  // The hand-over from the streaming thread: the block and its format under one lock.
  std::mutex FBlockLock;
  std::uint32_t FOldTime = 0;
  std::vector<std::uint8_t> FWaveBuffer;
  int FBPS = 0, FNch = 0, FSRate = 44100, FValidLen = 0;
  bool FIsFloat = false;
  // The timer's copy of the frames it analyses.
  std::vector<std::uint8_t> FWindow;
  // Format of the block analysed last: the drawing's preconditions.
  int FDrawBPS = 0, FDrawNch = 0;

  TFastDIB FBarBmp;
  TFastDIB FLeftImage, FRightImage;
  int FBarWidth = 3, FBarDistance = 1, FVisType = 0, FRefreshTime = 50;
  TColor FBarEndColor = 0x00FF00, FBarStartColor = 0x0000FF;
  std::vector<int> FPeakValue, FMaxValue;
  std::vector<std::uint32_t> FPeakTime;
  std::atomic<bool> FActive{false};
  // Shown and inside its size limits, as the GUI thread saw it last: only then is sound copied.
  std::atomic<bool> FAcceptsSound{false};
  std::unique_ptr<QTimer> FTimer;
};
