// The MPlayer-library splitter's output pins: the stream's one media type, and a delivery thread
// that pulls one sample a pass from the library (compressed packets or decoded sound and
// pictures) and delivers it once the library lock is let go.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "sources/engines/mplayer/MPlayerSplitter.h"

using namespace mplayer;

// The pin uses the filter's state lock as its own. Calls into the library are guarded separately
// by FDataLock, which both pins' threads take.
TMPlayerOutputPin::TMPlayerOutputPin(TMPlayerSplitter* filter, const char* objectName, const QString& name,
                                     const TBCMediaType& type)
    : TBCBaseOutputPin(objectName, filter, filter->FilterLock(), nullptr, name),
      TFilterTimeSeeking(filter), FSplitter(filter), FMediaType(type) {}

// Inactive() normally ends the thread. One still alive here is told to exit and waited for,
// because it works on this pin's members.
TMPlayerOutputPin::~TMPlayerOutputPin() {
  if (FThread.ThreadExists()) {
    FThread.CallWorker(MPS_EXIT);
    FThread.Close();
  }
}

HRESULT TMPlayerOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IMediaSeeking::iid) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return TBCBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

// The pin offers one type and accepts no other, so a peer cannot negotiate a different format.
HRESULT TMPlayerOutputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  return MediaTypesEqual(*pmt, FMediaType) ? S_OK : E_INVALIDARG;
}

HRESULT TMPlayerOutputPin::GetMediaType(int iPosition, TBCMediaType* pMediaType) {
  if (!pMediaType) return E_POINTER;
  if (iPosition < 0) return E_INVALIDARG;
  if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
  *pMediaType = FMediaType;
  return S_OK;
}

// Sizes the buffers from the stream's format. The larger buffer count wins, but the size always
// replaces the one proposed by the peer.
HRESULT TMPlayerOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  if (!pAlloc || !pProps) return E_POINTER;
  LONG count = 1;
  LONG size = std::max<LONG>(LONG(FMediaType.lSampleSize) * 2, 0x20000);
  if (FMediaType.formattype == FORMAT_WaveFormatEx && FMediaType.cbFormat >= sizeof(WAVEFORMATEX)) {
    count = 4;
    // At least two seconds of sound per buffer: 16-bit stereo at 44100 Hz has 176400 bytes a
    // second and gets 352800.
    size = std::max<LONG>(size, LONG(reinterpret_cast<const WAVEFORMATEX*>(FMediaType.pbFormat)->nAvgBytesPerSec * 2));
  }
  const BITMAPINFOHEADER* bih = nullptr;
  if (FMediaType.formattype == FORMAT_VideoInfo && FMediaType.cbFormat >= sizeof(VIDEOINFOHEADER))
    bih = &reinterpret_cast<const VIDEOINFOHEADER*>(FMediaType.pbFormat)->bmiHeader;
  else if (FMediaType.formattype == FORMAT_VideoInfo2 && FMediaType.cbFormat >= sizeof(VIDEOINFOHEADER2))
    bih = &reinterpret_cast<const VIDEOINFOHEADER2*>(FMediaType.pbFormat)->bmiHeader;
  // Six bytes a pixel, so 640 by 480 gives 1843200. The height is negative for top-down pictures,
  // hence abs, and the product is formed in 64 bits.
  if (bih) size = std::max<LONG>(size, LONG(std::int64_t(bih->biWidth) * std::abs(bih->biHeight) * 24 / 4));
  pProps->cBuffers = std::max(pProps->cBuffers, count);
  pProps->cbBuffer = size;
  if (pProps->cbAlign <= 0) pProps->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = pAlloc->SetProperties(pProps, &actual);
  if (FAILED(hr)) return hr;
  // An allocator may succeed and still grant less than asked. Smaller buffers are refused.
  return actual.cbBuffer < size ? E_FAIL : S_OK;
}

// An unconnected pin gets no thread. CallWorker returns once DeliverLoop has replied, so the loop
// has been entered when this returns.
HRESULT TMPlayerOutputPin::Active() {
  TBCAutoLock lock(FFilter->FilterLock());
  const HRESULT hr = TBCBaseOutputPin::Active();
  if (FAILED(hr) || !IsConnected()) return hr;
  if (!FThread.ThreadExists()) FThread.Create();
  FThread.CallWorker(MPS_RUN);
  return hr;
}

// The filter lock is held while waiting for the thread to end, so code on the delivery thread must
// not wait for that lock. FFlushing is cleared only after the thread is gone.
HRESULT TMPlayerOutputPin::Inactive() {
  TBCAutoLock lock(FFilter->FilterLock());
  // Decommitted first: a delivery thread waiting for a buffer then takes the request.
  FFlushing = true;
  const HRESULT hr = TBCBaseOutputPin::Inactive();
  if (FThread.ThreadExists()) {
    FThread.CallWorker(MPS_EXIT);
    FThread.Close();
  }
  FFlushing = false;
  return hr;
}

// The order matters: the flag stops further filling, the peer's BeginFlush frees a thread blocked
// in Deliver, and only then can the worker take MPS_FLUSH. When CallWorker returns, the loop has
// been left.
HRESULT TMPlayerOutputPin::DeliverBeginFlush() {
  FFlushing = true;
  FhrDeliver = S_FALSE;
  HRESULT hr = S_OK;
  if (IPin* peer = GetConnected()) hr = peer->BeginFlush();
  if (FThread.ThreadExists()) FThread.CallWorker(MPS_FLUSH);
  return hr;
}

HRESULT TMPlayerOutputPin::DeliverEndFlush() {
  HRESULT hr = S_OK;
  if (IPin* peer = GetConnected()) hr = peer->EndFlush();
  FhrDeliver = S_OK;
  // Cleared before MPS_RUN, because DeliverLoop returns at once while the flag is set.
  FFlushing = false;
  if (!FThread.ThreadExists()) return S_FALSE;
  FThread.CallWorker(MPS_RUN);
  return hr;
}

HRESULT TMPlayerOutputPin::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  if (FFlushing) return S_FALSE;
  FrtStart = tStart;
  return TBCBaseOutputPin::DeliverNewSegment(tStart, tStop, dRate);
}

DWORD TMPlayerOutputPin::TOutputThread::ThreadProc() {
  for (;;) {
    const DWORD request = GetRequest();
    if (request == MPS_RUN) {
      // MPS_RUN is answered inside DeliverLoop. The loop runs until the next request, so a reply
      // after it would leave the caller of CallWorker waiting.
      FOutput->DeliverLoop();
    } else {
      Reply(S_OK);
      if (request == MPS_EXIT) return 0;
    }
  }
}

void TMPlayerOutputPin::DeliverLoop() {
  FThread.Reply(S_OK);
  // Each run starts afresh: the end mark, the clock and the byte count are reset, so decoded sound
  // and pictures count from zero again after a flush.
  FEndSent = false;
  FhrDeliver = S_OK;
  const bool video = this == FSplitter->FVideoPin;
  if (!video && this != FSplitter->FAudioPin) return;
  if (video && FSplitter->Fsh_video) FSplitter->Fsh_video->timer = 0;
  if (IPin* peer = GetConnected()) {
    // Clears what the peer may still hold from an earlier run before new samples arrive.
    peer->BeginFlush();
    peer->EndFlush();
  }
  FLastFrameTime = 0;
  FAudioBytes = 0;
  for (unsigned pass = 0;; ++pass) {
    if ((pass & 0x64) == 0) std::this_thread::yield();
    DWORD pending = 0;
    // CheckRequest only looks. The request stays pending, and ThreadProc takes and answers it
    // after the return.
    if (FThread.CheckRequest(&pending) || FFlushing) return;
    const bool running = FSplitter->State() == State_Running;
    if (running && !IsConnected()) {
      {
        // The inner block lets the lock go before the wait; otherwise the other pin could not fill
        // samples meanwhile.
        TBCAutoLock lock(&FSplitter->FDataLock);
        Tdemux_stream* ds = video ? FSplitter->Fd_video : FSplitter->Fd_audio;
        if (ds) ds->id = -2;
      }
      FThread.WaitForRequest(10);
      continue;
    }
    // After the end of the stream the thread stays and idles, ready for a flush and a new run. A
    // paused filter does not stop here: it goes on delivering, which lets a renderer receive its
    // first picture.
    if (FSplitter->IsStopped() || !FSplitter->FReadyData || FEndSent) {
      FThread.WaitForRequest(5);
      continue;
    }
    IMediaSample* sample = nullptr;
    // This fails once the allocator is decommitted. The loop then goes round and finds the pending
    // request or the flush flag.
    if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || !sample) {
      FThread.WaitForRequest(5);
      continue;
    }
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    bool filled = false;
    const bool ended = FEndSent;
    {
      // The lock covers the filling alone. Deliver can block in the peer, and holding the lock
      // there would stall the other pin. The flag is tested again because a flush may have begun
      // during the wait for the lock.
      TBCAutoLock lock(&FSplitter->FDataLock);
      if (buffer && !FFlushing) filled = FillSample(sample, buffer);
    }
    if (filled && !FFlushing) Deliver(sample);
    // The reference is given back for an unfilled sample too; otherwise the allocator would run
    // out of buffers.
    sample->Release();
    // Sent after the last sample, without the data lock, and only in the pass that set FEndSent.
    if (!ended && FEndSent) DeliverEndOfStream();
    if (FSplitter->State() != State_Running) FThread.WaitForRequest(1);
  }
}

// Only sets the mark, as the caller holds FDataLock. DeliverLoop tells the peer later.
void TMPlayerOutputPin::EndStream() { FEndSent = true; }

// Called with FDataLock held. The raw flags choose between handing on packets and decoding them
// here.
bool TMPlayerOutputPin::FillSample(IMediaSample* sample, BYTE* buffer) {
  TMPlayerSplitter* f = FSplitter;
  if (this == f->FVideoPin) {
    return f->FVideoRaw ? FillCompressed(sample, buffer, f->Fd_video, true) : FillDecodedVideo(sample, buffer);
  }
  return f->FAudioRaw ? FillCompressed(sample, buffer, f->Fd_audio, false) : FillDecodedAudio(sample, buffer);
}

bool TMPlayerOutputPin::FillCompressed(IMediaSample* sample, BYTE* buffer, Tdemux_stream* ds, bool video) {
  TMPlayerSplitter* f = FSplitter;
  if (!ds || !f->exp_ds_fill_buffer) {
    EndStream();
    return false;
  }
  if (!ds->current) f->exp_ds_fill_buffer(ds);
  const mplayer::Tdemux_packet* p = ds->current;
  if (!p) {
    EndStream();
    return false;
  }
  REFERENCE_TIME start = REFERENCE_TIME(p->pts * 10000000.0);
  // The next queued packet's time ends this one. With none waiting, stop equals start. Times go
  // from seconds to 100 ns units: 2.5 becomes 25000000.
  REFERENCE_TIME stop = ds->first ? REFERENCE_TIME(ds->first->pts * 10000000.0) : start;
  // A packet larger than the buffer is cut to fit.
  const LONG length = std::min<LONG>(p->len, sample->GetSize());
  if (length > 0) std::memcpy(buffer, p->buffer, std::size_t(length));
  const bool key = p->flags != 0;
  // Moves ds->current on to the next packet, so everything needed from p has been read before, and
  // p must not be used after this.
  f->exp_ds_fill_buffer(ds);
  // The first sample's time is where output time 0 is, for sound as for pictures.
  if (f->FSeekStartPos < 0) f->FSeekStartPos = start;
  const double rate = f->FRate > 0 ? f->FRate : 1.0;
  // With a base of 10 s and rate 2, a packet at 12 s starts at 1 s. Both pins subtract the same
  // base, which keeps sound and pictures together.
  start = REFERENCE_TIME(double(start - f->FSeekStartPos) / rate);
  stop = REFERENCE_TIME(double(stop - f->FSeekStartPos) / rate);
  sample->SetActualDataLength(length);
  sample->SetSyncPoint(video ? key : TRUE);
  f->FrtCurrent = start;
  sample->SetTime(&start, &stop);
  // A packet from before the base gets a negative time, such as sound at 9.8 s against a base of
  // 10 s. It is marked as preroll, not to be presented.
  sample->SetPreroll(start < 0);
  return true;
}

bool TMPlayerOutputPin::FillDecodedVideo(IMediaSample* sample, BYTE* buffer) {
  TMPlayerSplitter* f = FSplitter;
  Tsh_video* sh = f->Fsh_video;
  // The decoder draws straight into the sample's buffer, without a copy in between.
  SetMPlayerPictureTarget(buffer, sample->GetSize());
  float frameTime = 0;
  std::uint8_t* data = nullptr;
  const int size = f->exp_video_read_frame(sh, &frameTime, &data, 0);
  REFERENCE_TIME start = REFERENCE_TIME(double(sh->timer) * 10000000.0);
  // The clock moves before decoding, so a frame for which the decoder gives no picture still takes
  // up its time.
  sh->timer += FLastFrameTime;
  FLastFrameTime = frameTime;
  REFERENCE_TIME stop = REFERENCE_TIME(double(sh->timer) * 10000000.0);
  bool filled = false;
  if (size > 0) {
    f->exp_decode_video(sh, data, size, 0);
    // A sample holds a picture only when the decoder gave one, and it is the picture's size.
    const int bytes = MPlayerPictureBytes();
    if (bytes > 0) {
      sample->SetActualDataLength(bytes);
      filled = true;
    }
  } else if (f->Fd_video && f->Fd_video->eof) {
    // Nothing was read and the demuxer is at its end. Without eof the pass just yields no sample
    // and the loop tries again.
    EndStream();
  }
  // Every path after the target was set comes through here, so a later decode cannot write into a
  // sample already released.
  SetMPlayerPictureTarget(nullptr, 0);
  if (!filled) return false;
  sample->SetSyncPoint(TRUE);
  f->FrtCurrent = start;
  sample->SetTime(&start, &stop);
  sample->SetPreroll(start < 0);
  return true;
}

bool TMPlayerOutputPin::FillDecodedAudio(IMediaSample* sample, BYTE* buffer) {
  TMPlayerSplitter* f = FSplitter;
  const int div = std::max(f->FAudDiv, 1);
  // Time comes from the total byte count, so rounding does not add up. At 176400 bytes a second, a
  // first block of 4096 bytes runs from 0 to 232200. The lower limit of 1 on div avoids a division
  // by zero.
  REFERENCE_TIME start = std::llround(double(FAudioBytes) * 10000000.0 / div);
  const int n = f->exp_decode_audio(f->Fsh_audio, buffer, 1024, int(sample->GetSize()));
  if (n <= 0) {
    if (f->Fd_audio && f->Fd_audio->eof) EndStream();
    return false;
  }
  FAudioBytes += n;
  REFERENCE_TIME stop = std::llround(double(FAudioBytes) * 10000000.0 / div);
  sample->SetActualDataLength(n);
  if (f->FSeekStartPos < 0) f->FSeekStartPos = start;
  f->FrtCurrent = start;
  sample->SetTime(&start, &stop);
  sample->SetPreroll(start < 0);
  sample->SetSyncPoint(TRUE);
  return true;
}

HRESULT TMPlayerOutputPin::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) {
  if (!FSplitter->FUseSeek) {
    // A source without a duration only starts again from the beginning, and only stopped.
    if (!FSplitter->IsStopped()) return E_FAIL;
    // A negative value means the base is not known yet; the next sample filled sets it. The
    // requested positions are not read in this branch.
    FSplitter->FSeekStartPos = -1;
    FSplitter->FlushAll(true);
    FSplitter->FlushAll(false);
    return S_OK;
  }
  return FSplitter->SetPositionsInternal(this, pCurrent, dwCurrentFlags, pStop, dwStopFlags);
}
