#pragma once
// Capture graphs: the capture graph builder's search for a device's control interfaces, the pin
// categories it looks by, and the categories capture devices are listed in.
#include "platform/dshow/GraphInterfaces.h"

inline constexpr GUID CLSID_CaptureGraphBuilder2 = "{BF87B6E1-8C27-11D0-B3F0-00AA003761C5}"_guid;
inline constexpr GUID PIN_CATEGORY_CAPTURE = "{FB6C4281-0353-11D1-905F-0000C0CC16BA}"_guid;
inline constexpr GUID LOOK_UPSTREAM_ONLY = "{AC798BE0-98E3-11D1-B3F1-00AA003761C5}"_guid;
inline constexpr GUID LOOK_DOWNSTREAM_ONLY = "{AC798BE1-98E3-11D1-B3F1-00AA003761C5}"_guid;
inline constexpr GUID AM_KSCATEGORY_TVTUNER = "{A799A800-A46D-11D0-A18C-00A02401DCD4}"_guid;
inline constexpr GUID AM_KSCATEGORY_CROSSBAR = "{A799A801-A46D-11D0-A18C-00A02401DCD4}"_guid;

struct ICaptureGraphBuilder2 : IUnknown {
  static constexpr GUID iid = "{93E5A4E0-2D50-11D2-ABFA-00A0C9C6E38D}"_guid;
  virtual HRESULT SetFiltergraph(IGraphBuilder* graph) = 0;
  virtual HRESULT GetFiltergraph(IGraphBuilder** graph) = 0;
  // The interface on the filter, else on a filter upstream of it, else downstream. With a
  // category (other than the two look-only ones) and a type, the filter must have an output of
  // that major type; the look-only categories search one direction.
  virtual HRESULT FindInterface(const GUID* category, const GUID* type, IBaseFilter* filter, REFIID riid, void** ppint) = 0;
};
