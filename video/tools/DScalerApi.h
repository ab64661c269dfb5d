#pragma once
// The published plug-in interface of DScaler video filters and deinterlacers, as records of the
// same field order for plug-ins built as shared objects on this platform ("FLT_*.so" exports
// GetFilterPluginInfo, "DI_*.so" GetDeinterlacePluginInfo). Pointer-sized fields take the
// platform's pointer size. Written in C so that plug-ins can include it.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  DSCALER_SETTING_NONE = 0,
  DSCALER_SETTING_ONOFF = 1,
  DSCALER_SETTING_YESNO = 2,
  DSCALER_SETTING_ITEMFROMLIST = 3,
  DSCALER_SETTING_SLIDER = 4,
  DSCALER_SETTING_CHARSTRING = 5,
};

// One setting (a string setting's value is a const char* held in the value word).
typedef struct TDScalerSetting {
  const char* szDisplayName;
  int32_t Type;
  intptr_t LastSavedValue;
  intptr_t* pValue;
  intptr_t Default;
  intptr_t MinValue;
  intptr_t MaxValue;
  intptr_t StepValue;
  intptr_t OSDDivider;
  const char** pszList;
  const char* szIniSection;
  const char* szIniEntry;
  int32_t (*pfnOnChange)(intptr_t NewValue);
} TDScalerSetting;

// A picture of the history: flags 0 progressive, 1 odd field, 2 even field.
typedef struct TPicture {
  uint8_t* pData;
  uint32_t Flags;
  int32_t IsFirstInSeries;
} TPicture;

typedef struct TDScalerRect {
  int32_t left, top, right, bottom;
} TDScalerRect;

typedef struct TDeinterlaceInfo {
  int32_t Version;
  TPicture* PictureHistory[10];
  uint8_t* Overlay;
  TDScalerRect SourceRect;
  int32_t CurrentFrame;
  int32_t OverlayPitch;
  int32_t LineLength;
  int32_t FrameWidth;
  int32_t FrameHeight;
  int32_t FieldHeight;
  int32_t FieldDiff;
  int32_t ombFactor;
  void* (*pMemcpy)(void* dst, const void* src, size_t count);
  int32_t CpuFeatureFlags;
  int32_t bRunningLate;
  int32_t bMissedFrame;
  int32_t bDoAccurateFlips;
  TDScalerRect DestRect;
  int32_t InputPitch;
} TDeinterlaceInfo;

// Structure versions 1 and 2 end before HistoryRequired; version 3 has it.
typedef struct TFILTER_METHOD {
  int32_t Size;
  int32_t FilterStructureVersion;
  const char* szName;
  int32_t bActive;
  int32_t (*pfnAlgorithm)(TDeinterlaceInfo* info);
  void (*pfnPluginStart)(void);
  void (*pfnPluginExit)(void);
  void* hModule;
  int32_t nSettings;
  TDScalerSetting* pSettings;
  int32_t HistoryRequired;
} TFILTER_METHOD;
typedef TFILTER_METHOD TFILTER_METHOD1;
typedef TFILTER_METHOD TFILTER_METHOD3;

typedef struct TDEINTERLACE_METHOD {
  const char* szName;
  int32_t bIsHalfHeight;
  int32_t (*pfnAlgorithm)(TDeinterlaceInfo* info);
  int32_t nSettings;
  TDScalerSetting* pSettings;
  void (*pfnPluginInit)(void);
  void (*pfnPluginStart)(int32_t count, struct TDEINTERLACE_METHOD** others, void* setValue);
  void (*pfnPluginShowUI)(void* parent);
  void (*pfnPluginExit)(void);
  int32_t nFieldsRequired;
  void* hModule;
} TDEINTERLACE_METHOD;

typedef TFILTER_METHOD* (*TGetFilterPluginInfo)(int32_t cpuFeatureFlags);
typedef TDEINTERLACE_METHOD* (*TGetDeinterlacePluginInfo)(int32_t cpuFeatureFlags);

#ifdef __cplusplus
}
#endif
