/*
 * Registers a factory for the FLC reader kind that makes a TFLCSource and hands it out as a
 * filter.
 */
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/factory/SourceReaders.h"
#include "sources/flc/FlcSource.h"

namespace {
HRESULT create(const TSourceReaderArgs& args, IBaseFilter** filter) {
  return HandOutBuiltInFilter(new TFLCSource(args.name), filter);
}
}  // namespace

void RegisterFlcSource() { RegisterSourceReader(TSourceReaderKind::FLC, &create); }
