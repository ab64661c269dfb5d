/*
 * Registers a factory that builds a file reader around an engine holding no stream yet and passes
 * it on as an IBaseFilter.
 */
#include "sources/async/AsyncReaderRegistration.h"

#include "pipeline/factory/SourceReaders.h"
#include "sources/async/AsyncIo.h"
#include "sources/async/AsyncReader.h"
#include "platform/win32/FileNames.h"

namespace {
HRESULT createFileReader(const TSourceReaderArgs& args, IBaseFilter** filter) {
  HRESULT hr = S_OK;
  auto* reader = new TAsyncFileReader(EncodeFileName(args.name).constData(), nullptr, new TAsyncIo(nullptr), &hr,
                                      args.cacheSize);
  // hr goes along so that HandOutReader also learns of a failed construction.
  return HandOutReader(reader, hr, IBaseFilter::iid, reinterpret_cast<void**>(filter));
}
}  // namespace

void RegisterAsyncReaders() { RegisterSourceReader(TSourceReaderKind::AsyncFile, &createFileReader); }
