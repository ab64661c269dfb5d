/*
 * Ties each disc reader kind to a factory function that builds the reader over a new TAsyncIo.
 * Registering creates no reader; that happens when the stored function is called.
 */
#include "sources/disc/CDDAReader.h"
#include "sources/disc/CDXAReader.h"
#include "sources/disc/DiscReaders.h"
#include "sources/disc/VTSReader.h"
#include "pipeline/factory/SourceReaders.h"
#include "platform/win32/FileNames.h"

namespace {
template <class Reader>
HRESULT create(const TSourceReaderArgs& args, IBaseFilter** filter) {
  HRESULT hr = S_OK;
  auto* reader = new Reader(EncodeFileName(args.name).constData(), nullptr, new TAsyncIo(nullptr), &hr);
  // The constructor reports through hr, so its result is passed on with the reader.
  return HandOutReader(reader, hr, IBaseFilter::iid, reinterpret_cast<void**>(filter));
}
}  // namespace

void RegisterDiscReaders() {
  RegisterSourceReader(TSourceReaderKind::CDDA, &create<TCDDAReader>);
  RegisterSourceReader(TSourceReaderKind::CDXA, &create<TCDXAReader>);
  RegisterSourceReader(TSourceReaderKind::ISOCDXA, &create<TISOCDXAReader>);
  RegisterSourceReader(TSourceReaderKind::VTS, &create<TVTSReader>);
}
