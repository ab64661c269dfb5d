/*
 * Registers a creator under the ASF splitter kind that makes a new TASFSplitter with the requested
 * class id.
 */
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/factory/SourceReaders.h"
#include "sources/asf/AsfReaderFilter.h"

namespace {
HRESULT create(const TSourceReaderArgs& args, IBaseFilter** filter) {
  return HandOutBuiltInFilter(new TASFSplitter(args.clsid), filter);
}
}  // namespace

void RegisterAsfReader() { RegisterSourceReader(TSourceReaderKind::ASFSplitter, &create); }
