/*
 * Presents a network address as a DirectShow source filter. Load opens a stream on the address and
 * places it behind FIo, and the progress methods then report on that stream's download. FStream
 * points at the same stream that was handed to TAsyncFileStream, so the two must be replaced
 * together. Until a Load succeeds FStream is null, and each method that uses it checks for that.
 */
#include "sources/url/UrlFileReader.h"
#include "pipeline/factory/SourceReaders.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/FileNames.h"
#include "sources/url/UrlFileStream.h"
#include <algorithm>

namespace {
// How far ahead of the player the download runs for full buffering.
constexpr std::int64_t kFullBuffer = 2097152;

HRESULT createForChain(const TSourceReaderArgs& args, IBaseFilter** filter) {
  HRESULT hr = S_OK;
  auto* reader = new TURLFileReader(EncodeFileName(args.name).constData(), nullptr, new TAsyncIo(nullptr), &hr);
  return HandOutReader(reader, hr, IBaseFilter::iid, reinterpret_cast<void**>(filter));
}

HRESULT createForGraph(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The result pointer is cleared before this test, so a refused caller finds null in it.
  if (outer) return CLASS_E_NOAGGREGATION;
  HRESULT hr = S_OK;
  return HandOutReader(new TURLFileReader("URL Reader", nullptr, new TAsyncIo(nullptr), &hr), hr, riid, ppv);
}
}  // namespace

TURLFileReader::TURLFileReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr)
    : TAsyncFileReader(pName, pUnk, aStream, phr, 0) {}

HRESULT TURLFileReader::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IAMOpenProgress::iid) return GetInterface(static_cast<IAMOpenProgress*>(this), ppv);
  // IDispatch is answered through IAMNetworkStatus. The casts matter because ppv is untyped: each
  // must pick the base whose method table the caller expects.
  if (riid == IAMNetworkStatus::iid || riid == IDispatch::iid) return GetInterface(static_cast<IAMNetworkStatus*>(this), ppv);
  if (riid == IGetZuvURLReader::iid) return GetInterface(static_cast<IGetZuvURLReader*>(this), ppv);
  if (riid == IZuvDetectedSubtype::iid) return GetInterface(static_cast<IZuvDetectedSubtype*>(this), ppv);
  return TAsyncFileReader::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TURLFileReader::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) {
  if (!pszFileName) return E_POINTER;
  FFileName = QString::fromUtf16(pszFileName);
  TBCAutoLock l(&FcsFilter);
  FxSubtype = GUID_NULL;
  // The old stream is detached before the new address is tried, so a failed open leaves the filter
  // with no stream instead of the previous one.
  FIo->SetStream(nullptr);
  FStream = nullptr;
  auto url = std::make_unique<TUrlFileStream>();
  if (!url->OpenURL(FFileName)) return E_FAIL;
  // Taken before release(), which leaves url empty.
  TUrlFileStream* raw = url.get();
  auto* stream = new TAsyncFileStream(url.release());
  FIo->SetStream(stream);
  FStream = raw;
  SetLoadedMediaType(stream, pmt);
  // With a type from the caller FxSubtype stays GUID_NULL; otherwise it takes the subtype in Fmt,
  // read after SetLoadedMediaType.
  if (!pmt) FxSubtype = Fmt.subtype;
  return S_OK;
}

HRESULT TURLFileReader::Run(REFERENCE_TIME tStart) {
  const HRESULT hr = TAsyncFileReader::Run(tStart);
  // The thread may be absent even with a stream. The flag changes whatever result the base call
  // gave.
  if (FStream && FStream->Thread()) FStream->Thread()->FIdle = false;
  return hr;
}

HRESULT TURLFileReader::Stop() {
  const HRESULT hr = TAsyncFileReader::Stop();
  // Counterpart of Run: marks the download thread idle once the base class has stopped.
  if (FStream && FStream->Thread()) FStream->Thread()->FIdle = true;
  return hr;
}

HRESULT TURLFileReader::QueryProgress(LONGLONG* pllTotal, LONGLONG* pllCurrent) {
  if (!FStream) return E_UNEXPECTED;
  std::int64_t current = 0, total = 0;
  FStream->GetDownloadPercent(current, total);
  // Either pointer may be null when the caller wants only one of the numbers.
  if (pllTotal) *pllTotal = total;
  if (pllCurrent) *pllCurrent = current;
  return S_OK;
}

HRESULT TURLFileReader::get_IsBroadcast(VARIANT_BOOL* pIsBroadcast) {
  if (!pIsBroadcast) return E_POINTER;
  *pIsBroadcast = VARIANT_TRUE;
  return S_OK;
}

HRESULT TURLFileReader::get_BufferingProgress(LONG* pBufferingProgress) {
  if (!pBufferingProgress) return E_POINTER;
  *pBufferingProgress = 100;
  if (!FStream || !FStream->Thread()) return E_UNEXPECTED;
  TURLStreamThread* t = FStream->Thread();
  if (t->FDone) return S_OK;
  // The lead of the download over the player's position, as a share of kFullBuffer: 524288 bytes
  // ahead give 25, and 2097152 or more give 100.
  const std::int64_t ahead = t->ReadPosition() - FStream->Position();
  if (ahead > 0) *pBufferingProgress = LONG(std::min<std::int64_t>(100, ahead * 100 / kFullBuffer));
  return S_OK;
}

// Null also while the stream's size is not above 0, so callers must be ready for no stream after a
// successful Load.
TStream* TURLFileReader::GetStream() { return FStream && FStream->GetSize() > 0 ? FStream : nullptr; }

// Makes the same filter class reachable in two ways: by the URLFile source kind and by its class
// id.
void RegisterUrlReader() {
  RegisterSourceReader(TSourceReaderKind::URLFile, &createForChain);
  RegisterClassFactory(CLSID_URLReader, &createForGraph);
}
