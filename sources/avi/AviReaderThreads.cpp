// What the AVI source's threads do: the index thread completes the index lists by scanning the
// 'movi' lists, the reader threads queue chunk data to the pins and carry out their seeks.
#include <algorithm>
#include "sources/avi/AviMediaPin.h"
#include "sources/avi/AviMediaSource.h"
#include "sources/avi/AviThread.h"
#include "sources/url/UrlFileStream.h"

void TAVIMediaSource::RunIndexThread(TAVIThread* thread) {
  // Seamless titles are indexed from their stored indexes only.
  if (FAVIFileList.size() > 1 || !FIndexStream) return;
  TAVIHeaderWalk walk = FWalk;
  auto add = [this](TAVIPlayableStream& stream, const TAVIIndexEntry& entry) {
    FResvSize = entry.Position;
    {
      std::lock_guard<std::mutex> g(FIndexLock);
      stream.index.push_back(entry);
      stream.totalSize += entry.Size;
    }
    if (FIsAmv) {
      // AMV files carry no length: the title is as long as what has been found.
      const LONGLONG t = GetIndexTime();
      for (TAVIMediaPin* pin : FPinList) pin->FDurationPos = pin->FStopPos = t;
    }
  };
  walk.ScanIndex(*FIndexStream, FStreamInfo, [thread] { return thread->Terminated(); }, &FWaitBreakFrame, add,
                 [this, thread](int ms) { ThreadPause(thread, ms); });
  FIndexStream.reset();
}

void TAVIMediaSource::RunReaderThread(TAVIThread* thread) {
  TAVIMediaPin* const pin = thread->FPin;
  if (!pin->FDataStream) return;
  const bool single = !FUseMultiThread;
  auto pinOf = [this](int number) -> TAVIMediaPin* {
    for (TAVIMediaPin* p : FPinList)
      if (p->FStreamIndex == number) return p;
    return nullptr;
  };
  TAviDataScan scan;
  scan.stopping = [&] { return thread->Terminated() || (FIndexThread && FIndexThread->Terminated()); };
  scan.takeSeek = [&](std::int64_t& position) {
    if (!pin->FSeekChanged) return false;
    // Not while a seek is still being handed to the pins: all of it is taken over at once.
    TBCAutoLock seekLock(&FDataLock);
    TBCAutoLock lock(pin->Filter()->FilterLock());
    pin->ClearQueue();
    std::int64_t B = pin->FSeekPos;
    pin->RestartAtSeek();
    pin->ClearQueue();
    if (single)
      for (TAVIMediaPin* other : FPinList) {
        if (other == pin) continue;
        other->ClearQueue();
        other->RestartAtSeek();
        // The one thread starts where the earliest pin needs it.
        B = std::min<std::int64_t>(B, other->FSeekPos);
        other->ClearQueue();
        other->FSeekChanged = false;
        other->Signal();
      }
    pin->FSeekChanged = false;
    pin->Signal();
    position = B;
    return true;
  };
  scan.wanted = [&](int number) { return single ? pinOf(number) != nullptr : number == pin->FStreamIndex; };
  scan.deliver = [&](int number, std::int64_t position, std::vector<std::uint8_t>& data) {
    TAVIMediaPin* target = single ? pinOf(number) : pin;
    if (!target) return;
    if (single && position + 8 < target->FSeekPos) {
      // Before this pin's own seek point: another pin's earlier one made the thread start here.
      target->ClearQueue();
      return;
    }
    target->WaitForRoom(20, single, thread);
    if (thread->Terminated()) return;
    target->AddSample(new TAVISampleBuffer{std::move(data)});
  };
  scan.nextIndexed = [&](std::int64_t after) -> std::int64_t {
    std::lock_guard<std::mutex> g(FIndexLock);
    for (const TAVIIndexEntry& e : FStreamInfo[std::size_t(pin->FSlot)].index)
      if (e.Position > after) return e.Position;
    return -1;
  };
  scan.ended = [&] {
    // The one thread has reached the end for every pin.
    for (TAVIMediaPin* p : FPinList)
      if (p == pin || single) {
        p->FIsEnded = true;
        p->Signal();
      }
  };
  scan.fetchFrom = [&](std::int64_t position) {
    if (FUrlFileStream) FUrlFileStream->SetThreadPos(position);
  };
  scan.wait = [&](int ms) { ThreadPause(thread, ms); };
  scan.lastEnd = [&] { return FWalk.FTotalLastEnd; };
  scan.growing = &FWaitBreakFrame;
  TAVIHeaderWalk walk;
  walk.FIsAmv = FIsAmv;
  walk.ScanData(*pin->FDataStream, scan);
}
