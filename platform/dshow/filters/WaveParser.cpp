/*
 * Splits a WAVE file, pulled through IAsyncReader, into timed audio samples. Connecting the input
 * pin reads the chunk layout and hands it to the output pin, which can offer a type and connect
 * only after that. The output's worker thread calls FillBuffer, which claims the next byte range
 * under FPosLock and then reads it. Seeks arrive through TWaveSeeking, which holds times, and
 * Reposition converts them to block-aligned byte offsets, restarting the stream when the start
 * moves. Disconnecting the input also disconnects the output.
 */
#include "platform/dshow/filters/WaveParser.h"

#include <algorithm>
#include <cstring>
#include "platform/dshow/MediaGuids.h"
#include "platform/com/ComPtr.h"

namespace {
constexpr LONGLONG kUnits = 10000000;
constexpr int kMaxChunks = 4096;

// Assembling the value byte by byte makes it independent of the buffer's alignment and the host's
// byte order.
DWORD le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }


// PCM and float need their sample size; a compressed format (a-law, u-law, ADPCM, MP3, ...) is
// offered under its format tag's subtype for a decoder downstream, and needs its block layout only.
bool playableFormat(const std::vector<BYTE>& fmt) {
  if (fmt.size() < sizeof(WAVEFORMATEX)) return false;
  const auto& w = *reinterpret_cast<const WAVEFORMATEX*>(fmt.data());
  // Later code divides by the byte rate and the block size, so a format with either at 0 must not
  // get past this point.
  if (!w.nChannels || !w.nSamplesPerSec || !w.nAvgBytesPerSec || !w.nBlockAlign) return false;
  if (w.wFormatTag == WAVE_FORMAT_PCM || w.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return w.wBitsPerSample != 0;
  if (w.wFormatTag != WAVE_FORMAT_EXTENSIBLE) return w.wFormatTag != 0;
  if (fmt.size() < sizeof(WAVEFORMATEXTENSIBLE)) return false;
  const auto& x = *reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(fmt.data());
  if (x.SubFormat == KSDATAFORMAT_SUBTYPE_PCM || x.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT)
    return w.wBitsPerSample != 0;
  return true;
}
}  // namespace

// Walks the chunks from offset 12 until both the format and the data are found, and returns
// nothing if either is missing or unusable. The data itself is not read, only its position and
// length.
std::optional<TWaveLayout> ReadWaveLayout(IAsyncReader* reader) {
  if (!reader) return std::nullopt;
  LONGLONG total = 0, available = 0;
  if (FAILED(reader->Length(&total, &available)) || total < 12) return std::nullopt;
  BYTE head[12];
  // A short read returns S_FALSE, which SUCCEEDED would let through, so the result is compared
  // with S_OK.
  if (reader->SyncRead(0, 12, head) != S_OK || (std::memcmp(head, "RIFF", 4) && std::memcmp(head, "RF64", 4)) ||
      std::memcmp(head + 8, "WAVE", 4))
    return std::nullopt;
  // RF64 keeps the 64-bit sizes in its "ds64" chunk; a chunk size of FFFFFFFFh stands for them.
  const bool rf64 = std::memcmp(head, "RF64", 4) == 0;
  LONGLONG rf64Data = -1;
  TWaveLayout layout;
  bool haveFormat = false, haveData = false;
  LONGLONG factSamples = 0;  // frames of sound in a compressed file, from its "fact" chunk
  LONGLONG at = 12;
  // The chunk limit bounds the work on a file made of very many tiny chunks. The walk stops once
  // format and data are known, so a fact chunk behind both is not seen.
  for (int i = 0; i < kMaxChunks && at + 8 <= total && !(haveFormat && haveData); ++i) {
    BYTE ch[8];
    if (reader->SyncRead(at, 8, ch) != S_OK) break;
    LONGLONG size = le32(ch + 4);
    const LONGLONG body = at + 8;
    if (rf64 && std::memcmp(ch, "ds64", 4) == 0 && size >= 16) {
      BYTE sizes[16];
      // The data size is the second 64-bit field of the chunk, low half first.
      if (reader->SyncRead(body, 16, sizes) == S_OK) rf64Data = LONGLONG(le32(sizes + 8) | std::uint64_t(le32(sizes + 12)) << 32);
    }
    // Without a usable ds64 value the size becomes 0, which the data branch below takes as running
    // to the end of the file.
    if (rf64 && std::memcmp(ch, "data", 4) == 0 && size == 0xFFFFFFFF) size = rf64Data >= 0 ? rf64Data : 0;
    if (std::memcmp(ch, "fmt ", 4) == 0 && !haveFormat) {
      if (size < 16 || body + size > total) return std::nullopt;
      // Keep at most the extensible header; older 16-byte blocks get cbSize 0.
      std::vector<BYTE> raw(size_t(std::min<LONGLONG>(size, sizeof(WAVEFORMATEXTENSIBLE))));
      if (reader->SyncRead(body, LONG(raw.size()), raw.data()) != S_OK) return std::nullopt;
      layout.format.assign(sizeof(WAVEFORMATEX), 0);
      std::memcpy(layout.format.data(), raw.data(), std::min(raw.size(), sizeof(WAVEFORMATEX)));
      auto* w = reinterpret_cast<WAVEFORMATEX*>(layout.format.data());
      if (raw.size() <= 16) {
        w->cbSize = 0;
      } else {
        const size_t extra = std::min<size_t>(w->cbSize, raw.size() - sizeof(WAVEFORMATEX));
        w->cbSize = WORD(extra);
        layout.format.insert(layout.format.end(), raw.begin() + sizeof(WAVEFORMATEX), raw.begin() + sizeof(WAVEFORMATEX) + extra);
      }
      haveFormat = true;
    } else if (std::memcmp(ch, "fact", 4) == 0 && size >= 4) {
      BYTE n[4];
      if (reader->SyncRead(body, 4, n) == S_OK) factSamples = le32(n);
    } else if (std::memcmp(ch, "data", 4) == 0 && !haveData) {
      layout.dataStart = body;
      // A size past the end of the file (a cut file, or a streaming header) ends at the file end;
      // so does a size of 0, which recorders write before they know the length.
      layout.dataLength = size == 0 ? total - body : std::min(size, total - body);
      haveData = true;
    }
    // Chunks are padded to an even length that their size field leaves out: a chunk of size 5
    // takes 8 + 5 + 1 = 14 bytes.
    at = body + size + (size & 1);
  }
  if (!haveFormat || !haveData) return std::nullopt;
  // Some muxers leave the byte rate of a compressed format at 0 (MP3): the fact chunk's length
  // in frames gives it.
  auto* w = reinterpret_cast<WAVEFORMATEX*>(layout.format.data());
  // 1,600,000 data bytes at 44,100 Hz with 4,410,000 frames last 100 seconds and give 16,000 bytes
  // per second. The lower bound of 1 keeps a tiny result from failing the zero check in
  // playableFormat.
  if (w->nAvgBytesPerSec == 0 && w->wFormatTag != WAVE_FORMAT_PCM && factSamples > 0 && w->nSamplesPerSec)
    w->nAvgBytesPerSec = DWORD(std::clamp<LONGLONG>(layout.dataLength * w->nSamplesPerSec / factSamples, 1, 0x7FFFFFFF));
  if (!playableFormat(layout.format)) return std::nullopt;
  const LONGLONG align = layout.Wfx().nBlockAlign;
  // A partial block at the end is dropped: 1,003 bytes with 4-byte blocks become 1,000. The
  // division relies on playableFormat having refused a block size of 0.
  layout.dataLength -= layout.dataLength % align;
  return layout;
}

// ---- input pin ----

TWaveInputPin::TWaveInputPin(TWaveParser* parser, HRESULT* phr)
    : TBCBasePin("WaveInput", parser, parser->StateLock(), phr, QStringLiteral("Input"), PINDIR_INPUT), FParser(parser) {}

HRESULT TWaveInputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  return pmt->majortype == MEDIATYPE_Stream && (pmt->subtype == MEDIASUBTYPE_WAVE || pmt->subtype == GUID_NULL)
             ? S_OK
             : S_FALSE;
}

// The parser pulls its data, so a peer without IAsyncReader is turned away before the connection
// is made.
HRESULT TWaveInputPin::CheckConnect(IPin* pPin) {
  HRESULT hr = TBCBasePin::CheckConnect(pPin);
  if (FAILED(hr)) return hr;
  return QueryAs<IAsyncReader>(pPin) ? S_OK : E_NOINTERFACE;
}

HRESULT TWaveInputPin::CompleteConnect(IPin* pReceivePin) {
  auto reader = QueryAs<IAsyncReader>(pReceivePin);
  // The layout is read before the parser's state is touched, so an unusable file changes neither
  // the reader nor the output.
  auto layout = ReadWaveLayout(reader.Get());
  if (!layout) return VFW_E_INVALID_FILE_FORMAT;
  FParser->SetReader(reader.Get());
  FParser->Output()->SetLayout(*layout);
  FParser->SetHasLayout(true);
  FParser->Output()->IncrementTypeVersion();
  return TBCBasePin::CompleteConnect(pReceivePin);
}

// The output goes first, since its type and data come from the file being let go. Peer and pin are
// disconnected separately because Disconnect acts on one side only. The reader is released after
// that.
HRESULT TWaveInputPin::BreakConnect() {
  TWaveStream* out = FParser->Output();
  if (auto* peer = out->GetConnected()) {
    peer->Disconnect();
    out->Disconnect();
  }
  FParser->SetHasLayout(false);
  FParser->SetReader(nullptr);
  return TBCBasePin::BreakConnect();
}

// ---- output pin ----

TWaveSeeking::TWaveSeeking(TWaveStream* pin, IUnknown* outer, TBCCritSec* lock)
    : TBCSourceSeeking("WaveSeeking", outer, nullptr, lock), FPin(pin) {}

void TWaveSeeking::Reset(REFERENCE_TIME duration) {
  TBCAutoLock l(FpLock);
  FrtDuration = FrtStop = duration;
  FrtStart = 0;
  FdRateSeeking = 1.0;
}

// Both values are copied under one lock, so a seek on another thread can't pair a new start with
// an old stop.
void TWaveSeeking::Positions(REFERENCE_TIME& start, REFERENCE_TIME& stop) {
  TBCAutoLock l(FpLock);
  start = FrtStart;
  stop = FrtStop;
}

HRESULT TWaveSeeking::ChangeStart() { return FPin->Reposition(true); }
HRESULT TWaveSeeking::ChangeStop() { return FPin->Reposition(false); }
// Only normal speed is supported: another rate is set back to 1.0 and reported as invalid.
HRESULT TWaveSeeking::ChangeRate() {
  TBCAutoLock l(FpLock);
  if (FdRateSeeking == 1.0) return S_OK;
  FdRateSeeking = 1.0;
  return E_INVALIDARG;
}

TWaveStream::TWaveStream(HRESULT* phr, TWaveParser* parser)
    : TBCSourceStream("WaveOutput", phr, parser, QStringLiteral("Output")), FParser(parser) {
  FSeeking = std::make_unique<TWaveSeeking>(this, parser->GetOwner(), &FSeekLock);
}

HRESULT TWaveStream::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMediaSeeking::iid) return FSeeking->NonDelegatingQueryInterface(riid, ppv);
  return TBCSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

void TWaveStream::SetLayout(const TWaveLayout& layout) {
  std::lock_guard l(FPosLock);
  FLayout = layout;
  FNext = FStart = 0;
  FStop = layout.dataLength;
  FDiscontinuity = true;
  // The seeking object's lock is taken here while FPosLock is held. An empty format has no byte
  // rate to divide by, hence the duration of 0.
  FSeeking->Reset(layout.format.empty() ? 0 : TimeOfBytes(layout.dataLength));
}

HRESULT TWaveStream::CheckConnect(IPin* pPin) {
  HRESULT hr = TBCSourceStream::CheckConnect(pPin);
  if (FAILED(hr)) return hr;
  return FParser->HasLayout() ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT TWaveStream::GetMediaType(TBCMediaType* pMediaType) {
  std::lock_guard l(FPosLock);
  if (!FParser->HasLayout() || FLayout.format.empty()) return VFW_S_NO_MORE_ITEMS;
  const WAVEFORMATEX& w = FLayout.Wfx();
  TBCMediaType mt(MEDIATYPE_Audio);
  // A plain format tag becomes the subtype directly, so tag 1 gives MEDIASUBTYPE_PCM. The
  // extensible tag says nothing about the coding, so its SubFormat is used instead; playableFormat
  // has checked that the block is long enough to hold it.
  GUID sub = FourCCGuid(w.wFormatTag);
  if (w.wFormatTag == WAVE_FORMAT_EXTENSIBLE)
    sub = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(FLayout.format.data())->SubFormat;
  mt.SetSubtype(&sub);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  mt.SetFormat(FLayout.format.data(), ULONG(FLayout.format.size()));
  mt.SetSampleSize(w.nBlockAlign);
  mt.SetTemporalCompression(false);
  *pMediaType = mt;
  return S_OK;
}

// About a twentieth of a second, cut to whole blocks and never less than one. At 44,100 bytes per
// second with 4-byte blocks, 2,205 becomes 2,204. FPosLock must be held by the caller.
LONG TWaveStream::ChunkBytes() const {
  const WAVEFORMATEX& w = FLayout.Wfx();
  const LONG want = LONG(std::max<DWORD>(w.nAvgBytesPerSec / 20, w.nBlockAlign));
  return std::max<LONG>(w.nBlockAlign, want - want % w.nBlockAlign);
}

HRESULT TWaveStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  pProps->cBuffers = std::max<LONG>(pProps->cBuffers, 4);
  {
    std::lock_guard l(FPosLock);
    pProps->cbBuffer = std::max<LONG>(pProps->cbBuffer, ChunkBytes());
  }
  if (pProps->cbAlign <= 0) pProps->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr = pAlloc->SetProperties(pProps, &actual);
  if (FAILED(hr)) return hr;
  // An allocator may grant less than asked; buffers smaller than requested are refused here.
  return actual.cbBuffer < pProps->cbBuffer ? E_FAIL : S_OK;
}

LONGLONG TWaveStream::TimeOfBytes(LONGLONG bytes) const { return bytes * kUnits / FLayout.Wfx().nAvgBytesPerSec; }

LONGLONG TWaveStream::BytesOfTime(LONGLONG time) const {
  const LONGLONG align = FLayout.Wfx().nBlockAlign;
  // Floating point keeps the product from overflowing 64 bits. Half a second at 44,100 bytes per
  // second is 22,050 bytes, which rounds down to 22,048 with 4-byte blocks. The clamp keeps that
  // alignment, as dataLength is itself whole blocks.
  LONGLONG bytes = LONGLONG((long double)(time) * FLayout.Wfx().nAvgBytesPerSec / kUnits);
  bytes -= bytes % align;
  return std::clamp<LONGLONG>(bytes, 0, FLayout.dataLength);
}

// Announces the segment from the byte offsets, so downstream gets the block-aligned start rather
// than the exact time asked for.
HRESULT TWaveStream::OnThreadStartPlay() {
  LONGLONG start, stop;
  {
    std::lock_guard l(FPosLock);
    start = TimeOfBytes(FStart);
    stop = TimeOfBytes(FStop);
  }
  return DeliverNewSegment(start, stop, 1.0);
}

HRESULT TWaveStream::FillBuffer(IMediaSample* pSample) {
  IAsyncReader* reader = FParser->Reader();
  LONGLONG at, n, base;
  bool discontinuity;
  {
    std::lock_guard l(FPosLock);
    // S_FALSE tells the base class that the stream has ended.
    if (!reader || FNext >= FStop) return S_FALSE;
    n = std::min<LONGLONG>({LONGLONG(ChunkBytes()), FStop - FNext, LONGLONG(pSample->GetSize())});
    n -= n % FLayout.Wfx().nBlockAlign;
    if (n <= 0) return S_FALSE;
    at = FNext;
    base = FStart;
    // The range is claimed under the lock and read after it is released, so a slow read doesn't
    // hold up a change of position.
    FNext += n;
    // The flag is taken and cleared in one step, so only the first sample after a new layout or
    // start carries it.
    discontinuity = std::exchange(FDiscontinuity, false);
  }
  BYTE* p = nullptr;
  if (FAILED(pSample->GetPointer(&p)) || !p) return E_POINTER;
  // A read error inside the data ends the stream rather than the program.
  if (FAILED(reader->SyncRead(FLayout.dataStart + at, LONG(n), p))) return S_FALSE;
  pSample->SetActualDataLength(LONG(n));
  // Sample times count from the segment start, media times are offsets in the data. At 176,400
  // bytes per second, 8,820 bytes at offset 352,800 with a start of 176,400 run from 10,000,000 to
  // 10,500,000.
  REFERENCE_TIME start = TimeOfBytes(at - base), stop = TimeOfBytes(at + n - base);
  pSample->SetTime(&start, &stop);
  LONGLONG mStart = at, mStop = at + n;
  pSample->SetMediaTime(&mStart, &mStop);
  pSample->SetSyncPoint(TRUE);
  pSample->SetDiscontinuity(discontinuity);
  return S_OK;
}

HRESULT TWaveStream::Reposition(bool newStart) {
  if (!FParser->HasLayout()) return VFW_E_NOT_CONNECTED;
  REFERENCE_TIME start, stop;
  FSeeking->Positions(start, stop);
  if (!newStart) {
    std::lock_guard l(FPosLock);
    // A new stop needs no flush: the worker sees it at its next FillBuffer. It never falls before
    // the start, so the range can be empty but not negative.
    FStop = std::max(FStart, BytesOfTime(stop));
    return S_OK;
  }
  // What is on the way is flushed; streaming starts again at the new place.
  const bool active = FParser->IsActive() && ThreadExists();
  if (active) {
    // The order matters. The flush frees a worker blocked in a downstream call, which Stop would
    // otherwise wait for, and it ends only after the worker has stopped, so no sample from the old
    // place can follow it.
    DeliverBeginFlush();
    Stop();
    DeliverEndFlush();
  }
  {
    std::lock_guard l(FPosLock);
    FStart = FNext = BytesOfTime(start);
    FStop = std::max(FStart, BytesOfTime(stop));
    FDiscontinuity = true;
  }
  // Starts the worker again, which sends a new segment before its first sample.
  if (active) Pause();
  return S_OK;
}


// ---- filter ----

TWaveParser::TWaveParser(IUnknown* outer) : TBCSource("WaveParser", outer, CLSID_WAVEParser) {
  HRESULT hr = S_OK;
  FInput = new TWaveInputPin(this, &hr);
  FOutput = new TWaveStream(&hr, this);
}

TWaveParser::~TWaveParser() {
  delete FInput;
  // Gives back the reference still held if the input was never disconnected.
  SetReader(nullptr);
}

TBCBasePin* TWaveParser::GetPin(int n) { return n == 0 ? static_cast<TBCBasePin*>(FInput) : n == 1 ? FOutput : nullptr; }

HRESULT TWaveParser::FindPin(LPCWSTR Id, IPin** ppPin) {
  if (!ppPin || !Id) return E_POINTER;
  *ppPin = nullptr;
  const QString id = WCharsToString(Id);
  // The output pin answers to its name and also to "1". The caller gets a reference to release.
  TBCBasePin* pin = id == QStringLiteral("Input") ? static_cast<TBCBasePin*>(FInput)
                    : id == QStringLiteral("Output") || id == QStringLiteral("1") ? FOutput
                                                                                  : nullptr;
  if (!pin) return VFW_E_NOT_FOUND;
  *ppPin = pin;
  pin->AddRef();
  return S_OK;
}

void TWaveParser::SetReader(IAsyncReader* reader) {
  // The new reader is referenced before the old one is released, so passing the reader already
  // held can't destroy it in between.
  if (reader) reader->AddRef();
  if (FReader) FReader->Release();
  FReader = reader;
}
