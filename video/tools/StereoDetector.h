#pragma once
// Whether one video frame holds a stereo pair side by side or one above the other: template
// matching of one half's centre in the other half and SIFT features matched between the halves,
// each half at 320 x 240.
#include <QImage>
#include <cstdint>

enum : std::uint8_t {
  StereoNone = 0,
  StereoSideBySide = 1,
  StereoTopBottom = 2,
  StereoUncertain = 3,  // only from the template comparison
  StereoError = 255,
};

// Methods: 0 template, SIFT deciding what the template finds inexact; 1 SIFT, the template
// deciding what SIFT does not find; 2 template only; 3 SIFT only.
std::uint8_t DetectStereoLayout(const QImage& frame, int method);

// The two comparisons (exposed for their tests), each in the comparisons' module (StereoModule.h),
// loaded for the comparison: without it the comparison answers StereoError.
struct TStereoTemplateAnswer {
  std::uint8_t Result = StereoNone;
  bool Failed = false, Exact = false;
};
TStereoTemplateAnswer CompareStereoByTemplate(const QImage& frame);
struct TStereoSiftAnswer {
  std::uint8_t Result = StereoNone;
  int Matches = 0;
};
TStereoSiftAnswer CompareStereoBySift(const QImage& frame);

// The layout seen in sampled frames: seen twice, or the only one seen once (the view mode: 1
// side by side, 2 top and bottom, 0 otherwise), from the counts of results 0, 1 and 2.
int StereoViewModeOf(int none, int sideBySide, int topBottom);
