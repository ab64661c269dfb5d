#pragma once
// Interfaces the graph builder asks pins and filters for, with the calls it makes on them, and
// the class ids it compares.
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/VideoPinInterfaces.h"  // the overlay mixer pin configuration
#include "platform/dshow/DvdInterfaces.h"  // the line-21 caption decoder

// A pin that renders itself.
struct IStreamBuilder : IUnknown {
  static constexpr GUID iid = "{56A868BF-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT Render(IPin* ppinOut, IGraphBuilder* pGraph) = 0;
  virtual HRESULT Backout(IPin* ppinOut, IGraphBuilder* pGraph) = 0;
};

// Filters kept aside for a pin's reconnection.
struct IGraphConfig : IUnknown {
  static constexpr GUID iid = "{03A1EB8E-32BF-4245-8502-114D08A9CB88}"_guid;
  virtual HRESULT AddFilterToCache(IBaseFilter* pFilter) = 0;
  virtual HRESULT EnumCacheFilter(IEnumFilters** pEnum) = 0;
  virtual HRESULT RemoveFilterFromCache(IBaseFilter* pFilter) = 0;
};


constexpr DWORD VMR_ARMODE_NONE = 0;

struct IVMRAspectRatioControl : IUnknown {
  static constexpr GUID iid = "{EDE80B5C-BAD6-4623-B537-65586C9F8DFD}"_guid;
  virtual HRESULT GetAspectRatioMode(DWORD* mode) = 0;
  virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
};

struct IVMRAspectRatioControl9 : IUnknown {
  static constexpr GUID iid = "{00D96C29-BBDE-4EFC-9901-BB5036392146}"_guid;
  virtual HRESULT GetAspectRatioMode(DWORD* mode) = 0;
  virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
};

// Decoders sold in a pair whose audio output is always PCM.
inline constexpr GUID CLSID_PairedDecoderA = "{9BC1B780-85E3-11D2-98D0-0080C84E9C39}"_guid;
inline constexpr GUID CLSID_PairedDecoderB = "{284DC28A-4A7D-442C-BC2E-D7480556E4D8}"_guid;
inline bool IsPairedDecoder(const GUID& g) { return g == CLSID_PairedDecoderA || g == CLSID_PairedDecoderB; }
