#pragma once
// The File Writer (CLSID_FileWriter): one input pin of any type; while the graph runs, the
// samples it receives are written one after another to the file named with IFileSinkFilter2.
// Without AM_FILE_OVERWRITE an existing file is written over from its start and keeps any
// longer tail, as the system's writer does; with it the file is cut first. End of stream sends
// EC_COMPLETE. Its pin is also an IStream over the open file, for upstream filters that write
// where they like (seek, write, set the size).
#include <QFile>
#include <memory>
#include <mutex>
#include "platform/com/ComStream.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/ControlInterfaces.h"

class TFileWriter;

class TFileWriterPin : public TBCBaseInputPin, public IStream {
 public:
  TFileWriterPin(TFileWriter* writer, TBCCritSec* lock, HRESULT* phr);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT EndOfStream() override;

  // IStream: only while the file is open (paused or running).
  HRESULT Read(void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
  HRESULT SetSize(ULARGE_INTEGER newSize) override;
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

 private:
  TFileWriter* FWriter;
};

class TFileWriter : public TBCBaseFilter, public IFileSinkFilter2 {
 public:
  explicit TFileWriter(IUnknown* outer = nullptr);
  // A writer that reports another class id and object name (sinks built on it).
  TFileWriter(IUnknown* outer, REFCLSID clsid, const char* name);
  ~TFileWriter() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override;
  HRESULT Pause() override;
  HRESULT Stop() override;

  // IFileSinkFilter2
  HRESULT SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;
  HRESULT SetMode(DWORD dwFlags) override;
  HRESULT GetMode(DWORD* pdwFlags) override;

  HRESULT Write(const BYTE* p, LONG n);
  // The pin's IStream: the open file positioned, written and cut.
  HRESULT StreamSeek(std::int64_t offset, DWORD origin, std::uint64_t* position);
  HRESULT StreamSetSize(std::uint64_t size);

 protected:
  // A writer that opens its file on demand: it runs without one and drops what it receives until
  // BeginFile; EndFile closes the file and the writer goes on dropping.
  bool FOpenOnDemand = false;
  HRESULT BeginFile(const QString& name);
  void EndFile();
  bool FileOpen();
  qint64 FileBytes();

 private:
  TBCCritSec FLock;
  std::mutex FFileLock;
  QFile FFile;
  QString FFileName;
  DWORD FMode = 0;
  std::unique_ptr<TFileWriterPin> FPin;
};
