#pragma once
// Turning one media open into a graph: the user's decoder, splitter, renderer and source
// settings become an ordered list of candidate filters with merits inside a graph builder; then,
// for each file to play, a source is chosen and rendered with those candidates.
#include <QString>
#include <cstdint>
#include "pipeline/builder/CustomGraphBuilder.h"

// IsDVD: make a DVD graph builder; BuildSource false gives the candidate list only; hr receives
// the result of the last file's build (E_FAIL until something succeeds). The result is never
// nil; the graph's facade, when GraphBuilder is one, keeps it too.
PCustomGraphBuilder BuildMediaGraph(bool IsDVD, bool BuildSource, bool ForceSeamless, IGraphBuilder* GraphBuilder,
                                     int FileType, int DetailType, const QString& FileName, HRESULT& hr,
                                     bool ForceInternalCodecs);

// The tick count the policy measures its 30-second limit with (milliseconds); tests replace it.
using TPolicyClock = std::uint32_t (*)();
void SetPolicyClock(TPolicyClock clock);  // nil restores the system's
