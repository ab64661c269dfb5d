#pragma once
// A graph manager extension for headless runs: a renderer that ends every output pin that
// nothing else in the graph or the mapper can take, so that a graph without decoders still runs.
#include "platform/com/Unknown.h"

struct IZuvGraphFallbackRenderer : IUnknown {
  static constexpr GUID iid = "{5E1D8C2A-7F43-4B9E-9A1C-3D2E6F8A0B71}"_guid;
  // GUID_NULL turns the fallback off (the default).
  virtual HRESULT SetFallbackRenderer(REFCLSID clsid) = 0;
};
