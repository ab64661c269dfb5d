#pragma once
// The graph of a DVD: a navigator (the system's, or one of five others the user may choose)
// pointed at the disc or folder and rendered by the builder's own rules.
#include "pipeline/builder/CustomGraphBuilder.h"
#include "platform/dshow/MediaGuids.h"

class TDVDGraphBuilder : public TCustomGraphBuilder {
 public:
  explicit TDVDGraphBuilder(IGraphBuilder* pGB);
  // fn: the DVD folder or disc path (may be empty); path receives the navigator's DVD directory;
  // dvd_nav: the "DVDNavigator" setting (0 is the system navigator).
  HRESULT Render(const QString& fn, QString& path, int dvd_nav);
  using TCustomGraphBuilder::Render;
};

// The DVD navigator class ids the builder tries.
inline constexpr GUID CLSID_RatDVDNavigator = "{482D10B6-376E-4411-8A17-833800A065DB}"_guid;
const GUID& AlternativeDVDNavigator(int dvd_nav);  // 1..5; GUID_NULL otherwise
