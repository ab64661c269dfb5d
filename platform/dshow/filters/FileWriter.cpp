/*
 * Writes what arrives at its one input pin to a file, whether it comes as media samples through
 * Receive or as IStream calls. Both routes end in TFileWriter::Write and share one file position.
 * FLock guards the filter's state and FFileLock the open file; where both are held, FLock is taken
 * first. Leaving the stopped state opens the named file and Stop closes it, while BeginFile and
 * EndFile switch files independently of those state changes.
 */
#include "platform/dshow/filters/FileWriter.h"

#include "platform/dshow/MediaGuids.h"

TFileWriterPin::TFileWriterPin(TFileWriter* writer, TBCCritSec* lock, HRESULT* phr)
    : TBCBaseInputPin("FileWriterInput", writer, lock, phr, QStringLiteral("in")), FWriter(writer) {}

HRESULT TFileWriterPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IStream::iid || riid == ISequentialStream::iid) return GetInterface(static_cast<IStream*>(this), ppv);
  return TBCBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TFileWriterPin::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
  // Cleared first, so a failed write reports zero bytes.
  if (pcbWritten) *pcbWritten = 0;
  if (!pv && cb) return STG_E_INVALIDPOINTER;
  const HRESULT hr = FWriter->Write(static_cast<const BYTE*>(pv), LONG(cb));
  if (SUCCEEDED(hr) && pcbWritten) *pcbWritten = cb;
  return hr;
}

HRESULT TFileWriterPin::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
  std::uint64_t pos = 0;
  const HRESULT hr = FWriter->StreamSeek(move.QuadPart, origin, &pos);
  if (SUCCEEDED(hr) && newPosition) newPosition->QuadPart = pos;
  return hr;
}

HRESULT TFileWriterPin::SetSize(ULARGE_INTEGER newSize) { return FWriter->StreamSetSize(newSize.QuadPart); }

// Any media type will do, since the bytes are written as they come.
HRESULT TFileWriterPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return pmt ? S_OK : E_POINTER; }

HRESULT TFileWriterPin::Receive(IMediaSample* pSample) {
  HRESULT hr = TBCBaseInputPin::Receive(pSample);
  // S_FALSE from the base also ends here, so a sample it turns away is not written.
  if (hr != S_OK) return hr;
  BYTE* p = nullptr;
  if (FAILED(pSample->GetPointer(&p)) || !p) return E_POINTER;
  hr = FWriter->Write(p, pSample->GetActualDataLength());
  if (FAILED(hr)) {
    // The graph hears of the failure through the event, the upstream filter through the returned
    // code.
    FWriter->NotifyEvent(EC_ERRORABORT, hr, 0);
    return hr;
  }
  return S_OK;
}

HRESULT TFileWriterPin::EndOfStream() {
  // An end of stream during a flush is swallowed, so it does not signal completion.
  if (IsFlushing()) return S_OK;
  FWriter->NotifyEvent(EC_COMPLETE, S_OK, LONG_PTR(static_cast<IBaseFilter*>(FWriter)));
  return S_OK;
}

TFileWriter::TFileWriter(IUnknown* outer) : TFileWriter(outer, CLSID_FileWriter, "FileWriter") {}

TFileWriter::TFileWriter(IUnknown* outer, REFCLSID clsid, const char* name) : TBCBaseFilter(name, outer, &FLock, clsid) {
  HRESULT hr = S_OK;
  FPin = std::make_unique<TFileWriterPin>(this, &FLock, &hr);
}

TFileWriter::~TFileWriter() { Stop(); }

HRESULT TFileWriter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IFileSinkFilter::iid || riid == IFileSinkFilter2::iid)
    return GetInterface(static_cast<IFileSinkFilter2*>(this), ppv);
  return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

TBCBasePin* TFileWriter::GetPin(int n) { return n == 0 ? FPin.get() : nullptr; }

HRESULT TFileWriter::Pause() {
  TBCAutoLock l(&FLock);
  // Only the step out of Stopped opens the file; pausing while running keeps it open at its
  // current position.
  if (FState == State_Stopped) {
    std::lock_guard f(FFileLock);
    // With no name yet, an on-demand writer starts without a file and waits for BeginFile.
    if (FFileName.isEmpty() && FOpenOnDemand) return TBCBaseFilter::Pause();
    if (FFileName.isEmpty()) return E_FAIL;
    FFile.setFileName(FFileName);
    // Without AM_FILE_OVERWRITE an existing file keeps its content and writing starts at offset 0:
    // 100 bytes written over a 300-byte file leave the last 200 as they were.
    const auto mode = (FMode & AM_FILE_OVERWRITE) ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite;
    if (!FFile.open(mode)) return E_ACCESSDENIED;
  }
  return TBCBaseFilter::Pause();
}

HRESULT TFileWriter::Stop() {
  HRESULT hr;
  {
    TBCAutoLock l(&FLock);
    hr = TBCBaseFilter::Stop();
  }
  // Closing waits for a write in progress; a later write finds the file closed. FLock is already
  // released, so that wait does not hold up the filter's state.
  std::lock_guard f(FFileLock);
  if (FFile.isOpen()) FFile.close();
  return hr;
}

HRESULT TFileWriter::Write(const BYTE* p, LONG n) {
  std::lock_guard f(FFileLock);
  // In on-demand mode, data arriving between files is dropped and reported as success, so the
  // stream keeps running.
  if (!FFile.isOpen()) return FOpenOnDemand ? S_OK : VFW_E_WRONG_STATE;
  if (n <= 0) return S_OK;
  return FFile.write(reinterpret_cast<const char*>(p), n) == n ? S_OK : E_FAIL;
}

HRESULT TFileWriter::StreamSeek(std::int64_t offset, DWORD origin, std::uint64_t* position) {
  std::lock_guard f(FFileLock);
  if (!FFile.isOpen()) return E_UNEXPECTED;
  // In a 1000-byte file, offset -200 from the end gives 800, while -1200 gives -200 and is refused
  // below. An unknown origin also takes the size as its base, but the next line rejects it.
  const qint64 base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? FFile.pos() : FFile.size();
  if (origin > STREAM_SEEK_END || base + offset < 0) return STG_E_INVALIDFUNCTION;
  if (!FFile.seek(base + offset)) return E_FAIL;
  if (position) *position = std::uint64_t(FFile.pos());
  return S_OK;
}

HRESULT TFileWriter::StreamSetSize(std::uint64_t size) {
  std::lock_guard f(FFileLock);
  if (!FFile.isOpen()) return E_UNEXPECTED;
  return FFile.resize(qint64(size)) ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT TFileWriter::SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
  if (!pszFileName) return E_POINTER;
  TBCAutoLock l(&FLock);
  // The name is read when the file is opened, so it may change only while stopped.
  if (FState != State_Stopped) return VFW_E_NOT_STOPPED;
  FFileName = WCharsToString(pszFileName);
  return S_OK;
}

HRESULT TFileWriter::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) {
  if (!ppszFileName) return E_POINTER;
  TBCAutoLock l(&FLock);
  *ppszFileName = nullptr;
  if (FFileName.isEmpty()) return E_FAIL;
  *ppszFileName = CoTaskMemAllocString(FFileName);
  if (pmt) {
    *pmt = AM_MEDIA_TYPE{};
    if (FPin->IsConnected()) CopyMediaType(pmt, &FPin->CurrentMediaType());
  }
  return S_OK;
}

HRESULT TFileWriter::SetMode(DWORD dwFlags) {
  // AM_FILE_OVERWRITE is the only flag accepted; it takes effect at the next start from Stopped.
  if (dwFlags & ~AM_FILE_OVERWRITE) return E_INVALIDARG;
  TBCAutoLock l(&FLock);
  FMode = dwFlags;
  return S_OK;
}

HRESULT TFileWriter::GetMode(DWORD* pdwFlags) {
  if (!pdwFlags) return E_POINTER;
  TBCAutoLock l(&FLock);
  *pdwFlags = FMode;
  return S_OK;
}

// Closes the current file, if one is open, and starts the next under the same lock, so no write
// falls between them. The new file is always truncated, whatever FMode says.
HRESULT TFileWriter::BeginFile(const QString& name) {
  std::lock_guard f(FFileLock);
  if (FFile.isOpen()) FFile.close();
  FFileName = name;
  FFile.setFileName(name);
  return FFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ? S_OK : E_ACCESSDENIED;
}

void TFileWriter::EndFile() {
  std::lock_guard f(FFileLock);
  if (FFile.isOpen()) FFile.close();
}

bool TFileWriter::FileOpen() {
  std::lock_guard f(FFileLock);
  return FFile.isOpen();
}

// This is the write position, not the file's size: after a seek back to 0 it returns 0.
qint64 TFileWriter::FileBytes() {
  std::lock_guard f(FFileLock);
  return FFile.isOpen() ? FFile.pos() : 0;
}
