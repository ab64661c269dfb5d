#pragma once
// The runtime's reader over FFmpeg's demuxers: opens a file, a network address or a stream,
// describes its streams as a profile with their media types and the header's "Duration", and
// pushes every stream's compressed samples unpaced to the callback from a thread of its own.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "platform/wmf/WmfInterfaces.h"

struct AVFormatContext;
struct AVIOContext;

class TWmvReader final : public IWMReader, public IWMReaderAdvanced2, public IWMHeaderInfo, public IWMProfile {
 public:
  TWmvReader();
  ~TWmvReader();

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IWMReader
  HRESULT Open(LPCWSTR url, IWMReaderCallback* callback, void* context) override;
  HRESULT Close() override;
  HRESULT Start(QWORD start, QWORD duration, float rate, void* context) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Resume() override { return E_NOTIMPL; }
  // IWMReaderAdvanced2
  HRESULT SetUserProvidedClock(BOOL userClock) override;
  HRESULT DeliverTime(QWORD) override { return S_OK; }
  HRESULT SetManualStreamSelection(BOOL selection) override;
  HRESULT SetReceiveStreamSamples(WORD streamNumber, BOOL receive) override;
  HRESULT GetDownloadProgress(DWORD* percent, QWORD* bytesDownloaded, QWORD* downloadTime) override;
  HRESULT OpenStream(IStream* stream, IWMReaderCallback* callback, void* context) override;
  // IWMHeaderInfo
  HRESULT GetAttributeByName(WORD* streamNumber, LPCWSTR name, WMT_ATTR_DATATYPE* type, BYTE* value,
                             WORD* length) override;
  // IWMProfile
  HRESULT GetStreamCount(DWORD* count) override;
  HRESULT GetStream(DWORD index, IWMStreamConfig** config) override;

  struct TStreamInfo {
    WORD number = 0;
    int index = 0;  // FFmpeg's
    std::vector<BYTE> mediaType;
  };

 private:
  enum class TCommand { Open, Start, Close, Quit };
  struct TRequest {
    TCommand command;
    QWORD start = 0;
    unsigned session = 0;
  };
  void post(TRequest r);
  void run();
  void doOpen();
  void doStart(QWORD start, unsigned session);
  void doClose();
  // Ends a push in progress; with wait, waits for its end (not on the reader's own thread).
  void halt(bool wait);
  void dropQueuedStarts();  // under FLock
  void status(WMT_STATUS s, HRESULT hr);
  void setCallback(IWMReaderCallback* callback, void* context);

  std::atomic<ULONG> FRefs{1};
  std::mutex FLock;
  std::condition_variable FCond;
  std::deque<TRequest> FRequests;
  std::thread FWorker;
  std::atomic<unsigned> FSession{0};  // a push goes on while its session is the current one
  bool FPushing = false;

  IWMReaderCallback* FCallback = nullptr;
  IWMReaderCallbackAdvanced* FAdvanced = nullptr;
  void* FContext = nullptr;
  std::string FUrl;
  IStream* FSource = nullptr;  // OpenStream's
  AVFormatContext* FFormat = nullptr;
  AVIOContext* FIo = nullptr;
  std::vector<TStreamInfo> FStreams;
  QWORD FDuration = 0;  // 100 ns; 0 for a live stream
  bool FManual = false;
  std::set<WORD> FReceive;
};
