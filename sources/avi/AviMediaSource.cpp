/*
 * Opens an AVI title (one file, a list of files or a URL) and turns it into pins fed by background
 * threads. OpenAVIMedia works in a fixed order: the header walk gives the streams, these give the
 * pins and durations, then the stored index is read, and only then do the threads start. Each
 * thread reads through its own stream from OpenStream, so their positions don't disturb one
 * another. The index lists are shared under FIndexLock, and teardown stops the threads before it
 * frees the streams they read.
 */
#include "sources/avi/AviMediaSource.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include "foundation/streams/FileListStream.h"
#include "platform/vcl/HandleStream.h"
#include "sources/avi/AviMediaPin.h"
#include "sources/avi/AviThread.h"
#include "sources/url/UrlFileStream.h"
#include "platform/win32/FileNames.h"

namespace {

// The download of a URL title as one thread's stream: its own position, and a read that waits
// until the download has the range (one read at a time).
class TSharedUrlView : public TStream {
 public:
  TSharedUrlView(TUrlFileStream& url, std::mutex& lock) : FUrl(url), FLock(lock) {}
  std::int32_t Read(void* buffer, std::int32_t count) override {
    std::lock_guard<std::mutex> g(FLock);
    // Another view may have moved the download's position since, so it is set anew under the lock
    // before each read. A failed read, if negative, counts as 0 and leaves FPosition where it was.
    FUrl.Seek(FPosition, soBeginning);
    const std::int32_t n = std::max(0, FUrl.Read(buffer, count));
    FPosition += n;
    return n;
  }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    const std::int64_t base = origin == soCurrent ? FPosition : origin == soEnd ? FUrl.GetSize() : 0;
    FPosition = std::max<std::int64_t>(0, base + offset);
    return FPosition;
  }
  std::int64_t GetSize() override { return FUrl.GetSize(); }

 private:
  TUrlFileStream& FUrl;
  std::mutex& FLock;
  std::int64_t FPosition = 0;
};

std::int64_t frameTime(const TAVIStreamHeader& h) {
  if (h.dwScale == 0 || h.dwRate == 0) return 0;
  // In 100 ns units, cut to a whole number: rate 25, scale 1 gives 400000; rate 30000, scale 1001
  // gives 333666.
  return std::int64_t(std::trunc(10000000.0 / (double(h.dwRate) / double(h.dwScale))));
}

}  // namespace

bool FileOpenForWriting(const QString& fileName) {
  const int fd = ::open(EncodeFileName(fileName).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool writing = false;
  // The kernel refuses a read lease with EAGAIN while the file is open for writing. Any other
  // refusal, such as a file system without leases, counts as not being written. A granted lease is
  // dropped at once, as it would hold up the next program that opens the file to write.
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) ::fcntl(fd, F_SETLEASE, F_UNLCK);
  else writing = errno == EAGAIN;
  ::close(fd);
  return writing;
}

TAVIMediaSource::TAVIMediaSource(const QString& pName)
    : TBCSource(pName.toUtf8().constData(), nullptr, CLSID_ZuvAVIMediaSource) {}

TAVIMediaSource::~TAVIMediaSource() {
  CloseMedia();
  StopThreads();
  FIndexStream.reset();
  // The pins go with the base filter; their streams and the download before them.
  for (TAVIMediaPin* pin : FPinList) pin->FDataStream.reset();
  FUrlFileStream.reset();
}

HRESULT TAVIMediaSource::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IAMOpenProgress::iid) return GetInterface(static_cast<IAMOpenProgress*>(this), ppv);
  if (riid == IZuvAVIMediaSource::iid) return GetInterface(static_cast<IZuvAVIMediaSource*>(this), ppv);
  return TBCSource::NonDelegatingQueryInterface(riid, ppv);
}

std::unique_ptr<TStream> TAVIMediaSource::OpenStream() {
  if (FUrlFileStream) return std::make_unique<TSharedUrlView>(*FUrlFileStream, FUrlLock);
  if (FAVIFileList.size() == 1) return std::make_unique<TFileStream>(FAVIFileList[0], fmOpenRead | fmShareDenyNone);
  auto list = std::make_unique<TFileListStream>();
  for (const QString& f : FAVIFileList) list->AddFile(f);
  return list;
}

HRESULT TAVIMediaSource::OpenAVIMedia(const TMyWideStrings& Files, bool isamv) {
  if (Files.GetCount() < 1 || !FPinList.empty()) return E_FAIL;
  const QString name = Files.Get(0);
  if (name.contains(QLatin1String("://"))) {
    FUrlFileStream = std::make_unique<TUrlFileStream>();
    if (!FUrlFileStream->OpenURL(name)) {
      FUrlFileStream.reset();
      return E_FAIL;
    }
    FUrlFileStream->Seek(0, soBeginning);
    FUrlFileStream->Read(nullptr, 16384);  // waits for the first bytes
    FWaitBreakFrame = true;
    FAVIFileList = {name};
  } else {
    // Another program still writing the file: missing data is waited for; a ".part" download
    // counts as complete.
    if (FileOpenForWriting(name) && !name.toUpper().contains(QLatin1String(".PART"))) FWaitBreakFrame = true;
    for (int i = 0; i < Files.GetCount(); ++i) FAVIFileList.push_back(Files.Get(i));
  }
  std::unique_ptr<TStream> header = OpenStream();
  FWalk = TAVIHeaderWalk();
  // Null unless the title is a list. It points into header, so it is cleared before header is
  // freed.
  FWalk.FList = dynamic_cast<TFileListStream*>(header.get());
  FWalk.Process(*header, isamv);
  FIsAmv = FWalk.FIsAmv;
  FEndDataSize = FWalk.FTotalLastEnd;
  header->Seek(0, soBeginning);
  FStreamInfo = FWalk.PlayableStreams();
  if (FStreamInfo.empty()) return E_FAIL;
  for (std::size_t i = 0; i < FStreamInfo.size(); ++i) {
    auto* pin = new TAVIMediaPin(this, FStreamInfo[i].name, int(i));
    pin->FBufferSize = int(std::min<std::uint32_t>(FStreamInfo[i].bufferSize, 0x7FFFFFFF));
    pin->FCCString = FStreamInfo[i].fcc;
    pin->FStreamIndex = FStreamInfo[i].streamIndex;
    FPinList.push_back(pin);
  }
  for (std::size_t i = 0; i < FPinList.size(); ++i) {
    TAVIMediaPin* pin = FPinList[i];
    const TAVIStreamHeader& h = pin->Header().SHeader;
    pin->FDurationPos = pin->FStopPos = frameTime(h) * std::int64_t(h.dwLength);
    pin->FDWStart = h.dwStart;
    pin->FDWInital = h.dwInitialFrames;
    // The pin whose length stands for the title: the first one if it has a duration, otherwise the
    // first video pin that has. With neither, pin 0 is taken below.
    if (pin->FDurationPos > 0 && FMainIndex == -1 && (i == 0 || pin->IsVideo())) FMainIndex = int(i);
    if (FUseMultiThread) pin->FReaderThread = std::make_unique<TAVIThread>(pin, false, FIsAmv);
  }
  if (FMainIndex == -1) FMainIndex = 0;
  const int files = int(FAVIFileList.size());
  if (files >= 2) {
    // One title: the first file's pins, each as long as its streams in all the files.
    const int g = int(FPinList.size()) / files;
    // The pins lie file after file, g to each: three files with two streams give six pins and g =
    // 2, and stream 1 of the third file is pin 1 + 2 * 2 = 5. The main pin has to be one of the
    // first file's, since the rest are deleted.
    FMainIndex = std::min(FMainIndex, std::max(0, g - 1));
    FDurationList.assign(std::size_t(files), 0);
    // Where file k starts in the title: main lengths of 60, 90 and 30 seconds give 0, 60 and 150.
    // This comes before the loop below, which adds the later files' lengths to the first pins.
    for (int k = 1; k < files; ++k) {
      const std::size_t prev = std::size_t(FMainIndex + g * (k - 1));
      FDurationList[std::size_t(k)] = FDurationList[std::size_t(k - 1)] + (prev < FPinList.size() ? FPinList[prev]->FDurationPos : 0);
    }
    for (int i = 0; i < g; ++i)
      for (int k = 1; k < files; ++k) {
        const std::size_t later = std::size_t(i + g * k);
        if (later >= FPinList.size()) continue;
        FPinList[std::size_t(i)]->FDurationPos += FPinList[later]->FDurationPos;
        FPinList[std::size_t(i)]->FStopPos += FPinList[later]->FStopPos;
      }
    // The reader threads of these pins have not been resumed yet. With fewer pins than files g is
    // 0, and one pin is still kept.
    for (std::size_t i = std::size_t(std::max(g, 1)); i < FPinList.size(); ++i) delete FPinList[i];
    FPinList.resize(std::size_t(std::max(g, 1)));
    FStreamInfo.resize(FPinList.size());
  }
  TAVIMediaPin* main = FPinList[std::size_t(FMainIndex)];
  for (TAVIMediaPin* pin : FPinList)
    if (pin != main) {
      pin->FDurationPos = main->FDurationPos;
      pin->FStopPos = main->FStopPos;
    }
  FTotalDuration = main->FDurationPos;
  // For a download the stored indexes are left out, and the index thread's scan supplies the
  // lists.
  if (!FUrlFileStream) FWalk.BuildIndex(*header, FStreamInfo);
  FWalk.FreeIndexCopies();
  FWalk.FList = nullptr;
  header.reset();

  FIndexStream = OpenStream();
  // Has to exist before a reader is resumed: the readers look at FIndexThread, without a lock, to
  // learn of a stop. The pin serves to lead the thread to this source.
  FIndexThread = std::make_unique<TAVIThread>(FPinList[0], true, FIsAmv);
  FIndexThread->Resume();
  if (FUseMultiThread) {
    for (TAVIMediaPin* pin : FPinList) {
      // Set before Resume, as a reader that finds no stream returns at once.
      pin->FDataStream = OpenStream();
      pin->FReaderThread->Resume();
    }
  } else {
    FPinList[0]->FDataStream = OpenStream();
    FSingleThread = std::make_unique<TAVIThread>(FPinList[0], false, FIsAmv);
    FSingleThread->Resume();
  }
  return S_OK;
}

void TAVIMediaSource::StopThreads() {
  // All are told first, then waited for: a reader ends when the index thread is told to.
  if (FIndexThread) FIndexThread->Terminate();
  if (FSingleThread) FSingleThread->Terminate();
  for (TAVIMediaPin* pin : FPinList) {
    if (pin->FReaderThread) pin->FReaderThread->Terminate();
    pin->Signal();
  }
  if (FIndexThread) FIndexThread->WaitFor();
  if (FSingleThread) FSingleThread->WaitFor();
  for (TAVIMediaPin* pin : FPinList) pin->StopReader();
}

void TAVIMediaSource::CloseMedia() {
  StopThreads();
  // The readers' stop check looks at FIndexThread, so the thread objects go only after
  // StopThreads.
  FIndexThread.reset();
  FSingleThread.reset();
  for (TAVIMediaPin* pin : FPinList) {
    pin->FExitStop = true;
    pin->Signal();
  }
}

QStringList TAVIMediaSource::FileList() {
  QStringList list;
  for (const QString& f : FAVIFileList) list.append(f);
  return list;
}

LONGLONG TAVIMediaSource::GetIndexTime() {
  if (FPinList.empty()) return 0;
  if (FWalk.FIndexPos > 0 && (!FIndexThread || FIndexThread->FIsDone)) return FPinList[0]->FDurationPos;
  LONGLONG audio = 0, other = 0;
  // FIndexLock is not recursive: the index thread calls this after adding an AMV entry and has let
  // go of the lock by then.
  std::lock_guard<std::mutex> g(FIndexLock);
  for (std::size_t i = 0; i < FPinList.size() && i < FStreamInfo.size(); ++i) {
    const TStreamHeader& sh = FPinList[i]->Header();
    const std::int64_t r = sh.SHeader.dwRate, s = sh.SHeader.dwScale;
    const std::vector<TAVIIndexEntry>& index = FStreamInfo[i].index;
    if (sh.IsAudio()) {
      // A block alignment of 0 counts bytes.
      const std::int64_t a = std::max(1, sh.BlockAlign());
      // The entries' sizes are whole blocks already.
      const std::int64_t bytes = FStreamInfo[i].totalSize;
      // Blocks times scale over rate, rounded: 176400 bytes in blocks of 4 at scale 1, rate 44100
      // give 10000000, one second.
      audio = r > 0 ? ((10000000 * bytes + a / 2) / a * s + r / 2) / r : 0;
    } else if (r > 0 && s > 0) {
      // Below one frame a second the whole-number rate would be 0: the exact frame time then.
      other = r >= s ? 10000000 / (r / s) * std::int64_t(index.size()) : 10000000 * s / r * std::int64_t(index.size());
    } else {
      other = 0;
    }
  }
  if (audio == 0) return other;
  if (other == 0) return audio;
  return std::max(audio, other);
}

HRESULT TAVIMediaSource::QueryProgress(LONGLONG* pllTotal, LONGLONG* pllCurrent) {
  if (!pllTotal || !pllCurrent) return E_POINTER;
  // Both values share a unit: 100 ns when the length is known, otherwise bytes, with the position
  // of the newest entry from the index thread set against the end of data found by the header
  // walk.
  if (FTotalDuration != 0) {
    *pllTotal = FTotalDuration;
    *pllCurrent = GetIndexTime();
  } else {
    *pllTotal = FEndDataSize;
    *pllCurrent = FResvSize;
  }
  return S_OK;
}

HRESULT TAVIMediaSource::Pause() {
  {
    TBCAutoLock lock(&FStateLock);
    FIsStopped = false;
  }
  return TBCSource::Pause();
}

HRESULT TAVIMediaSource::Stop() {
  {
    TBCAutoLock lock(&FStateLock);
    FIsStopped = true;
  }
  return TBCSource::Stop();
}

void TAVIMediaSource::ThreadPause(TAVIThread* thread, int ms) {
  if (FWaitBreakFrame && !FUrlFileStream) {
    // A writer that has closed the file leaves nothing more to wait for.
    std::unique_lock<std::mutex> lock(FWriteCheckLock, std::try_to_lock);
    const auto now = std::chrono::steady_clock::now();
    // One thread at a time looks, twice a second at most; another that finds the lock taken goes
    // straight to its pause.
    if (lock.owns_lock() && now - FLastWriteCheck >= std::chrono::milliseconds(500)) {
      FLastWriteCheck = now;
      if (!FileOpenForWriting(FAVIFileList.front())) FWaitBreakFrame = false;
    }
  }
  // The check's lock is free again here, or one long pause would keep the other threads from
  // looking.
  thread->Pause(ms);
}

bool TAVIMediaSource::FirstVideoIndex(std::uint32_t& scale, std::uint32_t& rate, std::vector<bool>& keyFrames) {
  std::lock_guard<std::mutex> l(FIndexLock);
  for (const TAVIPlayableStream& s : FStreamInfo) {
    if (s.fcc != QStringLiteral("vids")) continue;
    // FAVIsheader is numbered by the file's streams, not by pin, hence streamIndex. The outputs
    // are still untouched when this fails.
    if (s.streamIndex < 0 || std::size_t(s.streamIndex) >= FWalk.FAVIsheader.size()) return false;
    scale = FWalk.FAVIsheader[std::size_t(s.streamIndex)].SHeader.dwScale;
    rate = FWalk.FAVIsheader[std::size_t(s.streamIndex)].SHeader.dwRate;
    keyFrames.clear();
    keyFrames.reserve(s.index.size());
    for (const TAVIIndexEntry& e : s.index) keyFrames.push_back(e.KeyFrame);
    return true;
  }
  return false;
}
