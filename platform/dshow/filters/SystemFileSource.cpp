/*
 * Serves a local file to a downstream filter that pulls bytes by position. Load opens the file and
 * settles the stream type, and until it has succeeded the output pin offers no type and refuses
 * connections. Synchronous reads and queued requests both end in ReadAt, which holds FFileLock
 * over the shared file position. Request does its read on the caller's thread and queues the
 * result, and WaitForNext takes results from that queue, whose state and flush flag FQueueLock
 * guards.
 */
#include "platform/dshow/filters/SystemFileSource.h"

#include <cstring>
#include "platform/dshow/MediaGuids.h"

namespace {
constexpr LONGLONG kUnits = 10000000;
}

// Each test checks n before it touches the bytes, so a short or empty file falls through to
// GUID_NULL.
GUID StreamSubtypeFromHeader(const BYTE* p, size_t n) {
  if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0) {
    if (std::memcmp(p + 8, "WAVE", 4) == 0) return MEDIASUBTYPE_WAVE;
    if (std::memcmp(p + 8, "AVI ", 4) == 0) return MEDIASUBTYPE_Avi;
  }
  // Wave files past 4 GiB (and recorders that may grow past it) write RF64.
  if (n >= 12 && std::memcmp(p, "RF64", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0) return MEDIASUBTYPE_WAVE;
  if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xBA) return MEDIASUBTYPE_MPEG1System;
  // MPEG audio: an ID3v2 tag, or a frame header (sync, a layer, a bit rate and a sample rate).
  if (n >= 3 && std::memcmp(p, "ID3", 3) == 0) return MEDIASUBTYPE_MPEG1Audio;
  // Bytes FF FB 90 pass: the sync bits are set, the layer bits give 2, the bit rate index is 9 and
  // the sample rate index is 0. Layer 0, bit rate 15 and sample rate 3 are reserved or invalid
  // values, and refusing them keeps out much data that merely begins with FF.
  if (n >= 3 && p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && (p[1] & 0x06) != 0 && (p[2] >> 4) != 15 && ((p[2] >> 2) & 3) != 3)
    return MEDIASUBTYPE_MPEG1Audio;
  return GUID_NULL;
}

// ---- pin ----

TSystemFileSourcePin::TSystemFileSourcePin(TSystemFileSource* filter, TBCCritSec* lock, HRESULT* phr)
    : TBCBasePin("AsyncReaderPin", filter, lock, phr, QStringLiteral("Output"), PINDIR_OUTPUT), FReader(filter) {}

HRESULT TSystemFileSourcePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IAsyncReader::iid) return GetInterface(static_cast<IAsyncReader*>(this), ppv);
  return TBCBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TSystemFileSourcePin::CheckConnect(IPin* pPin) {
  HRESULT hr = TBCBasePin::CheckConnect(pPin);
  if (FAILED(hr)) return hr;
  // Nothing to read before a file is loaded.
  return FReader->StreamType().IsValid() ? S_OK : VFW_E_NO_TYPES;
}

// A peer may name the file's own subtype or leave it as GUID_NULL; another subtype is refused with
// S_FALSE, which is not a failure code, so callers must compare with S_OK.
HRESULT TSystemFileSourcePin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  const TBCMediaType& mine = FReader->StreamType();
  if (!mine.IsValid() || pmt->majortype != MEDIATYPE_Stream) return S_FALSE;
  return pmt->subtype == mine.subtype || pmt->subtype == GUID_NULL ? S_OK : S_FALSE;
}

HRESULT TSystemFileSourcePin::GetMediaType(int iPosition, TBCMediaType* pMediaType) {
  if (iPosition < 0) return E_INVALIDARG;
  const TBCMediaType& mine = FReader->StreamType();
  if (!mine.IsValid()) return VFW_S_NO_MORE_ITEMS;
  if (iPosition == 0) {
    *pMediaType = mine;
    return S_OK;
  }
  // The second offer is the same type without a subtype. It is left out when the first already has
  // none, so that the list holds no duplicate.
  if (iPosition == 1 && mine.subtype != GUID_NULL) {
    *pMediaType = mine;
    pMediaType->SetSubtype(&GUID_NULL);
    return S_OK;
  }
  return VFW_S_NO_MORE_ITEMS;
}

HRESULT TSystemFileSourcePin::RequestAllocator(IMemAllocator* pPreferred, ALLOCATOR_PROPERTIES* pProps,
                                          IMemAllocator** ppActual) {
  if (!pProps || !ppActual) return E_POINTER;
  *ppActual = nullptr;
  // The adjustment is made on a copy, so the caller's structure keeps the values it came with.
  ALLOCATOR_PROPERTIES want = *pProps;
  if (want.cbAlign <= 0) want.cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  if (pPreferred && SUCCEEDED(pPreferred->SetProperties(&want, &actual))) {
    pPreferred->AddRef();
    *ppActual = pPreferred;
    return S_OK;
  }
  // Reached when no allocator was offered or the offered one refused the properties. Either way
  // the caller receives one reference to release.
  IMemAllocator* own = TBCMemAllocator::CreateInstance();
  if (!own) return E_OUTOFMEMORY;
  HRESULT hr = own->SetProperties(&want, &actual);
  if (FAILED(hr)) {
    own->Release();
    return hr;
  }
  *ppActual = own;
  return S_OK;
}

// Turns the sample's times into a byte range and fills its buffer. Times 40,960,000,000 to
// 46,080,000,000 mean position 4096 and 512 bytes. A sample without times, or with a range larger
// than its buffer, is refused before anything is read.
HRESULT TSystemFileSourcePin::ReadInto(IMediaSample* pSample) {
  REFERENCE_TIME start = 0, stop = 0;
  if (FAILED(pSample->GetTime(&start, &stop))) return VFW_E_SAMPLE_TIME_NOT_SET;
  const LONGLONG pos = start / kUnits;
  const LONGLONG want = (stop - start) / kUnits;
  if (pos < 0 || want < 0 || want > pSample->GetSize()) return E_INVALIDARG;
  BYTE* p = nullptr;
  if (FAILED(pSample->GetPointer(&p)) || !p) return E_POINTER;
  const qint64 got = FReader->ReadAt(pos, p, want);
  if (got < 0) return E_FAIL;
  pSample->SetActualDataLength(LONG(got));
  // If only 100 of 512 bytes at position 4096 exist, the stop time becomes 41,960,000,000 and
  // S_FALSE marks the short read.
  if (got < want) {
    // The end of the file: the sample's time shrinks to what it holds.
    REFERENCE_TIME end = start + got * kUnits;
    pSample->SetTime(&start, &end);
    return S_FALSE;
  }
  return S_OK;
}

HRESULT TSystemFileSourcePin::Request(IMediaSample* pSample, DWORD_PTR dwUser) {
  if (!pSample) return E_POINTER;
  {
    std::lock_guard l(FQueueLock);
    if (FFlushing) return VFW_E_WRONG_STATE;
  }
  // Served at once; WaitForNext hands the results out in order.
  HRESULT hr = ReadInto(pSample);
  // A bad sample is refused here and never queued. A failed read (E_FAIL) is queued like a
  // success, and its result comes out of WaitForNext.
  if (FAILED(hr) && hr != E_FAIL) return hr;
  // The queue holds its own reference, so the sample stays alive if the caller releases it before
  // WaitForNext.
  pSample->AddRef();
  std::lock_guard l(FQueueLock);
  FDone.push_back(Done{pSample, dwUser, hr});
  FQueueChanged.notify_all();
  return S_OK;
}

HRESULT TSystemFileSourcePin::WaitForNext(DWORD dwTimeout, IMediaSample** ppSample, DWORD_PTR* pdwUser) {
  if (!ppSample || !pdwUser) return E_POINTER;
  *ppSample = nullptr;
  *pdwUser = 0;
  std::unique_lock l(FQueueLock);
  if (!WaitForCondition(FQueueChanged, l, dwTimeout, [&] { return !FDone.empty() || FFlushing; }))
    return VFW_E_TIMEOUT;
  // The wait ended with nothing queued, so a flush woke it.
  if (FDone.empty()) return VFW_E_WRONG_STATE;
  Done d = FDone.front();
  FDone.pop_front();
  *ppSample = d.sample;  // the reference taken in Request goes to the caller
  *pdwUser = d.user;
  // During a flush queued samples are still handed out, with VFW_E_WRONG_STATE, so the caller can
  // take back and release each one.
  return FFlushing ? VFW_E_WRONG_STATE : d.hr;
}

HRESULT TSystemFileSourcePin::SyncReadAligned(IMediaSample* pSample) {
  if (!pSample) return E_POINTER;
  return ReadInto(pSample);
}

HRESULT TSystemFileSourcePin::SyncRead(LONGLONG llPosition, LONG lLength, BYTE* pBuffer) {
  if (!pBuffer) return E_POINTER;
  if (llPosition < 0 || lLength < 0) return E_INVALIDARG;
  const qint64 got = FReader->ReadAt(llPosition, pBuffer, lLength);
  if (got < 0) return E_FAIL;
  return got == lLength ? S_OK : S_FALSE;
}

// A local file is available in full from the start, so both values are the same.
HRESULT TSystemFileSourcePin::Length(LONGLONG* pTotal, LONGLONG* pAvailable) {
  if (!pTotal || !pAvailable) return E_POINTER;
  *pTotal = *pAvailable = FReader->FileSize();
  return S_OK;
}

HRESULT TSystemFileSourcePin::BeginFlush() {
  std::lock_guard l(FQueueLock);
  FFlushing = true;
  FQueueChanged.notify_all();
  return S_OK;
}

HRESULT TSystemFileSourcePin::EndFlush() {
  std::lock_guard l(FQueueLock);
  FFlushing = false;
  return S_OK;
}

// ---- filter ----

TSystemFileSource::TSystemFileSource(IUnknown* outer) : TBCBaseFilter("AsyncReader", outer, &FLock, CLSID_AsyncReader) {
  HRESULT hr = S_OK;
  FPin = std::make_unique<TSystemFileSourcePin>(this, &FLock, &hr);
}

TSystemFileSource::~TSystemFileSource() = default;

HRESULT TSystemFileSource::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IFileSourceFilter::iid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int TSystemFileSource::GetPinCount() { return 1; }

TBCBasePin* TSystemFileSource::GetPin(int n) { return n == 0 ? FPin.get() : nullptr; }

HRESULT TSystemFileSource::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) {
  if (!pszFileName) return E_POINTER;
  TBCAutoLock l(&FLock);
  // A connected peer has already agreed on a type and may be reading, so the file can't be changed
  // under it.
  if (FPin->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  std::lock_guard f(FFileLock);
  FFile.close();
  FFileName = WCharsToString(pszFileName);
  FFile.setFileName(FFileName);
  if (!FFile.open(QIODevice::ReadOnly)) {
    // Clearing the name and type makes the pin offer nothing and GetCurFile fail, instead of
    // describing the previously loaded file.
    FFileName.clear();
    FType = TBCMediaType();
    return FFile.exists() ? E_ACCESSDENIED : VFW_E_NOT_FOUND;
  }
  BYTE head[16] = {};
  const qint64 n = FFile.read(reinterpret_cast<char*>(head), sizeof head);
  TBCMediaType mt(MEDIATYPE_Stream);
  // A type given by the caller supplies only its subtype and overrides the header test; the other
  // fields are always set here.
  const GUID sub = pmt ? pmt->subtype : StreamSubtypeFromHeader(head, n > 0 ? size_t(n) : 0);
  mt.SetSubtype(&sub);
  mt.SetFormatType(&GUID_NULL);
  mt.SetSampleSize(1);
  mt.SetTemporalCompression(false);
  FType = mt;
  return S_OK;
}

HRESULT TSystemFileSource::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) {
  if (!ppszFileName) return E_POINTER;
  TBCAutoLock l(&FLock);
  *ppszFileName = nullptr;
  if (FFileName.isEmpty()) return E_FAIL;
  *ppszFileName = CoTaskMemAllocString(FFileName);
  if (pmt) CopyMediaType(pmt, &FType);
  return *ppszFileName ? S_OK : E_OUTOFMEMORY;
}

qint64 TSystemFileSource::ReadAt(LONGLONG position, BYTE* buffer, qint64 length) {
  std::lock_guard f(FFileLock);
  // An open file that can't be positioned at a non-negative offset counts as a read of 0 bytes; a
  // closed file or a negative position gives -1.
  if (!FFile.isOpen() || !FFile.seek(position)) return position >= 0 && FFile.isOpen() ? 0 : -1;
  qint64 total = 0;
  // One read may return less than asked, so reading goes on until the request is filled or a read
  // brings nothing.
  while (total < length) {
    const qint64 n = FFile.read(reinterpret_cast<char*>(buffer) + total, length - total);
    if (n <= 0) break;
    total += n;
  }
  return total;
}

LONGLONG TSystemFileSource::FileSize() {
  std::lock_guard f(FFileLock);
  return FFile.isOpen() ? FFile.size() : 0;
}
