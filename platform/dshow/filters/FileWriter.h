#pragma once
// The File Writer (CLSID_FileWriter): one input pin of any type; while the graph runs, the
// samples it receives are written one after another to the file named with IFileSinkFilter2.
// Without AM_FILE_OVERWRITE an existing file is written over from its start and keeps any
// longer tail, as the system's writer does; with it the file is cut first. End of stream sends
// EC_COMPLETE.
#include <QFile>
#include <memory>
#include <mutex>
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/ControlInterfaces.h"

class TFileWriter;

class TFileWriterPin : public TBCBaseInputPin {
 public:
  TFileWriterPin(TFileWriter* writer, TBCCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT EndOfStream() override;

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
