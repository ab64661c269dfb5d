/*
 * Groups three unrelated contracts that are queried for separately. One places and blends a stream
 * in the overlay mixer, one lets a decoder's pin negotiate its uncompressed surfaces with the
 * renderer, and one advances the video by whole frames.
 */
#pragma once
// The interfaces a video transform's pins and the filter answer besides the ordinary pin ones:
// the overlay mixer's pin configuration, the video accelerator notification and frame stepping.
#include "platform/dshow/DShowTypes.h"

// Unnumbered entries count on from zero, so letter box is 1, crop 2 and stretched as primary 3.
enum AM_ASPECT_RATIO_MODE : DWORD { AM_ARMODE_STRETCHED = 0, AM_ARMODE_LETTER_BOX, AM_ARMODE_CROP,
                                    AM_ARMODE_STRETCHED_AS_PRIMARY };

// KeyType tells which of the other fields count: a palette index or a range of colours, whose two
// ends are equal for a single colour.
struct COLORKEY {
  DWORD KeyType;
  DWORD PaletteIndex;
  COLORREF LowColorValue;
  COLORREF HighColorValue;
};

struct IMixerPinConfig : IUnknown {
  static constexpr GUID iid = "{593CDDE1-0759-11D1-9E69-00C04FD7C15B}"_guid;
  // The edges are fractions of the output in ten-thousandths, so 0, 0, 5000, 10000 covers its left
  // half.
  virtual HRESULT SetRelativePosition(DWORD dwLeft, DWORD dwTop, DWORD dwRight, DWORD dwBottom) = 0;
  virtual HRESULT GetRelativePosition(DWORD* pdwLeft, DWORD* pdwTop, DWORD* pdwRight, DWORD* pdwBottom) = 0;
  virtual HRESULT SetZOrder(DWORD dwZOrder) = 0;
  virtual HRESULT GetZOrder(DWORD* pdwZOrder) = 0;
  virtual HRESULT SetColorKey(COLORKEY* pColorKey) = 0;
  virtual HRESULT GetColorKey(COLORKEY* pColorKey, DWORD* pColor) = 0;
  virtual HRESULT SetBlendingParameter(DWORD dwBlendingParameter) = 0;
  virtual HRESULT GetBlendingParameter(DWORD* pdwBlendingParameter) = 0;
  virtual HRESULT SetAspectRatioMode(AM_ASPECT_RATIO_MODE amAspectRatioMode) = 0;
  virtual HRESULT GetAspectRatioMode(AM_ASPECT_RATIO_MODE* pamAspectRatioMode) = 0;
  virtual HRESULT SetStreamTransparent(BOOL bStreamTransparent) = 0;
  virtual HRESULT GetStreamTransparent(BOOL* pbStreamTransparent) = 0;
};

struct IAMVideoAcceleratorNotify : IUnknown {
  static constexpr GUID iid = "{256A6A21-FBAD-11D1-82BF-00A0C9696C8F}"_guid;
  // The record is untyped here, so both sides must agree on its layout.
  virtual HRESULT GetUncompSurfacesInfo(const GUID* pGuid, void* pUncompBufferInfo) = 0;
  virtual HRESULT SetUncompSurfacesInfo(DWORD dwActualUncompSurfacesAllocated) = 0;
  virtual HRESULT GetCreateVideoAcceleratorData(const GUID* pGuid, DWORD* pdwSizeMiscData, void** ppMiscData) = 0;
};

struct IVideoFrameStep : IUnknown {
  static constexpr GUID iid = "{E46A9787-2B71-444D-A4B5-1FAB7B708D6A}"_guid;
  // Returns before the step is finished; completion is reported by an event.
  virtual HRESULT Step(DWORD dwFrames, IUnknown* pStepObject) = 0;
  virtual HRESULT CanStep(LONG bMultiple, IUnknown* pStepObject) = 0;
  virtual HRESULT CancelStep() = 0;
};
