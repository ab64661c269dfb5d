#pragma once
// The renderers' processing amplifier: brightness, contrast, hue and saturation of the picture,
// set through the VMR-9's mixer control (floats) or the enhanced renderer's video processor
// (16.16 fixed point), each within the range the renderer reports.
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"

// Which of the four values a call names (the same bits for both renderers).
constexpr DWORD ProcAmpControl9_Brightness = 0x1, ProcAmpControl9_Contrast = 0x2, ProcAmpControl9_Hue = 0x4,
                ProcAmpControl9_Saturation = 0x8, ProcAmpControl9_Mask = 0xF;
constexpr DWORD DXVA2_ProcAmp_Brightness = 0x1, DXVA2_ProcAmp_Contrast = 0x2, DXVA2_ProcAmp_Hue = 0x4,
                DXVA2_ProcAmp_Saturation = 0x8;

struct VMR9ProcAmpControl {
  DWORD dwSize;
  DWORD dwFlags;
  float Brightness;
  float Contrast;
  float Hue;
  float Saturation;
};

struct VMR9ProcAmpControlRange {
  DWORD dwSize;
  DWORD dwProperty;  // one ProcAmpControl9_ bit
  float MinValue;
  float MaxValue;
  float DefaultValue;
  float StepSize;
};

// The mixer's preferences: which kind of surface it mixes into (the render-target bits).
constexpr DWORD MixerPref9_RenderTargetRGB = 0x1000, MixerPref9_RenderTargetYUV = 0x2000,
                MixerPref9_RenderTargetMask = 0xFF000;

struct IVMRMixerControl9 : IUnknown {
  static constexpr GUID iid = "{1A777EAA-47C8-4930-B2C9-8FEE1C1B0F3B}"_guid;
  // With the RGB target every picture reaches the presenter as 32-bit RGB; with the YUV target in
  // its own layout when the presenter takes it.
  virtual HRESULT SetMixingPrefs(DWORD dwMixerPrefs) = 0;
  virtual HRESULT GetMixingPrefs(DWORD* pdwMixerPrefs) = 0;
  // Stream 0 is the only one mixed here.
  virtual HRESULT SetProcAmpControl(DWORD dwStreamID, VMR9ProcAmpControl* lpClrControl) = 0;
  virtual HRESULT GetProcAmpControl(DWORD dwStreamID, VMR9ProcAmpControl* lpClrControl) = 0;
  virtual HRESULT GetProcAmpControlRange(DWORD dwStreamID, VMR9ProcAmpControlRange* lpClrControl) = 0;
};

// 16.16 fixed point, kept as the 32-bit integer it is.
union DXVA2_Fixed32 {
  struct {
    USHORT Fraction;
    SHORT Value;
  };
  LONG ll;
};

struct DXVA2_ValueRange {
  DXVA2_Fixed32 MinValue;
  DXVA2_Fixed32 MaxValue;
  DXVA2_Fixed32 DefaultValue;
  DXVA2_Fixed32 StepSize;
};

struct DXVA2_ProcAmpValues {
  DXVA2_Fixed32 Brightness;
  DXVA2_Fixed32 Contrast;
  DXVA2_Fixed32 Hue;
  DXVA2_Fixed32 Saturation;
};

// The enhanced renderer mixer's video processor, through MR_VIDEO_MIXER_SERVICE.
struct IMFVideoProcessor : IUnknown {
  static constexpr GUID iid = "{6AB0000C-FECE-4D1F-A2AC-A9573530656E}"_guid;
  virtual HRESULT GetProcAmpRange(DWORD dwProperty, DXVA2_ValueRange* pPropRange) = 0;
  virtual HRESULT GetProcAmpValues(DWORD dwFlags, DXVA2_ProcAmpValues* Values) = 0;
  virtual HRESULT SetProcAmpValues(DWORD dwFlags, DXVA2_ProcAmpValues* pValues) = 0;
};
