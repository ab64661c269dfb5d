/*
 * Decides by option and extension whether a subtitle file goes to the outside library.
 */
#include "subtitles/filters/SubtitleRouting.h"

#include "foundation/options/OptionVariables.h"
#include "subtitles/SmiAnalysis.h"
#include "subtitles/filters/SubtitleCodePages.h"

bool IsRoutedToSubtitleLibrary(TSmiAnalysis& model, const QString& fileName) {
  return CaptionUseExternalExt && model.IsExternalFile(CaptionExternalExtStr, fileName);
}

bool LoadRoutedSubtitleFile(TSmiAnalysis& model, const QString& fileName) {
  // The routing test comes first, so a file that is not routed is not read for its code page.
  return IsRoutedToSubtitleLibrary(model, fileName) &&
         model.LoadExternalSubByFile(fileName, DetectSubtitleCodePage(CaptionCharset[0], fileName));
}
