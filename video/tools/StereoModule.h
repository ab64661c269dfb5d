#pragma once
// The stereo comparisons' module ("zuvstereo.dll"): its entry points, each filling the answer of
// one comparison of a frame.
#include "video/tools/StereoDetector.h"

class QImage;

inline constexpr const char* kStereoModuleName = "zuvstereo.dll";
inline constexpr const char* kStereoTemplateEntry = "ZuvCompareStereoByTemplate";
inline constexpr const char* kStereoSiftEntry = "ZuvCompareStereoBySift";
extern "C" {
using TStereoTemplateEntry = void (*)(const QImage* frame, TStereoTemplateAnswer* answer);
using TStereoSiftEntry = void (*)(const QImage* frame, TStereoSiftAnswer* answer);
}
