#pragma once
// Interfaces and ids that the helpers here need and the platform headers do not declare yet.
#include "platform/dshow/Interfaces.h"

// The system media detector: the stream types of a media file.
inline constexpr GUID CLSID_MediaDetector = "{65BD0711-24D2-4FF7-9324-ED2E5D3ABAFA}"_guid;
struct IMediaDet : IUnknown {
  static constexpr GUID iid = "{65BD0710-24D2-4FF7-9324-ED2E5D3ABAFA}"_guid;
  virtual HRESULT get_OutputStreams(LONG* pVal) = 0;
  virtual HRESULT put_CurrentStream(LONG newVal) = 0;
  virtual HRESULT put_Filename(BSTR newVal) = 0;
  // Fills the caller's record; the caller frees its format block and pUnk.
  virtual HRESULT get_StreamMediaType(AM_MEDIA_TYPE* pVal) = 0;
};

struct COLORKEY;
struct IDDrawExclModeVideoCallback;
// Answered by the overlay mixer: the program registers its callback with it.
struct IDDrawExclModeVideo : IUnknown {
  static constexpr GUID iid = "{153ACC21-D83B-11D1-82BF-00A0C9696C8F}"_guid;
  virtual HRESULT SetCallbackInterface(IDDrawExclModeVideoCallback* pCallback, DWORD dwFlags) = 0;
};

// What the overlay mixer tells the program about its overlay.
struct IDDrawExclModeVideoCallback : IUnknown {
  static constexpr GUID iid = "{913C24A0-20AB-11D2-9038-00A0C9697298}"_guid;
  virtual HRESULT OnUpdateOverlay(BOOL bBefore, DWORD dwFlags, BOOL bOldVisible, const RECT* prcOldSrc, const RECT* prcOldDest,
                                  BOOL bNewVisible, const RECT* prcNewSrc, const RECT* prcNewDest) = 0;
  virtual HRESULT OnUpdateColorKey(const COLORKEY* pKey, DWORD dwColor) = 0;
  virtual HRESULT OnUpdateSize(DWORD dwWidth, DWORD dwHeight, DWORD dwARWidth, DWORD dwARHeight) = 0;
};

// The system's caption render filter and null text renderer.
inline constexpr GUID CLSID_CaptionRenderFilter = "{F37D0B0F-CB34-4154-B6B4-AF051C238C95}"_guid;
inline constexpr GUID CLSID_NullTextRenderer = "{9E62EFD9-6E51-4182-8429-1A1D7B528879}"_guid;
// A further video renderer class recognised by class id.
inline constexpr GUID CLSID_VideoRendererExtra = "{760A8F35-97E7-479D-AAF5-DA9EFF95D751}"_guid;

class TCaptionRenderFilter;
// GetFilter gives the caption render filter object itself, without a reference.
struct IZuvGetCaptionRender : IUnknown {
  static constexpr GUID iid = "{4837EF6F-27E3-40ED-9F81-86F2DCA6D445}"_guid;
  virtual TCaptionRenderFilter* GetFilter() = 0;
};

// Colour controls of an overlay surface.
struct DDCOLORCONTROL {
  DWORD dwSize;
  DWORD dwFlags;
  LONG lBrightness;
  LONG lContrast;
  LONG lHue;
  LONG lSaturation;
  LONG lSharpness;
  LONG lGamma;
  LONG lColorEnable;
  DWORD dwReserved1;
};
static_assert(sizeof(DDCOLORCONTROL) == 40);
constexpr DWORD DDCOLOR_BRIGHTNESS = 0x1;
constexpr DWORD DDCOLOR_CONTRAST = 0x2;
constexpr DWORD DDCOLOR_HUE = 0x4;
constexpr DWORD DDCOLOR_SATURATION = 0x8;
constexpr DWORD DDCOLOR_GAMMA = 0x20;

// The overlay mixer's input pin configuration; only its colour controls are used here.
struct IMixerPinConfig2 : IUnknown {
  static constexpr GUID iid = "{EBF47182-8764-11D1-9E69-00C04FD7C15B}"_guid;
  virtual HRESULT SetOverlaySurfaceColorControls(DDCOLORCONTROL* pColorControl) = 0;
  virtual HRESULT GetOverlaySurfaceColorControls(DDCOLORCONTROL* pColorControl) = 0;
};
