/*
 * Makes an asynchronous reader out of a stream that code hands over, and registers the factories
 * of the container readers. A COM IStream is first wrapped in a TIStreamStream, which forwards
 * reads and writes; TIStreamReader then sets the TStream into its engine, so there is no Load
 * step. The factories create a reader and let HandOutReader return it as an IBaseFilter.
 */
#include "sources/archive/ContainerReaders.h"
#include "pipeline/factory/SourceReaders.h"
#include "platform/win32/FileNames.h"

TIStreamStream::TIStreamStream(IStream* stream) : FpStream(stream) {
  // Holds its own reference, so the caller may release the stream right after construction.
  if (FpStream) FpStream->AddRef();
}

TIStreamStream::~TIStreamStream() {
  if (FpStream) FpStream->Release();
}

std::int32_t TIStreamStream::Read(void* buffer, std::int32_t count) {
  ULONG got = 0;
  if (!FpStream || count <= 0) return 0;
  // The result is judged by the count alone: got starts at 0, so a call that fails without setting
  // it reads as no data.
  FpStream->Read(buffer, ULONG(count), &got);
  return std::int32_t(got);
}

std::int32_t TIStreamStream::Write(const void* buffer, std::int32_t count) {
  ULONG put = 0;
  if (!FpStream || count <= 0) return 0;
  FpStream->Write(buffer, ULONG(count), &put);
  return std::int32_t(put);
}

TIStreamReader::TIStreamReader(TStream* stream, HRESULT* phr)
    : TAsyncFileReader("IStreamReader", nullptr, new TAsyncIo(nullptr), phr, 0) {
  auto* s = new TAsyncFileStream(stream);
  FIo->SetStream(s);
  SetLoadedMediaType(s, nullptr);
}

TIStreamReader::TIStreamReader(IStream* stream, HRESULT* phr) : TIStreamReader(new TIStreamStream(stream), phr) {}

HRESULT TIStreamReader::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IGetZuvStream::iid) return GetInterface(static_cast<IGetZuvStream*>(this), ppv);
  return TAsyncFileReader::NonDelegatingQueryInterface(riid, ppv);
}

TStream* TIStreamReader::GetStream() {
  auto* s = dynamic_cast<TAsyncFileStream*>(FIo->Stream());
  return s ? s->Stream() : nullptr;
}

namespace {
// Fits readers with the common four-argument constructor. The engine starts without a stream; the
// bytes come with Load.
template <class Reader>
HRESULT createReader(const TSourceReaderArgs& args, IBaseFilter** filter) {
  HRESULT hr = S_OK;
  auto* reader = new Reader(EncodeFileName(args.name).constData(), nullptr, new TAsyncIo(nullptr), &hr);
  return HandOutReader(reader, hr, IBaseFilter::iid, reinterpret_cast<void**>(filter));
}

HRESULT createIStreamReader(const TSourceReaderArgs& args, IBaseFilter** filter) {
  IStream* stream = nullptr;
  if (!args.object || FAILED(args.object->QueryInterface(IStream::iid, reinterpret_cast<void**>(&stream))) || !stream)
    return E_INVALIDARG;
  HRESULT hr = S_OK;
  auto* reader = new TIStreamReader(stream, &hr);
  // Drops the reference from QueryInterface; the wrapper inside the reader has its own by now.
  stream->Release();
  return HandOutReader(reader, hr, IBaseFilter::iid, reinterpret_cast<void**>(filter));
}
}  // namespace

void RegisterContainerReaders() {
  RegisterSourceReader(TSourceReaderKind::ArchiveFile, &createReader<TArchiveFileReader>);
  RegisterSourceReader(TSourceReaderKind::ISOFile, &createReader<TISOFileReader>);
  RegisterSourceReader(TSourceReaderKind::IStreamReader, &createIStreamReader);
}
