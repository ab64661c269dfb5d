#pragma once
// The interface of Windows Media Player visualisation effects: the timed-level record an effect
// draws from (both analysers' rows, 0 to 255) and the operations the player calls on it.
// Header-only, so that effect modules can implement it without the program's libraries.
#include <cstdint>
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"

enum TPlayerState : std::int32_t { psStop_state, psPause_state, psPlay_state };

inline constexpr int SA_BUFFER_SIZE = 1024;

struct TTimedLevel {
  std::uint8_t frequency[2][SA_BUFFER_SIZE];
  std::uint8_t waveform[2][SA_BUFFER_SIZE];
  TPlayerState state;
  std::int64_t TimeStamp;
};

struct IWMPEffects : IUnknown {
  static constexpr GUID iid = "{D3984C13-C3CB-48E2-8BE5-5168340B4F35}"_guid;
  virtual HRESULT Render(TTimedLevel* levels, HDC dc, RECT* rect) = 0;
  virtual HRESULT MediaInfo(LONG channelCount, LONG sampleRate, BSTR title) = 0;
  virtual HRESULT GetCapabilities(DWORD* capabilities) = 0;
  virtual HRESULT GetTitle(BSTR* title) = 0;
  virtual HRESULT GetPresetTitle(LONG preset, BSTR* title) = 0;
  virtual HRESULT GetPresetCount(LONG* count) = 0;
  virtual HRESULT SetCurrentPreset(LONG preset) = 0;
  virtual HRESULT GetCurrentPreset(LONG* preset) = 0;
  virtual HRESULT DisplayPropertyPage(HWND owner) = 0;
  virtual HRESULT GoFullscreen(BOOL fullScreen) = 0;
  virtual HRESULT RenderFullScreen(TTimedLevel* levels) = 0;
};
