#pragma once
// The built-in visualisation effect: 44 frequency bars with falling peaks over a gridded
// gradient, and the two waveforms as lines, each frame blended onto the last one's fading trail.
#include <array>
#include <atomic>
#include <memory>
#include "audio/visual/WmpEffects.h"
#include "foundation/graphics/FastDIB.h"
#include "platform/com/ComObject.h"

// One band's bar and peak from frame to frame.
struct TVisBand {
  float Peak = 0, PeakFallOff = 0;
  int PeakWait = 0, Bar = 0;
  // The band's new height s: the bar height and the peak height to draw (before EvenUp).
  void Step(int s, int falloff, int& bar, float& peak);
};

// v made even and raised by two.
inline int EvenUp(int v) { return v - v % 2 + 2; }

class TWinMediaVis : public TComObject<TBCUnknown, IWMPEffects> {
 public:
  TWinMediaVis(int width, int height);

  HRESULT Render(TTimedLevel* levels, HDC dc, RECT* rect) override;
  HRESULT MediaInfo(LONG, LONG, BSTR) override { return S_OK; }
  HRESULT GetCapabilities(DWORD* capabilities) override;
  HRESULT GetTitle(BSTR* title) override;
  HRESULT GetPresetTitle(LONG preset, BSTR* title) override;
  HRESULT GetPresetCount(LONG* count) override;
  HRESULT SetCurrentPreset(LONG preset) override;
  HRESULT GetCurrentPreset(LONG* preset) override;
  HRESULT DisplayPropertyPage(HWND) override { return E_NOTIMPL; }
  HRESULT GoFullscreen(BOOL) override { return E_NOTIMPL; }
  HRESULT RenderFullScreen(TTimedLevel*) override { return E_NOTIMPL; }

  void CreateBitmap(int visWidth, int visHeight);
  void UpdateBar();
  const TVisBand& Band(int i) const { return fBands[std::size_t(i)]; }

  static constexpr int BandCount = 44;
  static constexpr int BandEdges[BandCount + 1] = {1,   4,   9,   13,  18,  25,  30,  40,  50,  60,  70,  80,  85,  90,  95,
                                                   100, 105, 110, 115, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220,
                                                   230, 250, 260, 270, 280, 290, 300, 340, 360, 400, 410, 430, 460, 470, 512};

 private:
  void drawBars(const TTimedLevel& levels);
  void drawWaves(const TTimedLevel& levels);

  TFastDIB BlendBMP, Bar, Back;
  std::array<TVisBand, 51> fBands{};
  COLORREF fBarStart = 0xEBFFD5, fBarEnd = 0x6D5603, fBackStart = 0x253309, fBackEnd = 0x253309, fBack = 0;
  int fFalloff = 8;
  TFastDIB DrawBMP;
  std::atomic<int> FCurrentPreset{0};  // set from the interface thread, read by renders
};
