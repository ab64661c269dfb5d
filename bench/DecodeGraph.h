#pragma once
// The program's side of the decoding benchmarks, run in a child process: file source -> the
// splitter (MP4 unless another is named) -> the decoder (on the splitter's first output) -> Null Renderer, no clock, to
// EC_COMPLETE. registerDecoder lists the decoder once the platform is up; settings are written to the option area
// first. makeSource, when given, makes the filter that takes the splitter's place (a source that loads the file
// itself). The exit code: 0 when the graph played to its end.
#include <QString>
#include <functional>
#include <utility>
#include <vector>
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/dshow/Interfaces.h"

// whilePaused, when given, runs on the paused graph (with its decoder) in place of the playback, and
// its answer is the exit code.
int RunDecodeGraph(const QString& file, HRESULT (*registerDecoder)(), REFCLSID decoderClass,
                   const std::vector<std::pair<QString, int>>& settings, REFCLSID splitterClass = CLSID_SplitterMOV,
                   IBaseFilter* (*makeSource)() = nullptr,
                   const std::function<int(IBaseFilter* decoder)>& whilePaused = {});
