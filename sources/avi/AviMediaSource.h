#pragma once
// The program's own AVI (and AMV) source: it reads the headers, makes one pin per playable
// stream, builds their index from the stored indexes and has an index thread complete it, and
// reader threads queue each pin its chunks. It plays files still being written or downloaded,
// and a list of files back to back as one title.
#include <QString>
#include <atomic>
#include <chrono>
#include <mutex>
#include <memory>
#include <vector>
#include "foundation/strings/MyWideStrings.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "platform/dshow/BCSource.h"
#include "platform/dshow/BCSync.h"
#include "platform/dshow/ControlInterfaces.h"
#include "sources/avi/AviHeaderWalk.h"

class TAVIMediaPin;
class TAVIThread;
class TUrlFileStream;

// {D67684C2-21FF-4AC3-98BA-8D682310D495}
inline constexpr GUID CLSID_ZuvAVIMediaSource = "{D67684C2-21FF-4AC3-98BA-8D682310D495}"_guid;

class TAVIMediaSource : public TBCSource, public IAMOpenProgress, public IZuvAVIMediaSource {
 public:
  explicit TAVIMediaSource(const QString& pName);
  ~TAVIMediaSource() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IZuvAVIMediaSource
  void SetUseMultiThread(bool on) override { FUseMultiThread = on; }
  HRESULT OpenAVIMedia(const TMyWideStrings& Files, bool isamv) override;
  void CloseMedia() override;
  LONGLONG GetIndexTime() override;
  QStringList FileList() override;
  std::vector<LONGLONG> DurationList() override { return FDurationList; }
  bool FirstVideoIndex(std::uint32_t& scale, std::uint32_t& rate, std::vector<bool>& keyFrames) override;

  // IAMOpenProgress
  HRESULT QueryProgress(LONGLONG* pllTotal, LONGLONG* pllCurrent) override;
  HRESULT AbortOperation() override { return E_NOTIMPL; }

  HRESULT Pause() override;
  HRESULT Stop() override;

  // A new stream on the title's file (or files) for one thread.
  std::unique_ptr<TStream> OpenStream();
  // A reader's or the index thread's pause; a growing file is looked at again meanwhile.
  void ThreadPause(TAVIThread* thread, int ms);
  // The walks of the threads.
  void RunIndexThread(TAVIThread* thread);
  void RunReaderThread(TAVIThread* thread);

  std::vector<TAVIMediaPin*> FPinList;
  std::vector<TAVIPlayableStream> FStreamInfo;  // per pin: its index list (under FIndexLock)
  TAVIHeaderWalk FWalk;                      // the headers
  TBCCritSec FDataLock;                      // held across a seek
  std::mutex FIndexLock;                     // guards the index lists: appends and reads
  int FMainIndex = -1;
  std::unique_ptr<TStream> FIndexStream;
  std::unique_ptr<TAVIThread> FIndexThread;
  std::unique_ptr<TAVIThread> FSingleThread;
  std::unique_ptr<TUrlFileStream> FUrlFileStream;
  std::atomic<std::int64_t> FEndDataSize{0};
  std::atomic<std::int64_t> FResvSize{0};
  std::atomic<bool> FSeekCal{false};
  std::atomic<bool> FIsStopped{false};
  std::atomic<bool> FWaitBreakFrame{false};
  LONGLONG FTotalDuration = 0;
  bool FIsAmv = false;
  bool FUseMultiThread = true;
  std::vector<QString> FAVIFileList;
  std::vector<LONGLONG> FDurationList;

 private:
  void StopThreads();
  std::mutex FUrlLock;  // one read of the download at a time
  std::mutex FWriteCheckLock;
  std::chrono::steady_clock::time_point FLastWriteCheck{};
};

// True while another process has the file open for writing (a read lease is refused then).
bool FileOpenForWriting(const QString& fileName);

// Installs the source and the structure check in the source chain.
void RegisterAviSource();
