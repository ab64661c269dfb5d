// The AC-3/DTS sources in the source chain; the WAVE parser and the AVI transform in the filter
// factory.
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/factory/SourceReaders.h"
#include "sources/ac3dts/Avi2DtsTransform.h"
#include "sources/ac3dts/WavAc3DtsSource.h"

namespace {
// The source chain is given a function's address, so each reader class gets its own instance of
// this template.
template <class T>
HRESULT create(const TSourceReaderArgs& args, IBaseFilter** filter) {
  return HandOutBuiltInFilter(new T(args.name), filter);
}
HRESULT createParser(const TBuiltInFilterArgs& args, IBaseFilter** filter) {
  return HandOutBuiltInFilter(new TWavAC3DTSSource(args.name), filter);
}
HRESULT createTransform(const TBuiltInFilterArgs& args, IBaseFilter** filter) {
  return HandOutBuiltInFilter(new TAVI2DTSTransform(args.name), filter);
}
}  // namespace

// Has to run before these filters are asked for. TWavAC3DTSSource is registered twice, as a reader
// in the source chain and by class id in the factory, with separate creators because the two pass
// different argument types.
void RegisterAc3DtsSources() {
  RegisterSourceReader(TSourceReaderKind::AC3DTS, &create<TAC3DTSSource>);
  RegisterSourceReader(TSourceReaderKind::WavAC3DTS, &create<TWavAC3DTSSource>);
  RegisterBuiltInFilter(CLSID_WavAC3DTSSource, &createParser);
  RegisterBuiltInFilter(CLSID_AVI2DTSTransform, &createTransform);
}
