// The subtitle classes of the filter factory.
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "subtitles/filters/CaptionRenderFilter.h"

namespace {
// The window in args is where the filter will post its captions, so it has to be known at
// creation.
HRESULT createCaption(const TBuiltInFilterArgs& args, IBaseFilter** filter) {
  return HandOutBuiltInFilter(new TCaptionRenderFilter(args.clsid, args.name, args.window), filter);
}
HRESULT createNullText(const TBuiltInFilterArgs&, IBaseFilter** filter) {
  return HandOutBuiltInFilter(new TNullTextRenderer(), filter);
}
}  // namespace

void RegisterSubtitleFilters() {
  // Functions are registered, not objects: each call of one makes a new filter.
  RegisterBuiltInFilter(CLSID_CaptionRenderFilter, &createCaption);
  RegisterBuiltInFilter(CLSID_NullTextRenderer, &createNullText);
}
