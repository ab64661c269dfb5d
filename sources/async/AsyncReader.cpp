/*
 * Presents a file as a DirectShow source whose one output pin answers IAsyncReader.
 * TAsyncFileReader::Load opens the file, wraps it in a cache if one is configured, gives the
 * stream to the TAsyncIo and sets the media type that the pin offers. A connection completes only
 * if the other side has asked the pin for IAsyncReader. Sample reads then carry their byte range
 * in the sample's times, which SampleRange decodes and limits before the pin calls the TAsyncIo.
 * The filter owns both the pin and the TAsyncIo.
 */
#include "sources/async/AsyncReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include "foundation/streams/CachedStream.h"
#include "foundation/streams/MyWideFileStream.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/DShowClasses.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Path.h"
#include "sources/async/AsyncSubtype.h"

namespace {
// Sample times carry byte positions, one byte per second in units of 100 ns: a start of 5120000000
// means byte 512.
constexpr std::int64_t kUnitsPerByte = 10000000;

CLSID freshClassId() {
  CLSID id{};
  if (FAILED(CoCreateGuid(&id))) id = GUID_NULL;
  return id;
}
}  // namespace

// ---- TAsyncOutputPin ----

TAsyncOutputPin::TAsyncOutputPin(HRESULT* phr, TAsyncReader* pReader, TAsyncIo* pIo, TBCCritSec* pLock)
    : TBCBasePin("Async output pin", pReader, pLock, phr, QStringLiteral("Output"), PINDIR_OUTPUT),
      FIo(pIo),
      FReader(pReader) {}

HRESULT TAsyncOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IAsyncReader::iid) {
    // Remembered for CompleteConnect, which refuses a peer that has not asked for this interface.
    FQueriedForAsyncReader = true;
    return GetInterface(static_cast<IAsyncReader*>(this), ppv);
  }
  return TBCBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TAsyncOutputPin::CreateOwnAllocator(IMemAllocator** ppAlloc) {
  if (!ppAlloc) return E_POINTER;
  *ppAlloc = nullptr;
  RegisterDShowBaseClasses();
  return CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IMemAllocator::iid,
                          reinterpret_cast<void**>(ppAlloc));
}

HRESULT TAsyncOutputPin::RequestAllocator(IMemAllocator* pPreferred, ALLOCATOR_PROPERTIES* pProps,
                                          IMemAllocator** ppActual) {
  if (!ppActual || !pProps) return E_POINTER;
  *ppActual = nullptr;
  ALLOCATOR_PROPERTIES props = *pProps;
  if (props.cbAlign <= 0) props.cbAlign = 1;
  LONG align = 1;
  FIo->Alignment(&align);
  // The stream's alignment replaces the caller's value, whatever it was, because aligned reads
  // test the buffer address against it.
  props.cbAlign = align;

  ALLOCATOR_PROPERTIES actual{};
  if (pPreferred) {
    HRESULT hr = pPreferred->SetProperties(&props, &actual);
    // The preferred allocator is judged by what it actually granted, not by what was asked. If it
    // refuses or its alignment does not fit, the pin goes on to an allocator of its own.
    if (SUCCEEDED(hr) && FIo->IsAligned(DWORD(actual.cbAlign))) {
      // The caller receives a reference of its own. The pin's own allocator needs no such call, as
      // it already carries the one from its creation.
      pPreferred->AddRef();
      *ppActual = pPreferred;
      return S_OK;
    }
  }
  IMemAllocator* own = nullptr;
  HRESULT hr = CreateOwnAllocator(&own);
  if (FAILED(hr)) return hr;
  hr = own->SetProperties(&props, &actual);
  if (SUCCEEDED(hr) && FIo->IsAligned(DWORD(actual.cbAlign))) {
    *ppActual = own;
    return S_OK;
  }
  // Not handed out, so the reference from its creation is dropped here. Properties that were
  // accepted with an unsuitable alignment are reported as VFW_E_BADALIGN.
  own->Release();
  return SUCCEEDED(hr) ? VFW_E_BADALIGN : hr;
}

HRESULT TAsyncOutputPin::SampleRange(IMediaSample* pSample, TSampleRange& range) {
  if (!pSample) return E_POINTER;
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT hr = pSample->GetTime(&start, &stop);
  if (FAILED(hr)) return hr;
  if (start < 0 || stop < start) return E_INVALIDARG;
  const std::int64_t pos = start / kUnitsPerByte;
  std::int64_t len = (stop - start) / kUnitsPerByte;

  std::int64_t total = 0;
  FIo->Length(&total, nullptr);
  if (pos + len > total) {
    const std::int64_t align = std::max<std::int64_t>(1, FIo->Alignment());
    // Rounds the end up to a whole block, so that the last partial block can be asked for with an
    // aligned length. With a total of 1000 and an alignment of 512 this gives 1024. A read of 1024
    // bytes at 512 would end at 1536, so it is cut to 512 bytes; one that ends at 1024 passes
    // unchanged.
    const std::int64_t raised = (total + align - 1) / align * align;
    if (pos + len > raised) {
      // A request that starts past the data reads nothing rather than a negative length.
      len = std::max<std::int64_t>(0, raised - pos);
      // The sample's stop time follows the cut, but is kept from falling before its start.
      stop = std::max(start, raised * kUnitsPerByte);
      pSample->SetTime(&start, &stop);
    }
  }
  // The sample's buffer bounds the read, whatever its times say.
  if (len > std::int64_t(std::max<LONG>(0, pSample->GetSize()))) return E_INVALIDARG;
  range.pos = pos;
  range.length = DWORD(len);
  return pSample->GetPointer(&range.buffer);
}

HRESULT TAsyncOutputPin::Request(IMediaSample* pSample, DWORD_PTR dwUser) {
  TSampleRange r;
  HRESULT hr = SampleRange(pSample, r);
  if (FAILED(hr)) return hr;
  // The sample travels as the request's context and comes back from WaitForNext. The caller must
  // keep it alive until then, as its buffer is written by the worker thread.
  return FIo->Request(r.pos, r.length, true, r.buffer, pSample, dwUser);
}

HRESULT TAsyncOutputPin::WaitForNext(DWORD dwTimeout, IMediaSample** ppSample, DWORD_PTR* pdwUser) {
  if (!ppSample) return E_POINTER;
  *ppSample = nullptr;
  void* context = nullptr;
  DWORD actual = 0;
  HRESULT hr = FIo->WaitForNext(dwTimeout, &context, pdwUser, &actual);
  auto* sample = static_cast<IMediaSample*>(context);
  // On a failure the sample keeps the data length it had before, so a caller must look at the
  // result first.
  if (SUCCEEDED(hr) && sample) sample->SetActualDataLength(LONG(actual));
  // The sample goes back to its owner whatever the result, so it is never lost.
  *ppSample = sample;
  return hr;
}

HRESULT TAsyncOutputPin::SyncReadAligned(IMediaSample* pSample) {
  TSampleRange r;
  HRESULT hr = SampleRange(pSample, r);
  if (FAILED(hr)) return hr;
  DWORD actual = 0;
  hr = FIo->SyncReadAligned(r.pos, r.length, r.buffer, &actual, pSample);
  pSample->SetActualDataLength(LONG(actual));
  return hr;
}

HRESULT TAsyncOutputPin::SyncRead(LONGLONG llPosition, LONG lLength, BYTE* pBuffer) {
  // The interface has a signed length and the engine an unsigned one; -1 would turn into a request
  // for 4294967295 bytes.
  if (lLength < 0) return E_INVALIDARG;
  return FIo->SyncRead(llPosition, DWORD(lLength), pBuffer);
}

HRESULT TAsyncOutputPin::Length(LONGLONG* pTotal, LONGLONG* pAvailable) { return FIo->Length(pTotal, pAvailable); }

HRESULT TAsyncOutputPin::BeginFlush() { return FIo->BeginFlush(); }

HRESULT TAsyncOutputPin::EndFlush() { return FIo->EndFlush(); }

HRESULT TAsyncOutputPin::Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) {
  return TBCBasePin::Connect(pReceivePin, pmt);
}

HRESULT TAsyncOutputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  if (pmt->majortype != MEDIATYPE_Stream) return E_FAIL;
  FMT = *pmt;
  return S_OK;
}

HRESULT TAsyncOutputPin::CheckConnect(IPin* pPin) {
  if (!pPin) return E_POINTER;
  // Cleared before the base class checks the peer, so that a query from an earlier attempt does
  // not count for this one.
  FQueriedForAsyncReader = false;
  return TBCBasePin::CheckConnect(pPin);
}

HRESULT TAsyncOutputPin::CompleteConnect(IPin* pReceivePin) {
  if (!pReceivePin) return E_POINTER;
  // A peer that has not asked for IAsyncReader has no means of pulling data from this pin.
  if (!FQueriedForAsyncReader) return VFW_E_NO_TRANSPORT;
  return TBCBasePin::CompleteConnect(pReceivePin);
}

HRESULT TAsyncOutputPin::BreakConnect() {
  FQueriedForAsyncReader = false;
  return TBCBasePin::BreakConnect();
}

HRESULT TAsyncOutputPin::GetMediaType(int iPosition, TBCMediaType* pMediaType) {
  if (!pMediaType) return E_POINTER;
  return FReader->GetMediaType(iPosition, pMediaType);
}

// ---- TAsyncReader ----

TAsyncReader::TAsyncReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr)
    : TBCBaseFilter(pName, pUnk, &FcsFilter, freshClassId(), phr), FIo(aStream) {
  FOutputPin = new TAsyncOutputPin(phr, this, FIo, &FcsFilter);
  // Before the first load, position 0 offers this cleared type, and its null subtype keeps
  // position 1 from being offered.
  std::memset(static_cast<AM_MEDIA_TYPE*>(&Fmt), 0, sizeof(AM_MEDIA_TYPE));
}

TAsyncReader::~TAsyncReader() {
  // The pin holds a plain pointer to FIo, so it goes first.
  delete FOutputPin;
  delete FIo;
}

TBCBasePin* TAsyncReader::GetPin(int n) { return n == 0 ? FOutputPin : nullptr; }

HRESULT TAsyncReader::GetMediaType(int Position, TBCMediaType* MediaType) {
  if (!MediaType) return E_POINTER;
  if (Position < 0) return E_INVALIDARG;
  if (Position == 0) {
    *MediaType = Fmt;
    return S_OK;
  }
  // The second offer is the same type with no subtype, for a peer that does not take the first.
  // When the first has none either, it would be a duplicate and the list ends.
  if (Position == 1 && Fmt.subtype != GUID_NULL) {
    *MediaType = Fmt;
    MediaType->subtype = GUID_NULL;
    return S_OK;
  }
  return VFW_S_NO_MORE_ITEMS;
}

// ---- TAsyncFileReader ----

TAsyncFileReader::TAsyncFileReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr, int CacheSize)
    : TAsyncReader(pName, pUnk, aStream, phr), FCacheSize(CacheSize) {}

HRESULT TAsyncFileReader::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IFileSourceFilter::iid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  return TAsyncReader::NonDelegatingQueryInterface(riid, ppv);
}

void TAsyncFileReader::SetLoadedMediaType(TAsyncFileStream* stream, const AM_MEDIA_TYPE* pmt) {
  // A type given by the caller is used without looking into the stream. The two fields set at the
  // end apply to both cases and override the caller's.
  if (pmt) {
    Fmt = *pmt;
  } else {
    Fmt = TBCMediaType();
    std::memset(static_cast<AM_MEDIA_TYPE*>(&Fmt), 0, sizeof(AM_MEDIA_TYPE));
    Fmt.majortype = MEDIATYPE_Stream;
    Fmt.bFixedSizeSamples = TRUE;
    Fmt.lSampleSize = 1;
    Fmt.subtype = DetectAsyncStreamSubtype(stream) ? stream->Fsubtype : GUID_NULL;
  }
  Fmt.bTemporalCompression = TRUE;
  Fmt.lSampleSize = 1;
}

HRESULT TAsyncFileReader::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) {
  if (!pszFileName) return E_POINTER;
  FFileName = QString::fromUtf16(pszFileName);
  TBCAutoLock l(&FcsFilter);
  // The old stream is freed before the new file is tried, so a failed load leaves the reader
  // without a stream but with the new name in FFileName.
  FIo->SetStream(nullptr);
  TAsyncFileStream* stream = nullptr;
  // A missing file skips the whole block and meets the null stream test below, which answers
  // E_FAIL.
  if (FileExists(FFileName)) {
    try {
      std::unique_ptr<TStream> file = std::make_unique<TMyWideFileStream>(FFileName, fmOpenRead | fmShareDenyNone);
      if (FCacheSize > 0) {
        // Kept below 2 GiB: the cache counts its size in 32 bits.
        const std::int64_t bytes = std::min<std::int64_t>(std::int64_t(FCacheSize) * 1024 * 1024 + 128,
                                                          std::numeric_limits<std::int32_t>::max());
        // The file is released only after the cache exists; if its construction throws, the
        // unique_ptr still frees the file. The TAsyncFileStream below is made in the same order.
        auto cached = std::make_unique<TCachedStream>(file.get(), std::int32_t(bytes), HWND(0));
        file.release();  // the cache owns it now
        file = std::move(cached);
      }
      stream = new TAsyncFileStream(file.get());
      file.release();
      FIo->SetStream(stream);
    } catch (...) {
      return E_FAIL;
    }
  }
  if (!FIo->Stream()) return E_FAIL;
  SetLoadedMediaType(stream, pmt);
  return S_OK;
}

HRESULT TAsyncFileReader::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) {
  if (!ppszFileName) return E_POINTER;
  const qsizetype n = FFileName.size();
  // Room for the name and two zero characters: a name of 10 characters takes 12. The block comes
  // from the COM allocator because the caller has to free it with CoTaskMemFree.
  auto* name = static_cast<WCHAR*>(CoTaskMemAlloc(SIZE_T(n + 2) * sizeof(WCHAR)));
  if (!name) return E_OUTOFMEMORY;
  std::memset(name, 0, SIZE_T(n + 2) * sizeof(WCHAR));
  std::memcpy(name, FFileName.utf16(), SIZE_T(n) * sizeof(WCHAR));
  *ppszFileName = name;
  if (pmt) CopyMediaType(pmt, &Fmt);
  return S_OK;
}

HRESULT HandOutReader(TAsyncReader* reader, HRESULT hr, REFIID riid, void** ppv) {
  // A temporary reference spans the query. If creation or the query failed, the release below lets
  // a new reader go; on success the reference in ppv keeps it alive. The non-delegating calls
  // count on the reader itself, not on an outer object.
  reader->NonDelegatingAddRef();
  if (SUCCEEDED(hr)) hr = reader->NonDelegatingQueryInterface(riid, ppv);
  reader->NonDelegatingRelease();
  return hr;
}
