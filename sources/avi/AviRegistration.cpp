/*
 * Hooks the AVI source into the program's source chain: a factory function that builds the filter,
 * and the check of a file's structure.
 */
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/factory/SourceReaders.h"
#include "sources/avi/AviFileUtils.h"
#include "sources/avi/AviMediaSource.h"

namespace {
HRESULT create(const TSourceReaderArgs& args, IBaseFilter** filter) {
  return HandOutBuiltInFilter(new TAVIMediaSource(args.name), filter);
}
}  // namespace

void RegisterAviSource() {
  RegisterSourceReader(TSourceReaderKind::AVIMedia, &create);
  RegisterCheckAVIStructure(&CheckAVIStructure);
}
