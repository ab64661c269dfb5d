/*
 * Decides which stereo layout a frame has by calling two comparisons in a separately loaded module
 * and weighing their answers. DetectStereoLayout picks the comparisons by method, and
 * StereoViewModeOf sums up the results of several frames.
 */
#include "video/tools/StereoDetector.h"

#include "foundation/baseutils/BaseUtils.h"
#include "platform/win32/Library.h"
#include "video/tools/StereoModule.h"

namespace {

// The comparison from the module, loaded for it and freed after it; false when the module or
// its entry is missing.
template <class Entry, class Answer>
bool compareInModule(const char* entry, const QImage& frame, Answer& answer) {
  HMODULE module = LoadAppLibrary(QString::fromLatin1(kStereoModuleName));
  if (!module) return false;
  const auto call = reinterpret_cast<Entry>(GetProcAddress(module, entry));
  if (call) call(&frame, &answer);
  // The answers hold plain values, so they stay valid once the module is unloaded.
  FreeLibrary(module);
  return call != nullptr;
}

}  // namespace

TStereoTemplateAnswer CompareStereoByTemplate(const QImage& frame) {
  TStereoTemplateAnswer a;
  if (!compareInModule<TStereoTemplateEntry>(kStereoTemplateEntry, frame, a)) a = TStereoTemplateAnswer{StereoError};
  return a;
}

TStereoSiftAnswer CompareStereoBySift(const QImage& frame) {
  TStereoSiftAnswer a;
  if (!compareInModule<TStereoSiftEntry>(kStereoSiftEntry, frame, a)) a = TStereoSiftAnswer{StereoError};
  return a;
}

std::uint8_t DetectStereoLayout(const QImage& frame, int method) {
  // A smaller frame cannot be split into two halves both ways.
  if (frame.isNull() || frame.width() < 2 || frame.height() < 2) return StereoNone;
  auto siftDecides = [&] {
    const TStereoSiftAnswer s = CompareStereoBySift(frame);
    // An error passes through; otherwise 5 matches still count as no stereo, and 6 are enough.
    return s.Result == StereoError || s.Matches > 5 ? s.Result : std::uint8_t(StereoNone);
  };
  switch (method) {
    case 0: {
      const TStereoTemplateAnswer t = CompareStereoByTemplate(frame);
      if (t.Exact || t.Result == StereoNone || t.Result == StereoError) return t.Result;
      return siftDecides();
    }
    case 1: {
      const TStereoSiftAnswer s = CompareStereoBySift(frame);
      // The error answer made above has no matches, so a missing module also leads on to the
      // template.
      if (s.Result != StereoNone && s.Matches > 5) return s.Result;
      return CompareStereoByTemplate(frame).Result;
    }
    case 2: {
      const std::uint8_t r = CompareStereoByTemplate(frame).Result;
      return r == StereoUncertain ? std::uint8_t(StereoNone) : r;
    }
    case 3: return siftDecides();
    default: return StereoNone;
  }
}

int StereoViewModeOf(int none, int sideBySide, int topBottom) {
  // Packs the counts as base-4 digits, distinct while each is 0 to 3: one frame without stereo and
  // two side by side give 16 + 8 = 24, so mode 1. One of each gives 21, so mode 0.
  switch (16 * none + 4 * sideBySide + topBottom) {
    case 4: case 8: case 9: case 24: return 1;
    case 1: case 2: case 6: case 18: return 2;
    default: return 0;
  }
}
